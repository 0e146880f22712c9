// How a render runs: what it prints on a pipe and on a terminal, and what it leaves when
// the output cannot be finished or the user interrupts it.
#include "RenderTestSupport.h"

#include <vantor_test/FileBytes.h>
#include <vantor_test/Signals.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
using namespace vantor::render::test;
using vantor::test::fileBytes;
using vantor::test::TempDir;

// One second of a quiet 8 kHz mono tone: with a long tail and one-sample blocks, a render
// that takes a few seconds while writing only a few megabytes.
juce::File slowRenderInput(const TempDir& tmp)
{
    juce::AudioBuffer<float> b(1, 8000);
    vantor::test::fillSine(b, 8000.0, 110.0, 0.2f);
    vantor::test::writeWav(tmp / "tone.wav", b, 8000.0, 16);
    return tmp / "tone.wav";
}

const std::vector<std::string> kSlowRender { "--tail", "600", "--block", "1" };

RunOptions onTerminal()
{
    RunOptions o;
    o.terminal = true;
    return o;
}

TEST(RenderRun, OnAPipeOnlyTheSummaryIsPrinted)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 48000 * 2 + 300);
    vantor::test::fillBassRiff(b, 48000.0);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 48000.0, 32));

    const auto run = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out.wav"), "--tail", "0.5" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, ::testing::MatchesRegex("rendered .*/out.wav through Torvak: 2.51 s, 48000 Hz, stereo, "
                                                 "32-bit float, tail 0.50 s in [0-9.]+ s: [0-9.]+x real time\n"));

    const auto quiet = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out2.wav"), "--quiet" });
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
}

TEST(RenderRun, OnATerminalALongRenderShowsAProgressBar)
{
    TempDir tmp;
    const auto in = slowRenderInput(tmp);
    auto args = std::vector<std::string> { "torvak", path(in), path(tmp / "out.wav") };
    args.insert(args.end(), kSlowRender.begin(), kSlowRender.end());

    const auto run = runRender(args, onTerminal());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Redrawn on one line: carriage returns, a bar, a percentage, then the line cleared
    // before the summary.
    EXPECT_THAT(run.out, ::testing::HasSubstr("\r[#"));
    EXPECT_THAT(run.out, ::testing::ContainsRegex("[0-9]+%  [0-9.]+ of 601.0 s  [0-9.]+x real time"));
    EXPECT_THAT(run.out, ::testing::ContainsRegex("\r +\rrendered .*out.wav through Torvak: 601.00 s"));

    // A render that ends within the first second shows none.
    const auto quick = runRender({ "torvak", path(in), path(tmp / "quick.wav") }, onTerminal());
    ASSERT_EQ(quick.exitCode, 0) << quick.out;
    EXPECT_EQ(quick.out.find('['), std::string::npos) << quick.out;
    EXPECT_THAT(quick.out, ::testing::StartsWith("rendered "));
}

TEST(RenderRun, AWriteThatFailsMidwayKeepsThePreviousOutput)
{
    TempDir tmp;
    juce::AudioBuffer<float> b(2, 48000 * 3);
    vantor::test::fillBassRiff(b, 48000.0);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", b, 48000.0, 32));
    std::ofstream(path(tmp / "out.wav")) << "an earlier render";
    const auto before = filesIn(tmp.dir);

    // The output (1.1 MB) cannot grow past 200 kB: the disk is "full" halfway.
    RunOptions limited;
    limited.fileSizeLimit = 200 * 1024;
    const auto run = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out.wav") }, limited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, ::testing::MatchesRegex("vantor-render: error: cannot write .*/out.wav: File too large\n"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fileBytes(tmp / "out.wav"), "an earlier render");
    EXPECT_EQ(filesIn(tmp.dir), before);
}

TEST(RenderRun, AnInterruptedRenderLeavesNoFile)
{
    TempDir tmp;
    const auto in = slowRenderInput(tmp);
    const auto before = filesIn(tmp.dir);
    auto args = std::vector<std::string> { "torvak", path(in), path(tmp / "out.wav") };
    args.insert(args.end(), kSlowRender.begin(), kSlowRender.end());

    bool sawPartial = false;
    RunOptions interrupt;
    interrupt.whileRunning = [&](pid_t pid) {
        // Wait for the render to be under way, writing its hidden temporary file.
        for (int i = 0; i < 400 && ! sawPartial; ++i)
        {
            for (auto& name : filesIn(tmp.dir))
                sawPartial = sawPartial || name.rfind(".out.wav.part-", 0) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, SIGINT);
    };
    const auto run = runRender(args, interrupt);
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(run.signal, SIGINT) << "exit " << run.exitCode << ": " << run.err;
    EXPECT_EQ(filesIn(tmp.dir), before);
}
} // namespace
