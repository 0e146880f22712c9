// The player's own presets through Torvak's processor, and the preset folder's files as the
// windows, the plug-ins and the render tool all read them.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/ProcessorState.h"
#include "vantor_test/ScopedHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vantor::test::plainValues;
using vantor::test::randomiseParameters;

namespace
{
// Picks either the good or the bad entries of a listing. Good ones are given by preset name and
// bad ones by file name, as a file that could not be read has no name of its own to rely on. The
// listing's order is kept, so comparisons check the order too.
juce::StringArray namesOf(const std::vector<vantor::UserPresetFile>& files, bool readable)
{
    juce::StringArray names;
    for (const auto& f : files)
        if (f.readable() == readable)
            names.add(readable ? f.name : f.file.getFileName());
    return names;
}

// Reads a parameter in its own units, undoing the 0 to 1 form that getValue returns. The ID must
// exist, as the pointer is not checked.
float plain(TorvakProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter(id);
    return param->convertFrom0to1(param->getValue());
}
} // namespace

TEST(TorvakUserPresets, SaveListLoadRenameAndDeleteRoundTrip)
{
    // Comes before the processor and the folder lookup, so that both use the redirected home and
    // not the player's real presets.
    vantor::test::ScopedHome home;
    TorvakProcessor p;
    randomiseParameters(p, 11);
    const auto saved = plainValues(p, p.apvts);
    // The name is tidied on saving: outer spaces go and the tab becomes a space, which gives
    // "Night Bass" below.
    ASSERT_TRUE(p.saveUserPreset("  Night\tBass ").wasOk());
    // A factory preset's name stays the factory preset's, whatever its case.
    EXPECT_TRUE(p.saveUserPreset("the torvak").failed());

    const auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                            .getChildFile("Vantor Audio/Torvak/Presets");
    EXPECT_EQ(p.userPresets().folder(), folder);
    EXPECT_TRUE(folder.getChildFile("Night Bass.vantorpreset").existsAsFile());
    EXPECT_EQ(namesOf(p.userPresets().list(), true), juce::StringArray("Night Bass"));

    // Moves the values away from the saved ones, so the match after loading can only come from the
    // file. The load also shows that lookup ignores case.
    p.applyPreset(0);
    ASSERT_NE(plainValues(p, p.apvts), saved);
    ASSERT_TRUE(p.applyUserPreset("night bass"));
    EXPECT_EQ(plainValues(p, p.apvts), saved);

    // Saving again under the same name replaces the preset.
    p.applyPreset(3);
    // The file held the random values until now. A gritdrv of 55, which factory preset 3 set,
    // shows that the second save overwrote them, and the list size of 1 that it added no second
    // file.
    ASSERT_TRUE(p.saveUserPreset("Night Bass").wasOk());
    EXPECT_EQ(p.userPresets().list().size(), 1u);
    p.applyPreset(0);
    ASSERT_TRUE(p.applyUserPreset("Night Bass"));
    EXPECT_FLOAT_EQ(plain(p, "gritdrv"), 55.0f);

    ASSERT_TRUE(p.renameUserPreset("Night Bass", "Day Bass").wasOk());
    // A refused rename must leave the preset as it was, which the listing on the next line
    // confirms.
    EXPECT_TRUE(p.renameUserPreset("Day Bass", "Init").failed());
    EXPECT_EQ(namesOf(p.userPresets().list(), true), juce::StringArray("Day Bass"));
    EXPECT_FALSE(folder.getChildFile("Night Bass.vantorpreset").exists());
    EXPECT_FALSE(p.applyUserPreset("Night Bass"));
    p.applyPreset(0);
    ASSERT_TRUE(p.applyUserPreset("Day Bass"));
    EXPECT_FLOAT_EQ(plain(p, "gritdrv"), 55.0f);

    ASSERT_TRUE(p.deleteUserPreset("Day Bass").wasOk());
    EXPECT_TRUE(p.userPresets().list().empty());
    EXPECT_TRUE(p.deleteUserPreset("Day Bass").failed());
}

// Whatever lies in the folder, the listing ends at once, lists the good presets and names
// each bad file with its reason; a later version's file loads what this build knows.
TEST(TorvakUserPresets, HostileFilesInTheFolderAreListedAsUnreadable)
{
    vantor::test::ScopedHome home;
    TorvakProcessor p;
    const auto store = p.userPresets();
    ASSERT_TRUE(store.folder().createDirectory());
    const auto file = [&](const char* name) { return store.folder().getChildFile(name); };
    // Builds a preset file by hand, so that product, format and entries can each be wrong on their
    // own. The name inside is "Good" unless the caller replaces it.
    const auto preset = [](const juce::String& product, const juce::String& format, const juce::String& values) {
        return "<?xml version=\"1.0\"?>\n<VantorPreset product=\"" + product + "\" format=\"" + format
               + "\" name=\"Good\">" + values + "</VantorPreset>";
    };
    ASSERT_TRUE(p.saveUserPreset("Mine").wasOk());
    file("later.vantorpreset").replaceWithText(preset("Torvak", "7", "<Value id=\"dirt\" value=\"12\"/>"
                                                                     "<Value id=\"warp\" value=\"3\"/>"
                                                                     "<Gadget id=\"sub\" value=\"1\"/>")
                                                   .replace("Good", "Later"));
    file("empty.vantorpreset").create();
    juce::MemoryBlock binary;
    // Appends the first byte of the counter each time; on a little-endian machine that is its low
    // byte, so the data runs through 0 to 255 sixteen times.
    for (int i = 0; i < 4096; ++i)
        binary.append(&i, 1);
    file("binary.vantorpreset").replaceWithData(binary.getData(), binary.getSize());
    // Each entry is 28 characters, so 40000 of them make about 1.1 MB of otherwise well-formed
    // XML.
    file("huge.vantorpreset").replaceWithText(preset("Torvak", "1", juce::String::repeatedString("<Value id=\"dirt\" value=\"1\"/>", 40000)));
    file("other.vantorpreset").replaceWithText(preset("Halcyra", "1", "<Value id=\"haze\" value=\"3\"/>"));
    file("noformat.vantorpreset").replaceWithText(preset("Torvak", "", ""));
    // 20000 elements opened and not one closed, which a parser that recurses per level could
    // answer with a stack overflow.
    file("nested.vantorpreset").replaceWithText(juce::String::repeatedString("<a>", 20000));
    ASSERT_EQ(::mkfifo(file("fifo.vantorpreset").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(file("zero.vantorpreset"), true));
    // A directory with the preset extension appears in neither list below: it is skipped, not
    // reported as a bad file.
    ASSERT_TRUE(file("folder.vantorpreset").createDirectory());

    const auto list = store.list();
    EXPECT_EQ(namesOf(list, true), juce::StringArray("Later", "Mine"));
    EXPECT_EQ(namesOf(list, false), juce::StringArray("binary.vantorpreset", "empty.vantorpreset", "fifo.vantorpreset",
                                                      "huge.vantorpreset", "nested.vantorpreset", "noformat.vantorpreset",
                                                      "other.vantorpreset", "zero.vantorpreset"));
    for (const auto& f : list)
        if (f.file.getFileName() == "other.vantorpreset")
            EXPECT_EQ(f.problem, "it is a preset of Halcyra");

    // Starts from another preset, so that the values below come from loading "Later": dirt is read
    // as 12, the unknown warp is ignored, and sub, which has no Value entry, goes to its default.
    p.applyPreset(2);
    ASSERT_TRUE(p.applyUserPreset("Later"));
    EXPECT_FLOAT_EQ(plain(p, "dirt"), 12.0f);
    EXPECT_FLOAT_EQ(plain(p, "sub"), 60.0f); // the default: the Gadget entry is no value
    EXPECT_FALSE(p.applyUserPreset("other"));
}

// Names become file names inside the folder: no separators, no hidden or "..", no control
// characters, bounded; a link of the preset's file name is replaced, not written through.
TEST(TorvakUserPresets, FileNamesStayInsideTheFolder)
{
    vantor::test::ScopedHome home;
    TorvakProcessor p;
    const auto store = p.userPresets();
    struct Case
    {
        // Leading dots and separators become underscores while inner dots stay, so
        // "../../etc/passwd" turns into "___.._etc_passwd". Control characters become spaces and
        // are trimmed at the ends. Long names are cut at 48 characters: "long" 40 times is 160, of
        // which 12 repeats remain. The literal with \x01 is split in two because the c after it
        // would otherwise be read as another hex digit.
        juce::String name, fileName;
    } cases[] = {
        { "../../etc/passwd", "___.._etc_passwd.vantorpreset" },
        { "..", "__.vantorpreset" },
        { ".hidden", "_hidden.vantorpreset" },
        { "a\nb\x01" "c\x7f", "a b c.vantorpreset" },
        { "C:\\x*?\"<>|", "C__x______.vantorpreset" },
        { juce::String::repeatedString("long", 40), juce::String::repeatedString("long", 12) + ".vantorpreset" },
    };
    for (const auto& c : cases)
    {
        const auto f = store.fileFor(c.name);
        EXPECT_EQ(f.getParentDirectory(), store.folder()) << c.name;
        EXPECT_EQ(f.getFileName(), c.fileName) << c.name;
        ASSERT_TRUE(p.saveUserPreset(c.name).wasOk()) << c.name;
        EXPECT_TRUE(p.applyUserPreset(vantor::UserPresets::cleanName(c.name))) << c.name;
    }
    EXPECT_TRUE(p.saveUserPreset(" \t\n").failed());

    // The link sits exactly where the preset will be saved. A save that followed it would write to
    // the device and leave the link in place, and the load afterwards would find no preset.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(store.fileFor("Linked"), true));
    ASSERT_TRUE(p.saveUserPreset("Linked").wasOk());
    EXPECT_FALSE(store.fileFor("Linked").isSymbolicLink());
    // The count below is 6 cases plus "Linked", so 7. It also shows that no two names ended up in
    // the same file and that the refused blank name left nothing behind.
    EXPECT_TRUE(p.applyUserPreset("Linked"));
    // Nothing but the presets is left: no temporary files.
    EXPECT_EQ(store.folder().getNumberOfChildFiles(juce::File::findFiles, "*"), (int) std::size(cases) + 1);
}
