/*
 * Moves audio between files and float buffers, and converts its sample rate and channel count. The
 * two file functions check their arguments and each library result, and report failure by throwing
 * HostError. The resampler returns a new buffer, while the channel mapper writes into a range of a
 * buffer its caller has already sized, which lets Chain call it for each block without allocating.
 */
#include "AudioIO.h"

#include "HostError.h"

#include <memory>

namespace vantor::host
{
Audio readAudioFile(const juce::File& file)
{
    if (! file.existsAsFile())
        throw HostError("no such audio file: " + file.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        throw HostError(file.getFullPathName() + " is not a readable WAV or AIFF file");
    // Buffer sizes are ints, so a longer file is refused here before the casts below could
    // truncate its length.
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels == 0)
        throw HostError(file.getFullPathName() + " has no usable audio");

    Audio a;
    a.sampleRate = reader->sampleRate;
    a.bitsPerSample = (int) reader->bitsPerSample;
    a.isFloat = reader->usesFloatingPointData;
    a.buffer.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read(&a.buffer, 0, (int) reader->lengthInSamples, 0, true, true))
        throw HostError("cannot read the audio of " + file.getFullPathName());
    return a;
}

void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    if (bits != 16 && bits != 24 && bits != 32)
        throw HostError("WAV output is 16, 24 or 32 (float) bits, not " + juce::String(bits));
    if (! file.getParentDirectory().isDirectory())
        throw HostError("cannot write " + file.getFullPathName() + ": no such folder");

    juce::TemporaryFile temp(file);
    {
        // The inner scope destroys the writer, and with it the stream, before the rename, so the
        // file is complete and closed when it replaces the target.
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (! stream->openedOk())
            throw HostError("cannot write " + file.getFullPathName());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            throw HostError("cannot write a " + juce::String(buffer.getNumChannels()) + "-channel WAV at "
                            + juce::String(sampleRate) + " Hz");
        // Ownership passes only once a writer exists. When creation fails the stream is still held
        // by its unique_ptr, which closes it during the throw.
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()) || ! writer->flush())
            throw HostError("cannot write " + file.getFullPathName());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw HostError("cannot write " + file.getFullPathName());
}

juce::AudioBuffer<float> resample(const juce::AudioBuffer<float>& in, double fromRate, double toRate)
{
    if (fromRate == toRate)
        return in;
    // Input samples consumed per output sample: 96000 to 48000 gives 2, so 1000 samples become
    // 500.
    const double ratio = fromRate / toRate;
    const int outLength = (int) std::llround((double) in.getNumSamples() / ratio);
    // The interpolator reads ahead of the position it produces.
    const int pad = 256;
    // The zeros after the input keep the read-ahead inside the buffer. At a ratio of 2 there are
    // 512 + 256 of them.
    juce::AudioBuffer<float> padded(in.getNumChannels(), in.getNumSamples() + (int) std::ceil(pad * ratio) + pad);
    padded.clear();
    for (int c = 0; c < in.getNumChannels(); ++c)
        padded.copyFrom(c, 0, in, c, 0, in.getNumSamples());

    juce::AudioBuffer<float> out(in.getNumChannels(), outLength);
    for (int c = 0; c < in.getNumChannels(); ++c)
    {
        // The interpolator keeps a history of past samples, so each channel gets a fresh one;
        // sharing it would bleed the end of one channel into the start of the next.
        juce::WindowedSincInterpolator interp;
        interp.process(ratio, padded.getReadPointer(c), out.getWritePointer(c), outLength);
    }
    return out;
}

void mapChannels(const juce::AudioBuffer<float>& src, int srcStart, juce::AudioBuffer<float>& dst, int dst0,
                 int dstChannels, int dstStart, int n, int srcChannels)
{
    // A negative count means all channels of src. Chain passes a count because its carry buffer
    // can be wider than the signal in it.
    const int sc = srcChannels < 0 ? src.getNumChannels() : srcChannels;
    if (dstChannels <= 0 || n <= 0)
        return;
    if (sc <= 0)
    {
        for (int c = 0; c < dstChannels; ++c)
            dst.clear(dst0 + c, dstStart, n);
        return;
    }
    if (sc == dstChannels)
    {
        for (int c = 0; c < sc; ++c)
            dst.copyFrom(dst0 + c, dstStart, src, c, srcStart, n);
    }
    else if (sc == 1)
    {
        for (int c = 0; c < dstChannels; ++c)
            dst.copyFrom(dst0 + c, dstStart, src, 0, srcStart, n);
    }
    else if (dstChannels == 1)
    {
        // The gain makes the sum a mean: stereo samples 0.8 and 0.4 fold to 0.6. The first channel
        // overwrites and the others add, so old content of dst never mixes in.
        const float g = 1.0f / (float) sc;
        dst.copyFrom(dst0, dstStart, src.getReadPointer(0, srcStart), n, g);
        for (int c = 1; c < sc; ++c)
            dst.addFrom(dst0, dstStart, src, c, srcStart, n, g);
    }
    else
    {
        for (int c = 0; c < dstChannels; ++c)
        {
            // Six channels into two drop the last four; two into six leave the last four silent.
            if (c < sc)
                dst.copyFrom(dst0 + c, dstStart, src, c, srcStart, n);
            else
                dst.clear(dst0 + c, dstStart, n);
        }
    }
}
} // namespace vantor::host
