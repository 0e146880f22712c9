// vantor-render tazzolo: a pass-through with a trim, so what comes out can be told exactly.
#include "RenderTestSupport.h"

#include "WavFile.h"
#include "plugin/TazzoloProcessor.h"

#include <vantor_test/FileBytes.h>
#include <vantor_test/Signals.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace
{
using namespace vantor::render::test;
using vantor::render::SampleFormat;
using vantor::test::fileBytes;
using vantor::test::TempDir;

// Writes the input with the tool's own WavWriter, so its header has the same layout as the
// output's and whole files can be compared. A failed ASSERT leaves only this helper; the calling
// test carries on.
void writeOurs(const juce::File& f, const juce::AudioBuffer<float>& b, int rate, SampleFormat format)
{
    std::FILE* file = std::fopen(path(f).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    vantor::render::WavWriter w(file, "in", rate, b.getNumChannels(), format);
    w.write(b.getArrayOfReadPointers(), b.getNumSamples());
    // Has to come before fclose, while the writer's file is still open.
    w.finish();
    std::fclose(file);
}

// One sample format and channel count to pass through unchanged; the name becomes the end of the
// test's name.
struct WidthCase
{
    const char* name;
    SampleFormat format;
    int channels;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class TazzoloWidths : public ::testing::TestWithParam<WidthCase>
{
};

// At 0 dB trim Tazzolo changes no sample, so the output file is the input file.
TEST_P(TazzoloWidths, PassThroughKeepsTheFileBitForBit)
{
    const auto& c = GetParam();
    TempDir tmp;
    // 12345 frames in blocks of 100 make 123 full blocks and a last one of 45, so the cut at the
    // end is tested too. In 24-bit mono the data is 37035 bytes long, an odd count.
    juce::AudioBuffer<float> b(c.channels, 12345);
    vantor::test::fillNoise(b, 0.9f, 11);
    writeOurs(tmp / "in.wav", b, 44100, c.format);

    // No --bits is given, so the output has to take over the input's sample format by itself.
    const auto run = runRender({ "tazzolo", path(tmp / "in.wav"), path(tmp / "out.wav"), "--block", "100" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compares header and samples together; one rounding error or a different header field fails
    // the test.
    EXPECT_EQ(fileBytes(tmp / "out.wav"), fileBytes(tmp / "in.wav"));
}

INSTANTIATE_TEST_SUITE_P(Formats, TazzoloWidths,
                         ::testing::Values(WidthCase { "Int16Mono", SampleFormat::Int16, 1 },
                                           WidthCase { "Int16Stereo", SampleFormat::Int16, 2 },
                                           WidthCase { "Int24Mono", SampleFormat::Int24, 1 },
                                           WidthCase { "Int24Stereo", SampleFormat::Int24, 2 },
                                           WidthCase { "Int32Stereo", SampleFormat::Int32, 2 },
                                           WidthCase { "Float32Mono", SampleFormat::Float32, 1 }),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TazzoloRender, BitsOptionSetsTheOutputWidth)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 3000);
    vantor::test::fillSine(b, 48000.0, 440.0, 0.7f);
    // The input is 32-bit float, so "--bits 32" has to convert to integers and cannot pass by
    // keeping the input's format.
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 48000.0, 32));
    // "32" and "float" give the same width, so the float flag is what tells them apart.
    for (const auto& [bits, expectBits, isFloat] :
         { std::tuple { "16", 16, false }, std::tuple { "24", 24, false }, std::tuple { "32", 32, false },
           std::tuple { "float", 32, true } })
    {
        const auto out = tmp / (std::string("o") + bits + ".wav").c_str();
        const auto run = runRender({ "tazzolo", path(tmp / "in.wav"), path(out), "--bits", bits });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        juce::WavAudioFormat wav;
        // The reader takes over the released stream; true makes JUCE delete it if the file cannot
        // be opened. JUCE's reader is used so that the header is judged by code other than the
        // tool's.
        std::unique_ptr<juce::AudioFormatReader> r(wav.createReaderFor(out.createInputStream().release(), true));
        ASSERT_NE(r, nullptr) << bits;
        EXPECT_EQ((int) r->bitsPerSample, expectBits) << bits;
        EXPECT_EQ(r->usesFloatingPointData, isFloat) << bits;
        EXPECT_EQ(r->lengthInSamples, 3000) << bits;
    }
}

TEST(TazzoloRender, TrimMatchesTheProcessorInProcess)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 30000);
    vantor::test::fillBassRiff(b, 48000.0);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 48000.0, 32));

    // The trim reaches the tool as text and the reference below as a number; both must lead to the
    // same gain.
    const auto run = runRender({ "tazzolo", path(tmp / "in.wav"), path(tmp / "out.wav"), "--param", "trim=-6.5" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    juce::AudioBuffer<float> rendered;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered));

    TazzoloProcessor reference;
    reference.setTrim(-6.5);
    // The reference gets the samples that were written to in.wav, at the same rate and without a
    // tail, so the shapes match too.
    const auto expected = renderInProcess(reference, b, 48000.0, 512);
    EXPECT_TRUE(sameBits(rendered, expected));
    // Checks the reference itself, since two equal but wrong renders would pass the line above:
    // -6.5 dB is a factor of about 0.473.
    EXPECT_NEAR(peakOf(expected) / peakOf(b), std::pow(10.0, -6.5 / 20.0), 1e-6);

    const auto outside = runRender({ "tazzolo", path(tmp / "in.wav"), path(tmp / "x.wav"), "--param", "trim=30" });
    EXPECT_EQ(outside.exitCode, 2);
    // The whole of stderr is compared here, including the range and the line end.
    EXPECT_EQ(outside.err, "vantor-render: error: trim=30 is out of range for Trim dB (-24 to 24)\n");
}

TEST(TazzoloRender, SessionStateSetsTheTrim)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(1, 20000);
    vantor::test::fillSine(b, 44100.0, 330.0, 0.5f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 44100.0, 32));
    TazzoloProcessor session;
    session.setTrim(-12.0);
    // A session value besides the trim; its presence must not keep the state from being accepted.
    session.state.setProperty(taz::pNotes, "mix notes", nullptr);
    juce::MemoryBlock blob;
    session.getStateInformation(blob);
    ASSERT_TRUE((tmp / "s.state").replaceWithData(blob.getData(), blob.getSize()));

    const auto run = runRender({ "tazzolo", path(tmp / "in.wav"), path(tmp / "out.wav"), "--state", path(tmp / "s.state") });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    juce::AudioBuffer<float> rendered;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", rendered));
    TazzoloProcessor reference;
    // Restores the same bytes the tool reads, so both sides go through the saved state and not
    // through setTrim.
    reference.setStateInformation(blob.getData(), (int) blob.getSize());
    EXPECT_TRUE(sameBits(rendered, renderInProcess(reference, b, 44100.0, 512)));
    // An absolute check that does not depend on the reference: 0.5 at -12 dB is about 0.1256. Left
    // at 0 dB, the peak would be near 0.5.
    EXPECT_NEAR(peakOf(rendered), 0.5 * std::pow(10.0, -12.0 / 20.0), 1e-4);
}

// --rate resamples the input and renders and writes at the new rate.
TEST(TazzoloRender, RateResamplesTheInput)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 44100);
    vantor::test::fillSine(b, 44100.0, 1000.0, 0.5f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 44100.0, 24));
    const auto run = runRender({ "tazzolo", path(tmp / "in.wav"), path(tmp / "out.wav"), "--rate", "48000" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The summary must give the new rate, an unchanged duration and the input's 24-bit width.
    EXPECT_THAT(run.out, ::testing::HasSubstr("1.00 s, 48000 Hz (resampled), stereo, 24-bit integer"));

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    ASSERT_TRUE(vantor::test::readWav(tmp / "out.wav", out, &rate));
    EXPECT_EQ(rate, 48000.0);
    // 44100 frames are one second, hence 48000 at the new rate. ASSERT is needed because the loop
    // below indexes up to frame 46999.
    ASSERT_EQ(out.getNumSamples(), 48000);
    double worst = 0.0;
    // Leaves out 1000 frames, about 21 ms, at each end, where the resampler's kernel reaches past
    // the signal. The ideal sine is computed directly at 48 kHz, so a shift in time or pitch shows
    // up as well as a wrong level.
    for (int i = 1000; i < 47000; ++i)
        worst = std::max(worst, std::abs(out.getSample(1, i) - 0.5 * std::sin(vantor::test::kTwoPi * 1000.0 * i / 48000.0)));
    EXPECT_LT(worst, 5e-4);
}

TEST(TazzoloRender, HasNoPresetsAndOneSessionValue)
{
    const auto presets = runRender({ "tazzolo", "--list-presets" });
    EXPECT_EQ(presets.exitCode, 0);
    EXPECT_EQ(presets.out, "Tazzolo has no factory presets.\n");

    const auto params = runRender({ "tazzolo", "--list-params" });
    EXPECT_EQ(params.exitCode, 0);
    // The pattern has to match the entire output: the heading, a header row and the trim row with
    // its range, step and default.
    EXPECT_THAT(params.out, ::testing::MatchesRegex("Tazzolo has no automatable parameters.*\nID .*\ntrim +Trim dB +-24 "
                                                    "to 24, step 0.1 +0\n"));

    // Neither file exists, yet the preset is what gets reported, with the exit code for
    // command-line mistakes.
    const auto preset = runRender({ "tazzolo", "a.wav", "b.wav", "--preset", "Init" });
    EXPECT_EQ(preset.exitCode, 2);
    EXPECT_EQ(preset.err, "vantor-render: error: tazzolo has no factory presets\n");
}
} // namespace
