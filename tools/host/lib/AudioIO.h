#pragma once
// Audio files in and out of the host.
#include <juce_audio_formats/juce_audio_formats.h>

namespace vantor::host
{
struct Audio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

// Reads a WAV (or AIFF) file. Throws HostError when it is missing or not audio.
Audio readAudioFile(const juce::File& file);

// Writes WAV through a temporary file and a rename, so the target is either the whole
// render or untouched. bits: 16 or 24 (integer) or 32 (float). Throws HostError.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32);

// Windowed-sinc resampling to a new rate; the length scales with the rates.
juce::AudioBuffer<float> resample(const juce::AudioBuffer<float>& in, double fromRate, double toRate);

// Channel count conversion: equal counts copy, one channel spreads to all, all fold to
// one by their mean; otherwise the common channels copy and the rest are silent.
void mapChannels(const juce::AudioBuffer<float>& src, int srcStart, juce::AudioBuffer<float>& dst, int dstChannel0,
                 int dstChannels, int dstStart, int numSamples, int srcChannels = -1);
} // namespace vantor::host
