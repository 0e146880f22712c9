// vantor-host's command line: help, and one-line errors with their exit codes.
#include <gtest/gtest.h>
#include <vantor_test/Process.h>
#include <vantor_test/Wav.h>

namespace
{
using vantor::test::runTool;

// Takes the arguments by value because the executable's path is put in front of them; callers pass
// only what follows the program name.
vantor::test::RunResult host(juce::StringArray args)
{
    args.insert(0, VANTOR_HOST_EXE);
    return runTool(args);
}

// Every exit-code check here and in the other tool tests rests on this: a tool that
// crashes must not read as one that succeeded.
TEST(ToolRunner, ReportsHowAToolEndedIncludingBySignal)
{
    struct Case
    {
        const char* script;
        int exitCode;
        const char* output;
    };
    // Standard output and standard error are expected in one string, in the order written. Death
    // by signal reads as 128 plus the signal number, so SIGKILL (9) gives 137. $$ is the shell's
    // own process id, so the tool itself dies, not a child of it.
    const Case cases[] {
        { "echo out; echo err >&2; exit 0", 0, "out\nerr\n" },
        { "exit 3", 3, "" },
        { "kill -SEGV $$", 128 + SIGSEGV, "" },
        { "kill -KILL $$", 128 + SIGKILL, "" },
    };
    for (const auto& c : cases)
    {
        const auto r = runTool({ "/bin/sh", "-c", c.script });
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(r.output, c.output) << c.script;
    }
    // The limit of 200 runs out long before the five-second sleep ends. The -1 expected then
    // cannot be mistaken for a real exit status, which lies in 0..255.
    EXPECT_EQ(runTool({ "/bin/sh", "-c", "sleep 5" }, 200).exitCode, -1);
    EXPECT_EQ(runTool({ "/nonexistent/tool" }).exitCode, 127);
}

TEST(HostCli, HelpListsTheCommandsAndTheirOptions)
{
    const auto top = host({ "--help" });
    EXPECT_EQ(top.exitCode, 0);
    // The line break, two-space indent and trailing space make the match a command's own entry at
    // the start of a line, not the same word inside a sentence.
    for (auto* command : { "info", "layouts", "list", "render", "compare", "state", "gui" })
        EXPECT_TRUE(top.output.contains(juce::String("\n  ") + command + " ")) << command;

    const auto render = host({ "help", "render" });
    EXPECT_EQ(render.exitCode, 0);
    EXPECT_TRUE(render.output.contains("--sidechain FILE")) << render.output;
    // No arguments at all counts as a usage error, unlike a request for help, which exits with 0.
    EXPECT_EQ(host({}).exitCode, 2);
}

TEST(HostCli, BadCommandLinesGetOneLineErrors)
{
    vantor::test::TempDir tmp;
    const auto wav = (tmp / "in.wav").getFullPathName();
    // Must exist, or its case below would meet the missing-file error instead of the
    // unreadable-WAV one. in.wav is deliberately never written.
    ASSERT_TRUE((tmp / "not-audio.wav").replaceWithText("plain text"));
    const auto out = (tmp / "out.wav").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    // Exit code 2 marks a command line that is wrong in itself, 1 a well-formed one whose plug-in
    // or audio file cannot be used. Nothing here creates x.vst3, so the cases naming it also pin
    // the order of checks: options and input audio must be refused before the plug-in is looked
    // for.
    const Case cases[] = {
        { { "frobnicate" }, 2, "unknown command \"frobnicate\"" },
        { { "render", "x.vst3", "--signal", "riff" }, 2, "needs --output" },
        { { "render", "x.vst3", "--output", out }, 2, "either --input FILE or --signal KIND" },
        { { "render", "x.vst3", "--signal", "chirp", "--output", out }, 2, "unknown signal \"chirp\"" },
        { { "render", "x.vst3", "--signal", "riff", "--block", "0", "--output", out }, 2, "out of range" },
        { { "render", "x.vst3", "--signal", "riff", "--bits", "20", "--output", out }, 2, "16, 24 or 32" },
        { { "render", "--param", "a=1" }, 2, "must follow the plug-in" },
        { { "render", "x.vst3", "--param", "a", "--signal", "riff", "--output", out }, 2, "ID=VALUE" },
        { { "render", "x.vst3", "--signal", "riff", "--output", out, "--frobnicate" }, 2, "unknown option --frobnicate" },
        { { "compare", "x.vst3", "--signal", "riff" }, 2, "--chain" },
        { { "render", (tmp / "missing.vst3").getFullPathName(), "--signal", "riff", "--output", out }, 1,
          "no VST3 bundle" },
        { { "render", (tmp / "missing.lv2").getFullPathName(), "--signal", "riff", "--output", out }, 1,
          "no such plug-in" },
        { { "info", "urn:no:such:plugin" }, 1, "no LV2 plug-in with URI" },
        { { "render", "x.vst3", "--input", wav, "--output", out }, 1, "no such audio file" },
        { { "render", "x.vst3", "--input", (tmp / "not-audio.wav").getFullPathName(), "--output", out }, 1,
          "not a readable WAV" },
    };
    for (const auto& c : cases)
    {
        const auto r = host(c.args);
        SCOPED_TRACE(c.args.joinIntoString(" "));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE(r.output.contains(c.message)) << r.output;
        // Trimming drops the final line break, so one still found means the message ran over
        // several lines.
        EXPECT_EQ(r.output.trim().indexOfChar('\n'), -1) << "one line: " << r.output;
        // All cases share this path, so a file left by one would also fail those after it.
        EXPECT_FALSE(juce::File(out).exists());
    }
}
} // namespace
