/*
 * Round-trips audio between a float buffer and a WAV file, with failure reported as a false
 * return. The reader resizes the caller's buffer to the file's channels and length, and TempDir
 * gives the files a folder that lasts as long as the object.
 */
#pragma once
// WAV files for tests: real files in temporary folders.
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vantor::test
{
inline bool writeWav(const juce::File& f, const juce::AudioBuffer<float>& b, double rate, int bits = 32)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    f.deleteFile();
    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream>(f);
    if (! static_cast<juce::FileOutputStream*>(out.get())->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w(
        wav.createWriterFor(out.get(), rate, (unsigned) b.getNumChannels(), bits, {}, 0));
    // Without a writer the stream still belongs to out, which deletes it on return; release has to
    // wait for this check.
    if (w == nullptr)
        return false;
    out.release(); // the writer owns the stream now
    return w->writeFromAudioSampleBuffer(b, 0, b.getNumSamples());
}

inline bool readWav(const juce::File& f, juce::AudioBuffer<float>& b, double* rate = nullptr)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> r(wav.createReaderFor(f.createInputStream().release(), true));
    if (r == nullptr)
        return false;
    b.setSize((int) r->numChannels, (int) r->lengthInSamples);
    r->read(&b, 0, (int) r->lengthInSamples, 0, true, true);
    if (rate != nullptr)
        *rate = r->sampleRate;
    return true;
}

// A temporary folder deleted when the test ends.
struct TempDir
{
    juce::File dir { juce::File::createTempFile("vantor-test") };
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
    juce::File operator/(const char* name) const { return dir.getChildFile(name); }
};
} // namespace vantor::test
