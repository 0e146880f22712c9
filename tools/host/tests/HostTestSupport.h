#pragma once
// Helpers shared by the host tests.
#include "PluginInfo.h"
#include "PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace vantor::host::test
{
// One loader per test process: loading formats is the slow part, instances are cheap.
inline PluginLoader& loader()
{
    static PluginLoader l;
    return l;
}

// The plug-in's own parameters, without the bypass switch a format wrapper adds.
inline std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& p)
{
    std::vector<juce::AudioProcessorParameter*> out;
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter())
            out.push_back(param);
    return out;
}

inline std::vector<float> values(const std::vector<juce::AudioProcessorParameter*>& params)
{
    std::vector<float> v;
    for (auto* p : params)
        v.push_back(p->getValue());
    return v;
}

inline juce::MemoryBlock randomBytes(size_t n, std::uint32_t seed)
{
    juce::MemoryBlock b(n);
    auto* d = static_cast<std::uint8_t*>(b.getData());
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        d[i] = (std::uint8_t) (seed >> 24);
    }
    return b;
}

// The framework's VST3 host keeps a plug-in's state as XML holding the component's own
// bytes; wrapping bytes the same way hands them to the plug-in itself, unfiltered.
inline juce::MemoryBlock vst3Envelope(const juce::MemoryBlock& componentState)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(componentState.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(state, out);
    return out;
}

inline juce::MemoryBlock vst3ComponentState(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock inner;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (auto* c = xml->getChildByName("IComponent"))
            inner.fromBase64Encoding(c->getAllSubText());
    return inner;
}

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty();
}
} // namespace vantor::host::test
