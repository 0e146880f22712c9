#pragma once
// What every standalone program does on a start gone wrong: a settings file its shell would
// crash on, and no X display. Each product's standalone tests run these on its program.
#include "StandaloneProgram.h"
#include "Wav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::test
{
struct NamedSettings
{
    std::string what;
    std::string text;
};

inline std::string settingsDocument(const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

inline std::string repeated(const std::string& s, int times)
{
    std::string out;
    out.reserve(s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Settings files that crashed the shell on every start: it sizes the stored state's block
// by the number before the '.' and parses XML recursively.
inline std::vector<NamedSettings> crashingSettingsFiles()
{
    return {
        { "a stored state of -1 bytes", settingsDocument("  <VALUE name=\"filterState\" val=\"-1.AAAA\"/>\n") },
        { "a stored state of 4294967295 bytes",
          settingsDocument("  <VALUE name=\"filterState\" val=\"4294967295.AAAA\"/>\n") },
        { "the state as text inside its element", settingsDocument("  <VALUE name=\"filterState\">-1.AAAA</VALUE>\n") },
        { "200000 levels of nesting",
          settingsDocument("  <VALUE name=\"audioSetup\">" + repeated("<a>", 200000) + repeated("</a>", 200000)
                           + "</VALUE>\n") },
    };
}

// The first display number from 999 on that no X server here listens on.
inline juce::String missingDisplay()
{
    int n = 999;
    while (juce::File("/tmp/.X11-unix/X" + juce::String(n)).exists())
        ++n;
    return ":" + juce::String(n);
}

// Started over each crashing settings file in turn, the program opens its window, says on
// stderr and in a message window that it could not read the file, and keeps the file
// beside the new settings (the newest three of those).
inline void expectStartsOverCrashingSettings(const juce::File& exe, const juce::String& name)
{
    TempDir home;
    StandaloneProgram app(exe, home.dir);
    const auto settings = app.settingsFile(name);
    const auto log = home.dir.getChildFile("program.log");
    for (const auto& bad : crashingSettingsFiles())
    {
        SCOPED_TRACE(bad.what);
        ASSERT_TRUE(settings.getParentDirectory().createDirectory());
        ASSERT_TRUE(settings.replaceWithData(bad.text.data(), bad.text.size()));
        log.deleteFile();
        ASSERT_TRUE(app.start());
        if (app.waitForWindow(name, 20000).isEmpty())
        {
            ADD_FAILURE() << "no window: " << app.endReport();
            app.kill();
            continue;
        }
        EXPECT_TRUE(app.waitForWindow(name + " settings", 5000).isNotEmpty()) << "no message about the settings";
        const auto printed = app.output();
        EXPECT_TRUE(printed.contains(name.toLowerCase() + ": could not read the settings file "
                                     + settings.getFullPathName()))
            << printed;
        EXPECT_TRUE(app.running()) << app.endReport();
        app.kill();

        auto aside = settings.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                                  settings.getFileName() + ".unreadable-*");
        aside.sort();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(aside.getLast().loadFileAsString().toStdString(), bad.text) << "the newest file set aside";
        EXPECT_LE(aside.size(), 3);
        EXPECT_FALSE(settings.existsAsFile() && settings.loadFileAsString().toStdString() == bad.text)
            << "the unreadable file is still in place";
    }
}

// With DISPLAY unset or naming no server, the program ends at once, non-zero, with one line
// on stderr that says why, instead of crashing.
inline void expectEndsWithAReasonWithoutADisplay(const juce::File& exe, const juce::String& name)
{
    TempDir home;
    StandaloneProgram app(exe, home.dir);
    const auto command = name.toLowerCase();
    const juce::String missing = missingDisplay();
    for (const auto& [display, reason] : { std::pair { juce::String(), juce::String("DISPLAY is not set") },
                                           { missing, "cannot open DISPLAY \"" + missing + "\"" } })
    {
        SCOPED_TRACE(("DISPLAY=" + display).toStdString());
        home.dir.getChildFile("program.log").deleteFile();
        juce::StringPairArray env;
        env.set("DISPLAY", display);
        ASSERT_TRUE(app.start(env));
        ASSERT_TRUE(app.waitForEnd(20000)) << "still running";
        EXPECT_EQ(app.exitCode(), 1) << app.endReport();
        const auto lines = juce::StringArray::fromLines(app.output().trimEnd());
        EXPECT_TRUE(lines.contains(command + ": no X display (" + reason + "); this program needs a graphical desktop"))
            << app.output();
        app.kill();
    }
}
} // namespace vantor::test
