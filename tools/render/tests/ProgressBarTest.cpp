// The progress bar with a hand-driven clock.
#include "ProgressBar.h"

#include <gtest/gtest.h>

namespace
{
using vantor::render::ProgressBar;

// Drives ProgressBar with a clock the tests advance by hand and collects its output in a string,
// so timing is checked without waiting.
struct Fixture
{
    double now = 100.0;
    std::string printed;
    // The callbacks hold this fixture's address, so it must outlive the bar and stay in place.
    ProgressBar bar(bool enabled)
    {
        return ProgressBar(enabled, 10.0, [this](const std::string& s) { printed += s; }, [this] { return now; });
    }
};

TEST(ProgressBar, LineShowsBarPercentSecondsAndSpeed)
{
    // Half of the audio fills 15 of 30 cells, and 5 s done in 2 s gives 2.5x.
    EXPECT_EQ(ProgressBar::format(5.0, 10.0, 2.0),
              "[###############---------------]  50%  5.0 of 10.0 s  2.5x real time");
    EXPECT_EQ(ProgressBar::format(10.0, 10.0, 0.5, 10), "[##########] 100%  10.0 of 10.0 s  20.0x real time");
    EXPECT_EQ(ProgressBar::format(0.0, 10.0, 0.0, 4), "[----]   0%  0.0 of 10.0 s  0.0x real time");
}

TEST(ProgressBar, HiddenForTheFirstSecondThenRedrawnTenTimesASecond)
{
    Fixture f;
    auto bar = f.bar(true);
    f.now += 0.9;
    bar.update(4.0);
    EXPECT_EQ(f.printed, "");

    f.now += 0.1;
    bar.update(5.0);
    EXPECT_EQ(f.printed, "\r" + ProgressBar::format(5.0, 10.0, 1.0));

    f.printed.clear();
    f.now += 0.05;
    bar.update(5.5);
    EXPECT_EQ(f.printed, ""); // too soon

    // Now 0.12 s have passed since the last drawing, and 1.12 s since the start.
    f.now += 0.07;
    bar.update(6.0);
    EXPECT_EQ(f.printed, "\r" + ProgressBar::format(6.0, 10.0, 1.12));

    f.printed.clear();
    bar.finish();
    // Spaces of the line's exact length wipe it, and the last return leaves the cursor at the
    // start.
    EXPECT_EQ(f.printed, "\r" + std::string(ProgressBar::format(6.0, 10.0, 1.12).size(), ' ') + "\r");
}

TEST(ProgressBar, QuickOrDisabledRendersPrintNothing)
{
    for (bool enabled : { true, false })
    {
        Fixture f;
        auto bar = f.bar(enabled);
        // The disabled bar runs well past the first second, so only the flag keeps it silent.
        f.now += enabled ? 0.8 : 5.0;
        bar.update(9.0);
        bar.finish();
        EXPECT_EQ(f.printed, "") << enabled;
        EXPECT_FALSE(bar.wasShown());
    }
}
} // namespace
