// Hostile cabinet files in the user's folder: prepare reads whatever is there in bounded
// time and memory, and a file that gives no usable response leaves the built-in one.
// (Resampling, limits and the reading of good files are covered with the engine's tests.)
#include "plugin/TorvakProcessor.h"

#include "vantor_test/ScopedHome.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using vantor::test::ScopedHome;

namespace
{
// A WAV written by hand, so the header can claim what the data does not hold: `bits` 32
// with float samples or 16 with integers, every channel of a frame the same sample.
juce::MemoryBlock wavBytes(int channels, std::uint32_t rate, const std::vector<float>& samples, int bits = 32,
                           std::uint32_t declaredDataBytes = 0)
{
    juce::MemoryOutputStream m;
    const int bytesPerSample = bits / 8;
    const auto dataBytes = (std::uint32_t) (samples.size() * (size_t) channels * (size_t) bytesPerSample);
    m.write("RIFF", 4);
    m.writeInt((int) (36 + dataBytes));
    m.write("WAVEfmt ", 8);
    m.writeInt(16);
    m.writeShort(bits == 32 ? 3 : 1);
    m.writeShort((short) channels);
    m.writeInt((int) rate);
    m.writeInt((int) (rate * (std::uint32_t) (channels * bytesPerSample)));
    m.writeShort((short) (channels * bytesPerSample));
    m.writeShort((short) bits);
    m.write("data", 4);
    m.writeInt((int) (declaredDataBytes != 0 ? declaredDataBytes : dataBytes));
    for (float s : samples)
        for (int c = 0; c < channels; ++c)
            if (bits == 32)
                m.writeFloat(s);
            else
                m.writeShort((short) std::lround(s * 32767.0f));
    return m.getMemoryBlock();
}

// A good 16-bit file with one more chunk, before or after its samples, that claims
// `claimed` bytes and holds eight.
juce::MemoryBlock withChunk(const juce::MemoryBlock& wav, const char* id, std::uint32_t claimed, bool beforeSamples)
{
    const auto* bytes = static_cast<const char*>(wav.getData());
    const size_t dataAt = 36; // "data" follows the 16-byte format chunk
    juce::MemoryOutputStream m;
    m.write(bytes, beforeSamples ? dataAt : wav.getSize());
    m.write(id, 4);
    m.writeInt((int) claimed);
    m.writeRepeatedByte(0, 8);
    if (beforeSamples)
        m.write(bytes + dataAt, wav.getSize() - dataAt);
    return m.getMemoryBlock();
}

std::vector<float> decaying(int n)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = std::exp(-(float) i / 40.0f) * (i % 2 == 0 ? 0.9f : -0.6f);
    return v;
}

long peakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

TEST(TorvakCabFiles, HostileFilesAreReadInBoundedTimeAndMemoryAndFallBackWhenUnusable)
{
    const auto good = wavBytes(1, 48000, decaying(600), 16);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool usable; // gives a response of the user's
        size_t taps; // when usable
    };
    const Case cases[] = {
        { "an empty file", {}, false, 0 },
        { "half a header", juce::MemoryBlock(good.getData(), 20), false, 0 },
        { "a header cut before its data", juce::MemoryBlock(good.getData(), 44), false, 0 },
        { "cut in the middle of its data: what is there", juce::MemoryBlock(good.getData(), 44 + 300), true, 150 },
        { "not a WAV at all", juce::MemoryBlock("OggS\0\0\0\0 not really", 20), false, 0 },
        { "eight channels", wavBytes(8, 48000, decaying(600)), true, 600 },
        { "one sample", wavBytes(1, 48000, { 0.5f }), true, 1 },
        { "192 kHz, read at a quarter", wavBytes(2, 192000, decaying(3000)), true, 750 },
        { "gigabytes claimed at the engine's rate", wavBytes(1, 48000, decaying(700), 32, 0xfffffff0u), true, 700 },
        { "gigabytes claimed at 192 kHz", wavBytes(8, 192000, decaying(2000), 32, 0xfffffff0u), true, 500 },
        { "a cue chunk claiming gigabytes before the samples", withChunk(good, "cue ", 0x7ffffff0u, true), false, 0 },
        { "a sampler chunk claiming gigabytes after them", withChunk(good, "smpl", 0xfffffff0u, false), false, 0 },
        { "a well-formed chunk of its own", withChunk(good, "junk", 8, true), true, 600 },
        { "a sample that is not a number", wavBytes(1, 48000, { 0.5f, nan, 0.25f }), false, 0 },
        { "an infinite sample", wavBytes(1, 48000, { 0.5f, -inf }), false, 0 },
        { "samples near the float limit", wavBytes(1, 48000, { 3.0e38f, -2.0e38f, 1.0e38f }), true, 3 },
    };

    ScopedHome home;
    const auto file = BasseEngine::userCabIrFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const long residentBefore = peakResidentKb();
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize())) << c.what;
        BasseEngine e;
        e.prepare(48000.0, 256, 2);
        EXPECT_EQ(e.hasUserCabIr(), c.usable) << c.what;
        const auto& taps = e.getCabIrTaps();
        EXPECT_EQ(taps.size(), c.usable ? c.taps : (size_t) BasseEngine::kSynthCabTaps) << c.what;
        float largest = 0.0f;
        for (float t : taps)
        {
            ASSERT_TRUE(std::isfinite(t)) << c.what;
            largest = std::max(largest, std::abs(t));
        }
        EXPECT_GT(largest, 0.0f) << c.what;
        EXPECT_LE(largest, 1.0f + 1.0e-5f) << c.what; // normalised: no frequency above 0 dB

        // The processor runs the stage with the user's response, and its output stays finite.
        TorvakProcessor p;
        p.prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> buf(2, 256);
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buf.setSample(ch, i, 0.5f * std::sin(0.07f * (float) i));
        juce::MidiBuffer midi;
        p.processBlock(buf, midi);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(buf.getSample(0, i)) && std::isfinite(buf.getSample(1, i))) << c.what;
    }
    // A header's claims never turn into memory: reading all of these took a few megabytes.
    EXPECT_LT(peakResidentKb() - residentBefore, 64 * 1024);
}
