// Which settings files the standalone shell may read (vantor/StandaloneSettings.h): every
// file the shell writes, and none of those its readers crash on, hang on or misread; and
// how an unreadable one is set aside.
#include "plugin/TorvakProcessor.h"
#include "vantor/StandaloneSettings.h"

#include "vantor_test/StandaloneChecks.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

namespace
{
using namespace vantor::test;

// Shared by the tests that write settings, so they store them as XML; the binary cases below start
// from these options and change the format.
juce::PropertiesFile::Options xmlStorage()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

// An empty result means the text may be read; anything else is the reason it may not.
std::string problemOf(const std::string& text) { return vantor::settingsTextProblem(text).toStdString(); }
} // namespace

TEST(StandaloneSettings, EveryFileTheShellWritesIsRead)
{
    TempDir dir;
    TorvakProcessor p;
    p.applyPreset(2);
    // The noise block is 1 << 20, or 1,048,576, bytes. Its generator has a fixed seed, so a
    // failure repeats with the same bytes.
    juce::MemoryBlock state, noise(1 << 20);
    p.getStateInformation(state);
    juce::Random random(7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt(256);

    // The device setup as the device manager keeps it, with a child per MIDI input.
    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "ALSA");
    // The quotes, ampersand and angle brackets have to be escaped on writing, so the check must
    // accept escapes in real device names.
    setup.setAttribute("audioOutputDeviceName", "HDA Intel PCH; Front output / input \"1\" <&>");
    setup.setAttribute("audioDeviceRate", 48000.0);
    setup.setAttribute("audioDeviceBufferSize", 256);
    setup.setAttribute("audioDeviceInChans", "11");
    setup.createNewChildElement("MIDIINPUT")->setAttribute("name", "Keystation 49");

    // The empty block still encodes to text, a size of 0 and a dot, so "no state" is a filterState
    // without data characters rather than a missing value.
    const std::vector<std::pair<std::string, juce::MemoryBlock>> states {
        { "a real state", state }, { "no state", {} }, { "1 MB of every byte value", noise }
    };
    for (const auto& [what, blob] : states)
    {
        SCOPED_TRACE(what);
        const auto file = dir / (what + ".settings").c_str();
        {
            // The inner scope ends the shell's hold on the file before it is checked.
            juce::PropertiesFile shell(file, xmlStorage());
            shell.setValue("filterState", blob.toBase64Encoding());
            // The element is passed by pointer and turned into text, so setup stays owned here and
            // serves all three passes. On saving, text that parses as XML becomes a child element
            // instead of a val attribute, which gives the file both forms of value.
            shell.setValue("audioSetup", &setup);
            shell.setValue("shouldMuteInput", true);
            shell.setValue("windowX", -1200);
            shell.setValue("lastStateFile", "/home/me/sets/rock & roll <live>\n\"take 2\".state");
            // Saved explicitly because the destructor's own save could not report a failure.
            ASSERT_TRUE(shell.save());
        }
        // Comparing with an empty string, rather than testing for emptiness, prints the reason
        // when a file is refused.
        EXPECT_EQ(vantor::settingsFileProblem(file).toStdString(), "");
    }
    // A first start has no settings file yet, so a missing one must not be reported.
    EXPECT_EQ(vantor::settingsFileProblem(dir / "none.settings").toStdString(), "") << "no file is no problem";
}

TEST(StandaloneSettings, FilesTheShellCannotReadSafelyAreRefused)
{
    std::vector<NamedSettings> files = crashingSettingsFiles();
    // Puts val into the attribute unescaped, inside an otherwise complete document, so the state's
    // text is what differs between these cases.
    const auto state = [](const std::string& val) {
        return settingsDocument("  <VALUE name=\"filterState\" val=\"" + val + "\"/>\n");
    };
    // The framework's base64 form is the byte count, a dot, then six bits per character. Four
    // bytes are 32 bits and need six characters, so "4.AAAAAA" would match its size, while five
    // characters are too few and seven too many. The signed and spaced sizes keep the six
    // characters and change just the number before the dot.
    const std::vector<NamedSettings> more {
        { "a state one character short", state("4.AAAAA") },
        { "a state one character long", state("4.AAAAAAA") },
        { "a signed size", state("+4.AAAAAA") },
        { "a size with a space", state(" 4.AAAAAA") },
        { "a character base64 does not use", state("4.AAA=AA") },
        { "a state held as an element", settingsDocument("  <VALUE name=\"filterState\"><a/></VALUE>\n") },
        { "deep nesting outside any value", "<PROPERTIES>" + repeated("<a>", 100) + repeated("</a>", 100) + "</PROPERTIES>" },
        { "deep nesting escaped in the audio setup",
          settingsDocument("  <VALUE name=\"audioSetup\" val=\"" + repeated("&lt;a&gt;", 100000) + "\"/>\n") },
        { "an entity defined in a DTD",
          "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"<b><b><b>\">]><PROPERTIES><VALUE name=\"x\">&a;</VALUE></PROPERTIES>" },
        { "an entity of no name the framework knows",
          settingsDocument("  <VALUE name=\"windowX\" val=\"&x; \"/><VALUE name=\"filterState\" val=\"-1.;\"/>\n") },
        { "text after the settings", settingsDocument("") + "-1.AAAA" },
        { "a NUL byte", std::string("<PROPERTIES>\0<a/></PROPERTIES>", 28) },
        { "bytes that are not UTF-8", "<PROPERTIES><VALUE name=\"n\" val=\"\xff\xfe\"/></PROPERTIES>" },
        { "another kind of file", "<DEVICESETUP/>" },
        { "an empty file", "" },
    };
    files.insert(files.end(), more.begin(), more.end());
    // Checks that a reason is given, not which one, so the wording can change freely.
    for (const auto& f : files)
        EXPECT_NE(problemOf(f.text), "") << f.what;

    // The framework's binary forms: its reader takes them before XML (the compressed one
    // unpacks without a limit), and the shell never writes them.
    TempDir dir;
    for (const auto format : { juce::PropertiesFile::storeAsBinary, juce::PropertiesFile::storeAsCompressedBinary })
    {
        const auto file = dir / "binary.settings";
        auto options = xmlStorage();
        // Only the storage format differs from what the shell uses.
        options.storageFormat = format;
        {
            juce::PropertiesFile binary(file, options);
            binary.setValue("filterState", "-1.AAAA");
            ASSERT_TRUE(binary.save());
        }
        EXPECT_NE(vantor::settingsFileProblem(file).toStdString(), "") << "format " << (int) format;
    }

    const auto large = dir / "large.settings";
    // One byte more than kMaxSettingsBytes.
    juce::MemoryBlock spaces((size_t) vantor::kMaxSettingsBytes + 1);
    spaces.fillWith(' ');
    ASSERT_TRUE(large.replaceWithData(spaces.getData(), spaces.getSize()));
    EXPECT_NE(vantor::settingsFileProblem(large).toStdString(), "");
}

TEST(StandaloneSettings, AnUnreadableFileIsKeptBesideWithTheNewestFewOfItsKind)
{
    TempDir dir;
    const auto file = dir / "Torvak.settings";
    // Months count from zero here, so 0 is January.
    const juce::Time first(2026, 0, 2, 3, 4, 5);
    // The first two in the same second, then a day apart.
    const auto timeOf = [&](int i) { return first + juce::RelativeTime::days(juce::jmax(0, i - 1)); };
    juce::Array<juce::File> asides;
    for (int i = 0; i < 5; ++i)
    {
        const auto text = "bad " + juce::String(i);
        ASSERT_TRUE(file.replaceWithText(text));
        // The result is the file's new place; the original path must be free afterwards so that
        // the shell can start a new file there.
        asides.add(vantor::setSettingsAside(file, timeOf(i)));
        EXPECT_FALSE(file.exists());
        ASSERT_TRUE(asides.getLast().existsAsFile()) << i;
        EXPECT_EQ(asides.getLast().loadFileAsString(), text);
        // Only the start of the name is compared, because two files from the same second need
        // something more to tell them apart.
        EXPECT_TRUE(asides.getLast().getFileName().startsWith("Torvak.settings.unreadable-" + timeOf(i).formatted("%Y%m%d-%H%M%S")))
            << asides.getLast().getFileName();
        if (i == 1)
        {
            EXPECT_EQ(asides[0].loadFileAsString(), "bad 0") << "the same second overwrote the one before";
        }
    }
    juce::StringArray kept;
    // Searches the directory instead of using asides, since older entries there may name files
    // already removed. The order of a directory listing is not fixed, so the contents are sorted
    // before comparing.
    for (const auto& f : dir.dir.findChildFiles(juce::File::findFiles, false))
        kept.add(f.loadFileAsString());
    kept.sort(false);
    // Of the five set aside, the three newest remain, so "bad 0" and "bad 1" are gone.
    EXPECT_EQ(kept.joinIntoString(", "), "bad 2, bad 3, bad 4");
}
