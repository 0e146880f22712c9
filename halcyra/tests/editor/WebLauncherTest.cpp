#include "editor/WebLauncher.h"

#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Children of this process that have exited but were never waited for.
int zombieChildren()
{
    int n = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        // The command name may itself hold spaces or brackets, so the text is cut after the last
        // bracket. "42 (a b) Z 17" leaves " Z 17", whose leading space makes field 0 empty, the
        // state field 1 and the parent field 2. A process that goes away during the scan reads as
        // empty and is passed over by the size check.
        const auto stat = entry.getFile().getChildFile("stat").loadFileAsString();
        // pid (comm) state ppid ...
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false), " ", "");
        if (fields.size() > 2 && fields[1] == "Z" && fields[2].getIntValue() == (int) getpid())
            ++n;
    }
    return n;
}
} // namespace

TEST(WebLauncher, OnlyPlainWebAddressesQualify)
{
    struct Case
    {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        { "https://vantor-audio.example/store", true },
        { "http://vantor-audio.example", true },
        { "https://vantor-audio.example/a?b=1&c=$(x)", true }, // odd but harmless: no shell reads it
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "https://", false },
        { "https:///path", false },
        { "https://vantor-audio.example/a b", false },
        { "https://vantor-audio.example/\nsecond", false },
        { "HTTPS://vantor-audio.example", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(halcyra::isLaunchableWebAddress(c.url), c.ok) << c.url;
}

// A stand-in opener on PATH records the arguments it was started with.
TEST(WebLauncher, StartsTheOpenerWithTheAddressAsItsOnlyArgument)
{
    vantor::test::TempDir tmp;
    const auto record = tmp / "args.txt";
    const auto canary = tmp / "pwned";
    const auto opener = tmp / "xdg-open";
    // Writes the argument count, then each argument on its own line, so an address that was split
    // up would show in both.
    opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n", false, false,
                           "\n");
    ASSERT_TRUE(opener.setExecutePermission(true));

    const auto oldPath = juce::SystemStats::getEnvironmentVariable("PATH", {});
    setenv("PATH", (tmp.dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    halcyra::openInDesktopBrowser("file:///etc/passwd");
    // Nothing signals that no process was started, so an opener started by mistake gets time to
    // leave its record.
    juce::Thread::sleep(300);
    EXPECT_FALSE(record.exists()) << "refused addresses start nothing";

    // A shell reading this would run touch and create the canary file. Passed on as a plain
    // argument, it arrives unchanged.
    const juce::String url = "https://vantor-audio.example/store?q=a;touch${IFS}" + canary.getFullPathName() + "&x=`id`";
    halcyra::openInDesktopBrowser(url);
    // Waits at most 3 seconds (300 x 10 ms); a missing file has size 0.
    for (int i = 0; i < 300 && record.getSize() == 0; ++i)
        juce::Thread::sleep(10);
    juce::Thread::sleep(50);

    setenv("PATH", oldPath.toRawUTF8(), 1);
    EXPECT_EQ(record.loadFileAsString(), "1\n" + url + "\n");
    EXPECT_FALSE(canary.exists());

    // The finished opener is waited for, not left behind as a zombie.
    for (int i = 0; i < 100 && zombieChildren() > 0; ++i)
        juce::Thread::sleep(10);
    EXPECT_EQ(zombieChildren(), 0);
}
