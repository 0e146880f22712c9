#pragma once
// Generated test signals: the same arguments always give the same samples.
#include <juce_audio_basics/juce_audio_basics.h>

namespace vantor::host
{
struct SignalSpec
{
    juce::String kind = "riff"; // sine, noise, riff, impulse, silence
    double frequency = 110.0;   // sine only
    double levelDb = -12.0;     // peak level in dBFS
    double seconds = 5.0;
    int channels = 2;
};

// "sine", "sine:440", "noise", "riff", "impulse", "silence". Throws HostError.
SignalSpec parseSignal(const juce::String& text);

juce::AudioBuffer<float> generateSignal(const SignalSpec& spec, double sampleRate);

juce::String signalKinds();
} // namespace vantor::host
