// Hostile cabinet files in the user's folder: prepare reads whatever is there in bounded
// time and memory, and a file that gives no usable response leaves the built-in one.
// (Resampling, limits and the reading of good files are covered with the engine's tests.)
#include "plugin/TorvakProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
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

// The processor's output for a short sine with whatever the user's folder holds now.
juce::AudioBuffer<float> processorOutput()
{
    TorvakProcessor p;
    p.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buf(2, 256);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buf.setSample(ch, i, 0.5f * std::sin(0.07f * (float) i));
    juce::MidiBuffer midi;
    p.processBlock(buf, midi);
    return buf;
}

} // namespace

TEST(TorvakCabFiles, HostileFilesAreReadInBoundedTimeAndMemoryAndFallBackWhenUnusable)
{
    using CabFile = BasseEngine::CabFile;
    const auto good = wavBytes(1, 48000, decaying(600), 16);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        CabFile status;
        size_t taps; // when used
    };
    const Case cases[] = {
        { "an empty file", {}, CabFile::notWav, 0 },
        { "half a header", juce::MemoryBlock(good.getData(), 20), CabFile::damaged, 0 },
        { "a header cut before its data", juce::MemoryBlock(good.getData(), 44), CabFile::noSamples, 0 },
        { "cut in the middle of its data: what is there", juce::MemoryBlock(good.getData(), 44 + 300), CabFile::used, 150 },
        { "not a WAV at all", juce::MemoryBlock("OggS\0\0\0\0 not really", 20), CabFile::notWav, 0 },
        { "eight channels", wavBytes(8, 48000, decaying(600)), CabFile::used, 600 },
        { "one sample", wavBytes(1, 48000, { 0.5f }), CabFile::used, 1 },
        { "one sample at 192 kHz: less than a tap", wavBytes(1, 192000, { 0.5f }), CabFile::tooShort, 0 },
        { "192 kHz, read at a quarter", wavBytes(2, 192000, decaying(3000)), CabFile::used, 750 },
        { "gigabytes claimed at the engine's rate", wavBytes(1, 48000, decaying(700), 32, 0xfffffff0u), CabFile::used, 700 },
        { "gigabytes claimed at 192 kHz", wavBytes(8, 192000, decaying(2000), 32, 0xfffffff0u), CabFile::used, 500 },
        { "a cue chunk claiming gigabytes before the samples", withChunk(good, "cue ", 0x7ffffff0u, true), CabFile::damaged, 0 },
        { "a sampler chunk claiming gigabytes after them", withChunk(good, "smpl", 0xfffffff0u, false), CabFile::damaged, 0 },
        { "a well-formed chunk of its own", withChunk(good, "junk", 8, true), CabFile::used, 600 },
        { "a sample that is not a number", wavBytes(1, 48000, { 0.5f, nan, 0.25f }), CabFile::notFinite, 0 },
        { "an infinite sample", wavBytes(1, 48000, { 0.5f, -inf }), CabFile::notFinite, 0 },
        { "nothing but NaN", wavBytes(1, 48000, std::vector<float>(300, nan)), CabFile::notFinite, 0 },
        { "silence", wavBytes(1, 48000, std::vector<float>(300, 0.0f), 16), CabFile::silent, 0 },
        { "samples near the float limit", wavBytes(1, 48000, { 3.0e38f, -2.0e38f, 1.0e38f }), CabFile::used, 3 },
    };

    ScopedHome home;
    const auto withoutFile = processorOutput();
    const auto file = BasseEngine::userCabIrFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const long residentBefore = peakResidentKb();
    for (const auto& c : cases)
    {
        // (The framework deletes a file replaced with no data, so an empty one is made anew.)
        ASSERT_TRUE(c.bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                      : file.replaceWithData(c.bytes.getData(), c.bytes.getSize()))
            << c.what;
        BasseEngine e;
        e.prepare(48000.0, 256, 2);
        const bool used = c.status == CabFile::used;
        EXPECT_EQ(e.getCabFileStatus(), c.status) << c.what << ": " << BasseEngine::describe(e.getCabFileStatus());
        EXPECT_EQ(e.hasUserCabIr(), used) << c.what;
        const auto& taps = e.getCabIrTaps();
        EXPECT_EQ(taps.size(), used ? c.taps : (size_t) BasseEngine::kSynthCabTaps) << c.what;
        float largest = 0.0f;
        for (float t : taps)
        {
            ASSERT_TRUE(std::isfinite(t)) << c.what;
            largest = std::max(largest, std::abs(t));
        }
        EXPECT_GT(largest, 0.0f) << c.what;
        EXPECT_LE(largest, 1.0f + 1.0e-5f) << c.what; // normalised: no frequency above 0 dB

        // The processor runs the stage with the user's response, and its output stays finite;
        // a refused file sounds exactly as no file does (the built-in voicing, no cabinet stage).
        const auto out = processorOutput();
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(out.getSample(0, i)) && std::isfinite(out.getSample(1, i))) << c.what;
        if (! used)
        {
            EXPECT_EQ(vantor::test::maxAbsDiff(out, withoutFile), 0.0f) << c.what;
        }
    }
    // A header's claims never turn into memory: reading all of these took a few megabytes.
    EXPECT_LT(peakResidentKb() - residentBefore, 64 * 1024);
}

// Whatever sits at the path that is not a regular file (a FIFO, whose open would wait for
// a writer forever; a directory; a device, which never ends) is refused at once, without
// being opened. Each prepare runs under a watchdog: a prepare that blocks fails the test
// and is then set free by opening the FIFO's other end.
TEST(TorvakCabFiles, OnlyRegularFilesAreReadAndNothingAtThePathCanBlockPrepare)
{
    using CabFile = BasseEngine::CabFile;
    ScopedHome home;
    const auto file = BasseEngine::userCabIrFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const auto path = file.getFullPathName();
    const auto good = home.dir / "good.wav";
    const auto bytes = wavBytes(1, 48000, decaying(300));
    ASSERT_TRUE(good.replaceWithData(bytes.getData(), bytes.getSize()));

    struct Case
    {
        const char* what;
        std::function<bool()> make; // puts it at the path
        CabFile status;
    } cases[] = {
        { "a FIFO", [&] { return ::mkfifo(path.toRawUTF8(), 0600) == 0; }, CabFile::notRegular },
        { "a directory", [&] { return file.createDirectory().wasOk(); }, CabFile::notRegular },
        { "a link to /dev/zero", [&] { return ::symlink("/dev/zero", path.toRawUTF8()) == 0; }, CabFile::notRegular },
        { "a link to /dev/urandom", [&] { return ::symlink("/dev/urandom", path.toRawUTF8()) == 0; }, CabFile::notRegular },
        { "a link to a FIFO", [&] {
             const auto fifo = (home.dir / "fifo").getFullPathName();
             return ::mkfifo(fifo.toRawUTF8(), 0600) == 0 && ::symlink(fifo.toRawUTF8(), path.toRawUTF8()) == 0;
         }, CabFile::notRegular },
        { "a dangling link", [&] { return ::symlink("/nonexistent/cab.wav", path.toRawUTF8()) == 0; }, CabFile::none },
        { "a link to a good file", [&] { return ::symlink(good.getFullPathName().toRawUTF8(), path.toRawUTF8()) == 0; },
          CabFile::used },
    };
    for (const auto& c : cases)
    {
        ::unlink(path.toRawUTF8());
        ::rmdir(path.toRawUTF8());
        (home.dir / "fifo").deleteFile();
        ASSERT_TRUE(c.make()) << c.what;
        auto prepared = std::async(std::launch::async, [] {
            BasseEngine e;
            e.prepare(48000.0, 256, 2);
            return e.getCabFileStatus();
        });
        if (prepared.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.what << ": prepare blocked";
            const int writer = ::open(path.toRawUTF8(), O_WRONLY | O_NONBLOCK); // releases a reader held in open()
            if (writer >= 0)
                ::close(writer);
        }
        const auto status = prepared.get();
        EXPECT_EQ(status, c.status) << c.what << ": " << BasseEngine::describe(status);
    }
    ::unlink(path.toRawUTF8());
}
