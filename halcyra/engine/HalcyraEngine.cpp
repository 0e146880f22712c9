#include "HalcyraEngine.h"

HalcyraEngine::HalcyraEngine(double rate, int channels) { prepare(rate, 512, channels); }

void HalcyraEngine::prepare(double rate, int, int channels)
{
    sampleRate = rate;
    numChannels = juce::jmax(1, channels);
}

void HalcyraEngine::reset() {}
void HalcyraEngine::setParams(const HalcyraParams&) {}
void HalcyraEngine::process(juce::AudioBuffer<float>&) {}
