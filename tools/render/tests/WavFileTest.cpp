// WAV files as the render tool writes and reads them, checked against the framework's own
// WAV reader and writer.
#include "RenderError.h"
#include "WavFile.h"

#include <vantor_test/FileBytes.h>
#include <vantor_test/Wav.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace
{
using namespace vantor::render;
using vantor::test::fileBytes;
using vantor::test::TempDir;

// Needs at least one channel, and all channels as long as the first, whose length sets the frame
// count for every pointer.
void writeWith(const juce::File& f, const std::vector<std::vector<float>>& chans, int rate, SampleFormat format)
{
    std::FILE* file = std::fopen(f.getFullPathName().toRawUTF8(), "wb");
    ASSERT_NE(file, nullptr);
    WavWriter w(file, "test.wav", rate, (int) chans.size(), format);
    std::vector<const float*> ptrs;
    for (auto& c : chans)
        ptrs.push_back(c.data());
    // In two pieces, as a render writes block by block.
    const int n = (int) chans[0].size(), first = n / 3;
    // With 1001 frames the pieces are 333 and 668. In 24-bit mono the first is 999 bytes, an odd
    // number, so a writer that padded after each write instead of once at the end would shift the
    // rest.
    w.write(ptrs.data(), first);
    for (auto& p : ptrs)
        p += first;
    w.write(ptrs.data(), n - first);
    // The writer works on a file it was handed, so it has to finish while that file is still open;
    // the caller closes it.
    w.finish();
    std::fclose(file);
}

// What a sample becomes at a width: the nearest step, clipped at full scale.
float quantised(float v, SampleFormat format)
{
    // Float is not clipped, so values beyond full scale, such as 1.3, must come back unchanged.
    if (format == SampleFormat::Float32)
        return v;
    const double scale = format == SampleFormat::Int16 ? 32768.0 : format == SampleFormat::Int24 ? 8388608.0 : 2147483648.0;
    // There is no step for +1.0: at 16 bits 1.0 scales to 32768 and is clipped to 32767, while
    // -1.0 is exactly -32768. The arithmetic is in double because a float can't hold the 32-bit
    // limit 2147483647. nearbyint sends halves to the even step in the default rounding mode.
    const double q = std::clamp(std::nearbyint((double) v * scale), -scale, scale - 1.0);
    return (float) (q / scale);
}

// bits and isFloat are what the framework's reader should report for a file written in this
// format.
struct FormatCase
{
    SampleFormat format;
    int channels;
    int bits;
    bool isFloat;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << vantor::render::describe(c.format) << " x" << c.channels;
}

class WavFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(WavFormats, OurFilesReadBackHereAndInTheFramework)
{
    const auto& c = GetParam();
    TempDir tmp;
    // An odd number of frames, so 24-bit mono needs its pad byte; full scale and beyond.
    const int frames = 1001;
    std::vector<std::vector<float>> chans((size_t) c.channels, std::vector<float>(frames));
    // Each channel has its own frequency and offset, so swapped or wrongly interleaved channels
    // show up as wrong samples.
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < frames; ++i)
            chans[(size_t) ch][(size_t) i] = (float) (1.3 * std::sin(0.013 * i * (ch + 1)) + 0.001 * ch);
    writeWith(tmp / "a.wav", chans, 44100, c.format);

    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the last argument has the stream deleted if
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> r(wav.createReaderFor((tmp / "a.wav").createInputStream().release(), true));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((int) r->numChannels, c.channels);
    EXPECT_EQ(r->sampleRate, 44100.0);
    EXPECT_EQ((int) r->bitsPerSample, c.bits);
    EXPECT_EQ(r->usesFloatingPointData, c.isFloat);
    ASSERT_EQ(r->lengthInSamples, frames);
    juce::AudioBuffer<float> framework(c.channels, frames);
    r->read(&framework, 0, frames, 0, true, true);

    const auto ours = readWav((tmp / "a.wav").getFullPathName().toStdString());
    EXPECT_EQ(ours.format, c.format);
    EXPECT_EQ(ours.sampleRate, 44100);
    ASSERT_EQ(ours.numChannels(), c.channels);
    ASSERT_EQ(ours.numFrames(), frames);
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < frames; ++i)
        {
            const float expected = quantised(chans[(size_t) ch][(size_t) i], c.format);
            // The framework converts integers to float in its own way and gets a small tolerance;
            // our reader must give the expected value exactly. Stopping at the first bad sample
            // avoids thousands of failure lines.
            ASSERT_NEAR(framework.getSample(ch, i), expected, 1e-7) << ch << " " << i;
            ASSERT_EQ(ours.channels[(size_t) ch][(size_t) i], expected) << ch << " " << i;
        }
    // The size fields agree with the file: RIFF size is the file less its first 8 bytes.
    const auto bytes = fileBytes(tmp / "a.wav");
    // The size is little-endian at offset 4. Each byte goes through unsigned char first, since a
    // signed char of 0x80 or more would fill the upper bits with ones.
    const auto riffSize = (std::uint32_t) (unsigned char) bytes[4] | ((std::uint32_t) (unsigned char) bytes[5] << 8)
                          | ((std::uint32_t) (unsigned char) bytes[6] << 16)
                          | ((std::uint32_t) (unsigned char) bytes[7] << 24);
    EXPECT_EQ(riffSize + 8, bytes.size());
    // In 24-bit mono, 1001 frames take 3003 bytes, so the file is even only if the pad byte was
    // written.
    EXPECT_EQ(bytes.size() % 2, 0u);
}

INSTANTIATE_TEST_SUITE_P(Widths, WavFormats,
                         ::testing::Values(FormatCase { SampleFormat::Int16, 1, 16, false },
                                           FormatCase { SampleFormat::Int16, 2, 16, false },
                                           FormatCase { SampleFormat::Int24, 1, 24, false },
                                           FormatCase { SampleFormat::Int24, 2, 24, false },
                                           FormatCase { SampleFormat::Int32, 2, 32, false },
                                           FormatCase { SampleFormat::Float32, 1, 32, true },
                                           FormatCase { SampleFormat::Float32, 2, 32, true }));

TEST(WavFile, ReadsTheFrameworksFiles)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 777);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        b.setSample(0, i, (float) std::sin(i * 0.05) * 0.9f);
        // A sawtooth from -25/26 to 24/26, which stays inside full scale, so no width clips it.
        b.setSample(1, i, (float) ((i % 50) - 25) / 26.0f);
    }
    for (int bits : { 16, 24, 32 })
    {
        const auto f = tmp / ("j" + std::to_string(bits) + ".wav").c_str();
        ASSERT_TRUE(vantor::test::writeWav(f, b, 96000.0, bits));
        juce::AudioBuffer<float> expected;
        // The comparison is with the file as the framework reads it, not with b, because 16 and 24
        // bits have already rounded the samples.
        ASSERT_TRUE(vantor::test::readWav(f, expected));

        const auto ours = readWav(f.getFullPathName().toStdString());
        EXPECT_EQ(ours.sampleRate, 96000);
        // The framework writes 32 bits as float, so Int32 is not expected here.
        EXPECT_EQ(ours.format, bits == 16 ? SampleFormat::Int16 : bits == 24 ? SampleFormat::Int24 : SampleFormat::Float32);
        ASSERT_EQ(ours.numFrames(), 777);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 777; ++i)
                ASSERT_NEAR(ours.channels[(size_t) c][(size_t) i], expected.getSample(c, i), 1e-7) << bits;
    }
}

// Samples at 16 bits: exact steps, clipping at both ends, NaN as silence, halves to even.
TEST(WavFile, SixteenBitQuantisation)
{
    TempDir tmp;
    // The two tiny values sit halfway between steps: 1/65536 scales to 0.5 and goes to 0, and
    // 3/65536 scales to 1.5 and goes to 2.
    const std::vector<float> in { 0.5f, -1.0f, 1.0f, 1.5f, -1.5f, NAN, 1.0f / 65536.0f, 3.0f / 65536.0f, -0.25f };
    const std::vector<int> expected { 16384, -32768, 32767, 32767, -32768, 0, 0, 2, -8192 };
    writeWith(tmp / "q.wav", { in }, 48000, SampleFormat::Int16);
    const auto bytes = fileBytes(tmp / "q.wav");
    const auto data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Samples start 8 bytes after the chunk's name, past the name itself and its 4-byte size.
        // The bytes 00 80 join to 32768, which the 16-bit cast turns into -32768.
        const auto lo = (unsigned char) bytes[data + 8 + 2 * i], hi = (unsigned char) bytes[data + 9 + 2 * i];
        EXPECT_EQ((int) (std::int16_t) (lo | (hi << 8)), expected[i]) << i;
    }
}

// Little-endian whatever the machine's own byte order: 48000 is 0xbb80 and becomes 80 bb.
std::string u16(unsigned v) { return { (char) v, (char) (v >> 8) }; }
std::string u32(unsigned v) { return u16(v & 0xffff) + u16(v >> 16); }

// An odd-sized chunk before the format (padded to even, as RIFF asks) and the extensible
// format header that 24-bit files from many recorders carry.
TEST(WavFile, ReadsPaddedChunksAndTheExtensibleFormat)
{
    TempDir tmp;
    // The header is 18 bytes plus the 22 of extension that it declares, 40 in all. The explicit
    // length of 14 is needed because the text holds zero bytes and would otherwise end at the
    // first one.
    std::string fmt = u16(0xfffe) + u16(2) + u32(48000) + u32(48000 * 6) + u16(6) + u16(24) + u16(22) + u16(24)
                      + u32(3) + u16(1) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    // Frames are interleaved, so the first two samples are frame 0, left and right: 0x400000 /
    // 0x800000 is 0.5.
    const std::string frames("\x00\x00\x40" "\x00\x00\xc0" "\xff\xff\x7f" "\x00\x00\x80", 12); // 0.5, -0.5; max, min
    // The LIST size says 3 and leaves out the pad byte. A reader that skipped only 3 bytes would
    // look for the next chunk one byte too early and miss the format.
    std::string body = "WAVE" + std::string("LIST") + u32(3) + "abc" + '\0' + "fmt " + u32((unsigned) fmt.size()) + fmt
                       + "data" + u32((unsigned) frames.size()) + frames;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read.
    std::ofstream((tmp / "x.wav").getFullPathName().toStdString(), std::ios::binary)
        << "RIFF" << u32((unsigned) body.size()) << body;

    const auto a = readWav((tmp / "x.wav").getFullPathName().toStdString());
    EXPECT_EQ(a.format, SampleFormat::Int24);
    ASSERT_EQ(a.numChannels(), 2);
    ASSERT_EQ(a.numFrames(), 2);
    EXPECT_EQ(a.channels[0][0], 0.5f);
    EXPECT_EQ(a.channels[1][0], -0.5f);
    EXPECT_EQ(a.channels[0][1], 8388607.0f / 8388608.0f);
    EXPECT_EQ(a.channels[1][1], -1.0f);
}
} // namespace
