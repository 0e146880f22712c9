#pragma once
// How the framework's hosts keep a plug-in's state: the VST3 host as XML around the
// component's own bytes, the LV2 host as a Turtle preset whose state string is the plug-in's
// blob in the framework's base64 form.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace taztest
{
inline juce::MemoryBlock vst3Wrap(const juce::MemoryBlock& processorBlob)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(processorBlob.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(state, out);
    return out;
}

inline juce::MemoryBlock vst3Unwrap(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (auto* c = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(c->getAllSubText());
    return component;
}

inline constexpr const char* kLv2StateKey = ":StateString> \"";

// A preset the LV2 host saved (`templateText`), holding this blob instead of its own.
inline juce::MemoryBlock lv2Wrap(const juce::String& templateText, const juce::MemoryBlock& processorBlob)
{
    const int at = templateText.indexOf(kLv2StateKey);
    if (at < 0)
        return {};
    const int from = at + (int) std::strlen(kLv2StateKey);
    const auto wrapped = templateText.substring(0, from) + processorBlob.toBase64Encoding()
                         + templateText.substring(templateText.indexOfChar(from, '"'));
    return { wrapped.toRawUTF8(), wrapped.getNumBytesAsUTF8() };
}

inline juce::MemoryBlock lv2Unwrap(const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString();
    juce::MemoryBlock blob;
    if (const int at = text.indexOf(kLv2StateKey); at >= 0)
    {
        const int from = at + (int) std::strlen(kLv2StateKey);
        blob.fromBase64Encoding(text.substring(from, text.indexOfChar(from, '"')));
    }
    return blob;
}
} // namespace taztest
