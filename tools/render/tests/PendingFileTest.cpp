// The output file appears only when it is complete.
#include "PendingFile.h"
#include "RenderError.h"

#include <vantor_test/Wav.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace
{
using vantor::render::PendingFile;
using vantor::test::TempDir;

// Exercises PendingFile on real files in a temporary folder: writing goes to a separate file until
// commit(), and destruction without commit() removes that file. The tests compare the target's
// content and the folder's full listing, so a leftover part file would show up. The listing is
// sorted because directory iteration has no fixed order.
std::vector<std::string> names(const juce::File& dir)
{
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir.getFullPathName().toStdString()))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PendingFile, TargetChangesOnlyOnCommit)
{
    TempDir tmp;
    const auto target = tmp / "out.wav";
    ASSERT_TRUE(target.replaceWithText("old"));
    const auto t = target.getFullPathName().toStdString();

    {
        PendingFile p(t);
        std::fputs("new", p.stream());
        // Pushes the buffered text out, so that the next check would notice if the stream were
        // writing to the target itself.
        std::fflush(p.stream());
        EXPECT_EQ(target.loadFileAsString(), "old");
        const auto during = names(tmp.dir);
        ASSERT_EQ(during.size(), 2u);
        // A dot sorts before letters, which puts the hidden part file ahead of out.wav.
        EXPECT_EQ(during[0].rfind(".out.wav.part-", 0), 0u) << during[0];
        p.commit();
    }
    EXPECT_EQ(target.loadFileAsString(), "new");
    EXPECT_EQ(names(tmp.dir), std::vector<std::string> { "out.wav" });

    // Made like any new file: what the umask allows, not the temporary file's 0600.
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(PendingFile, AbandonedFileIsRemovedAndTargetKept)
{
    TempDir tmp;
    const auto target = tmp / "out.wav";
    ASSERT_TRUE(target.replaceWithText("old"));
    {
        // The block ends without commit(), so the destructor has to clean up.
        PendingFile p(target.getFullPathName().toStdString());
        std::fputs("half a render", p.stream());
    }
    EXPECT_EQ(target.loadFileAsString(), "old");
    EXPECT_EQ(names(tmp.dir), std::vector<std::string> { "out.wav" });

    // A relative name lands in the current folder.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The working directory belongs to the whole process, so it is restored below before the
    // temporary folder goes out of scope.
    tmp.dir.setAsCurrentWorkingDirectory();
    {
        PendingFile p("plain.wav");
        p.commit();
    }
    cwd.setAsCurrentWorkingDirectory();
    EXPECT_TRUE((tmp / "plain.wav").existsAsFile());
}
TEST(PendingFile, ThroughALinkTheLinkedFileIsReplaced)
{
    TempDir tmp;
    ASSERT_TRUE((tmp / "real.wav").replaceWithText("old"));
    ASSERT_EQ(::symlink((tmp / "real.wav").getFullPathName().toRawUTF8(), (tmp / "link.wav").getFullPathName().toRawUTF8()), 0);
    {
        PendingFile p((tmp / "link.wav").getFullPathName().toStdString());
        std::fputs("new", p.stream());
        p.commit();
    }
    EXPECT_EQ((tmp / "real.wav").loadFileAsString(), "new");
    // Replacing the link's own path would have left a regular file here and the old text in
    // real.wav.
    EXPECT_TRUE((tmp / "link.wav").isSymbolicLink());
    EXPECT_EQ(names(tmp.dir), (std::vector<std::string> { "link.wav", "real.wav" }));
}
} // namespace
