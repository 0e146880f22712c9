#pragma once
// Finds and instantiates VST3 and LV2 plug-ins by what a user would type: a .vst3
// bundle path, an LV2 bundle path or an LV2 plug-in URI.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vantor::host
{
class PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();

    // The description of the plug-in that `what` names; throws HostError when there is
    // none or when a bundle holds several plug-ins and `what` does not say which.
    // A VST3 bundle with several classes takes "PATH#CLASS NAME".
    juce::PluginDescription describe(const juce::String& what);

    // A new instance. Instances must not outlive this loader.
    std::unique_ptr<juce::AudioPluginInstance> load(const juce::String& what, double sampleRate = 48000.0,
                                                    int blockSize = 512);
    std::unique_ptr<juce::AudioPluginInstance> load(const juce::PluginDescription& desc, double sampleRate,
                                                    int blockSize);

    // An LV2 plug-in run by this host's own strict LV2 host (StrictLv2.h), which leaves
    // every lv2:connectionOptional port unconnected; throws HostError for a VST3.
    std::unique_ptr<juce::AudioPluginInstance> loadStrictLv2(const juce::String& what, double sampleRate,
                                                             int blockSize);

    // URIs of every LV2 plug-in on the search path.
    juce::StringArray listLv2();

    // The folders searched for LV2 bundles: LV2_PATH's entries, ~/.lv2,
    // /usr/local/lib/lv2 and /usr/lib/lv2, in that order, without duplicates.
    static juce::FileSearchPath lv2SearchPath();

    // The release an LV2 plug-in declares (doap:release / doap:revision), which the
    // framework's description leaves out; empty when it declares none.
    juce::String lv2Version(const juce::String& uri);

    // URIs of the LV2 plug-ins that one bundle folder declares.
    static juce::StringArray lv2PluginsInBundle(const juce::File& bundle);

private:
    juce::LV2PluginFormat& lv2();
    juce::PluginDescription describeVst3(const juce::File& bundle, const juce::String& className);
    juce::PluginDescription describeLv2Uri(const juce::String& uri);
    juce::String allLv2Folders() const; // the search path and every bundle's folder, ':'-joined

    juce::VST3PluginFormat vst3;
    // Built on first use: the LV2 format reads every bundle on the default path when it is
    // created, which a VST3-only run should not pay for.
    std::unique_ptr<juce::LV2PluginFormat> lv2Format;
    void addLv2Folder(const juce::File& folder);

    struct MetadataWorld;
    std::unique_ptr<MetadataWorld> metadata;
    juce::StringArray loadedLv2Folders, pendingLv2Folders;
};
} // namespace vantor::host
