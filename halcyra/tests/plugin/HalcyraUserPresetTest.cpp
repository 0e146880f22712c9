// Halcyra's presets of the player's own: the same store as Torvak's, in Halcyra's folder.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/ProcessorState.h"
#include "vantor_test/ScopedHome.h"

#include <gtest/gtest.h>

TEST(HalcyraUserPresets, SaveLoadRenameDeleteInHalcyrasOwnFolder)
{
    // Declared before the processor, and so destroyed after it: it covers the processor's whole
    // life.
    vantor::test::ScopedHome home;
    HalcyraProcessor p;
    vantor::test::randomiseParameters(p, 5);
    const auto saved = vantor::test::plainValues(p, p.apvts);
    ASSERT_TRUE(p.saveUserPreset("Rainy Day").wasOk());
    // Refused although nothing has been saved under this name here.
    EXPECT_TRUE(p.saveUserPreset("UNDERWATER").failed());
    EXPECT_TRUE(p.userPresets().folder().getFullPathName().endsWith("Vantor Audio/Halcyra/Presets"));

    // A Torvak preset in Halcyra's folder is not Halcyra's.
    const auto torvak = vantor::UserPresets("Torvak", p.userPresets().folder());
    ASSERT_TRUE(torvak.save({ "Stray", { { "mix", 10.0f } } }).wasOk());

    // Moves the parameters away from the saved values, so that the load has something to restore.
    // The lookup ignores case.
    p.applyPreset(7);
    ASSERT_TRUE(p.applyUserPreset("rainy day"));
    EXPECT_EQ(vantor::test::plainValues(p, p.apvts), saved);
    EXPECT_FALSE(p.applyUserPreset("Stray"));

    ASSERT_TRUE(p.renameUserPreset("Rainy Day", "Sunny Day").wasOk());
    // The foreign preset is listed with its problem rather than hidden, which makes two entries;
    // Stray comes before Sunny Day.
    const auto list = p.userPresets().list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Sunny Day");
    EXPECT_EQ(list[0].problem, "it is a preset of Torvak");
    ASSERT_TRUE(p.deleteUserPreset("sunny day").wasOk());
    EXPECT_FALSE(p.applyUserPreset("Sunny Day"));
}
