// The window frame: both views and their sizes, tabs and module switches, themes, the
// start button, the transition banner and the confetti.
#include <gtest/gtest.h>

#include "EditorHarness.h"

using taztest::OpenEditor;

namespace
{
// Module menu ids.
constexpr int kItemBoard = 1, kItemTheory = 2, kItemNotes = 3, kItemTodo = 4, kItemInspo = 5, kItemCoffee = 6,
              kItemVU = 8, kItemTrim = 9;

// Lists the visible tabs by their place in the full row of six, so 0 is FOCUS and 5 is INSPO
// whatever else is hidden. Tests can then compare the whole set at once, and an empty result means
// no tab shows.
std::vector<int> shownTabs(TazzoloEditor& e)
{
    std::vector<int> shown;
    int i = 0;
    for (auto* t : { &e.focusTab, &e.boardTab, &e.theoryTab, &e.notesTab, &e.todoTab, &e.inspoTab })
    {
        if (t->isVisible())
            shown.push_back(i);
        // Counts hidden tabs too; with only FOCUS and THEORY visible the result is { 0, 2 }, not {
        // 0, 1 }.
        ++i;
    }
    return shown;
}
} // namespace

// Covers the compact start, the unfolding, and the stored view that a second window picks up. The
// handlers are called directly, so their effects can be checked without pumping messages.
TEST(TazzoloFrame, FreshSessionOpensCompactAndUnfoldsToFocus)
{
    OpenEditor w;
    auto& e = w.e();
    EXPECT_TRUE(e.minimized);
    EXPECT_EQ(e.getWidth(), 300);
    EXPECT_EQ(e.getHeight(), 426);
    EXPECT_TRUE(shownTabs(e).empty());
    EXPECT_FALSE(e.themeBtn.isVisible());
    EXPECT_FALSE(e.trackLabel.isVisible());
    EXPECT_TRUE(e.startBtn.isVisible());
    EXPECT_TRUE(e.trimSlider.isVisible());
    // The slider ends at 62 + 218 = 280, which leaves 20 pixels to the right edge of the 300 pixel
    // window.
    EXPECT_EQ(e.trimSlider.getBounds(), juce::Rectangle<int>(62, 254, 218, 22));

    e.minBtn.onClick(); // "Minimize to timer" toggles back
    EXPECT_FALSE(e.minimized);
    EXPECT_EQ(e.getWidth(), 500);
    EXPECT_EQ(e.getHeight(), 640);
    EXPECT_EQ(e.currentTab, taz::kTabFocus);
    EXPECT_TRUE(e.focusTab.getToggleState());
    EXPECT_EQ(shownTabs(e), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    // Unfolded on FOCUS the trim slider is hidden, although its module is still switched on.
    EXPECT_FALSE(e.trimSlider.isVisible());
    EXPECT_FALSE((bool) w.state()[taz::pMin]);

    // The view is stored: a window opened on this session starts full size.
    OpenEditor again(taztest::withProperties({ { "min", false } }));
    EXPECT_FALSE(again.e().minimized);
    EXPECT_EQ(again.e().getHeight(), 640);
}

// A fresh session has meter and trim on, so each id in a case switches one off. The meter accounts
// for 118 pixels and the trim for 40: 426 - 118 = 308, 426 - 40 = 386, and without both 426 - 158
// = 268.
TEST(TazzoloFrame, CompactHeightFollowsMeterAndTrim)
{
    struct Case
    {
        std::vector<int> toggles;
        int height;
        bool slider;
    };
    const Case cases[] {
        { {}, 426, true },
        { { kItemVU }, 308, true },
        { { kItemVU, kItemTrim }, 268, false },
        { { kItemTrim }, 386, false },
    };
    for (const auto& c : cases)
    {
        // Menu choices toggle, so each case needs a window of its own; a shared one would carry
        // the switches of the case before.
        OpenEditor w;
        for (int id : c.toggles)
            w.e().settingsMenuChosen(id);
        SCOPED_TRACE(c.height);
        EXPECT_EQ(w.e().getHeight(), c.height);
        EXPECT_EQ(w.e().getWidth(), 300);
        EXPECT_EQ(w.e().compactHeight(), c.height);
        EXPECT_EQ(w.e().trimSlider.isVisible(), c.slider);
        // Only the width can be dragged in the compact view.
        auto* limits = w.e().getConstrainer();
        // An assertion, because the limits are dereferenced right below.
        ASSERT_NE(limits, nullptr);
        EXPECT_EQ(limits->getMinimumHeight(), c.height);
        EXPECT_EQ(limits->getMaximumHeight(), c.height);
    }
}

// The tabs divide 484 pixels, the 500 of the window less 8 at each side. Whole-pixel shares leave
// a remainder that goes to the last tab: 484 / 6 is 80 with 4 over, hence five of 80 and one of
// 84, while two tabs get 242 each.
TEST(TazzoloFrame, VisibleTabsShareTheRow)
{
    struct Case
    {
        std::vector<int> off;
        std::vector<int> shown;
        std::vector<int> widths;
    };
    const Case cases[] {
        { {}, { 0, 1, 2, 3, 4, 5 }, { 80, 80, 80, 80, 80, 84 } },
        { { kItemBoard, kItemNotes, kItemTodo, kItemInspo }, { 0, 2 }, { 242, 242 } },
        { { kItemBoard, kItemTheory, kItemNotes, kItemTodo, kItemInspo }, { 0 }, { 484 } },
    };
    for (const auto& c : cases)
    {
        OpenEditor w;
        w.expand();
        for (int id : c.off)
            w.e().settingsMenuChosen(id);
        EXPECT_EQ(shownTabs(w.e()), c.shown);
        std::vector<int> widths;
        // Running left edge: each tab must begin exactly where the one before ended, so a gap or
        // an overlap fails even when the widths are right.
        int x = 8;
        for (const auto& [index, button] : w.e().visTabs())
        {
            EXPECT_EQ(button->getX(), x);
            EXPECT_EQ(button->getY(), 55);
            x += button->getWidth();
            widths.push_back(button->getWidth());
        }
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(TazzoloFrame, SwitchingTheShownPageOffReturnsToFocus)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    // triggerClick posts the click as a message instead of running the handler at once, so the
    // page changes only after the queue is pumped.
    e.theoryTab.triggerClick();
    vantor::test::pumpUntil([&] { return e.currentTab == taz::kTabTheory; }, 1000);
    ASSERT_EQ(e.currentTab, taz::kTabTheory);

    e.settingsMenuChosen(kItemNotes); // another page: THEORY stays
    EXPECT_EQ(e.currentTab, taz::kTabTheory);
    e.settingsMenuChosen(kItemTheory);
    EXPECT_EQ(e.currentTab, taz::kTabFocus);
    EXPECT_TRUE(e.focusTab.getToggleState());
    EXPECT_FALSE(e.theoryTab.isVisible());

    // The fallback to FOCUS has brought the tally buttons into view. Checking that first gives the
    // hidden state below a meaning: the one coffee switch removes both the coffee and the tea
    // button.
    EXPECT_TRUE(e.coffeeAddBtn.isVisible());
    e.settingsMenuChosen(kItemCoffee);
    EXPECT_FALSE(e.coffeeAddBtn.isVisible());
    EXPECT_FALSE(e.teaAddBtn.isVisible());
}

// The tree is changed after the window is open, so the ticks must come from the session as it is
// when a menu is built, not from a copy taken when the editor was made.
TEST(TazzoloFrame, MenusTickWhatIsOn)
{
    OpenEditor w;
    w.state().setProperty(taz::pFollow, true, nullptr);
    w.state().setProperty(taz::pEnTuner, false, nullptr);
    w.state().setProperty(taz::pTheme, 3, nullptr);

    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };
    const auto items = [](const juce::PopupMenu& m) {
        std::vector<Item> list;
        // The iterator starts before the first entry, so next() has to run before getItem().
        for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
        {
            const auto& i = it.getItem();
            // Separators and headings carry id 0 and cannot be chosen, so they are left out of the
            // comparison.
            if (i.itemID != 0)
                list.push_back({ i.itemID, i.text, i.isTicked });
        }
        return list;
    };
    const auto modules = items(w.e().buildSettingsMenu());
    const std::vector<std::tuple<int, const char*, bool>> expected {
        { 1, "Kanban board", true }, { 2, "Circle of fifths", true }, { 3, "Session notes", true },
        { 4, "To-do list", true },   { 5, "Inspo links", true },      { 6, "Coffee / tea log", true },
        { 8, "VU meter", true },     { 9, "Gain trim", true },        { 10, "Tuner", false },
        { 12, "Phase chime", true }, { 13, "Follow transport", true },
    };
    // The sizes must agree before the loop indexes both lists with one counter.
    ASSERT_EQ(modules.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(modules[i].id, std::get<0>(expected[i]));
        EXPECT_EQ(modules[i].text, std::get<1>(expected[i]));
        EXPECT_EQ(modules[i].ticked, std::get<2>(expected[i]));
    }

    const auto themes = items(w.e().buildThemeMenu());
    ASSERT_EQ(themes.size(), 6u);
    for (size_t i = 0; i < themes.size(); ++i)
    {
        EXPECT_EQ(themes[i].text, taz::kThemes[i].name);
        EXPECT_EQ(themes[i].ticked, i == 3);
    }
    // An out-of-range stored theme shows the wrapped colours and ticks nothing.
    w.state().setProperty(taz::pTheme, 9, nullptr);
    // 9 wraps to 3, the theme ticked a moment ago, so a tick placed by the wrapped index would
    // show up here. The tick goes by the stored number itself.
    for (const auto& t : items(w.e().buildThemeMenu()))
        EXPECT_FALSE(t.ticked);
}

// Runs past both ends of the six themes to pin the wrapping as well as the derived colours.
TEST(TazzoloFrame, ThemesDeriveBandRulesAndSecondaryText)
{
    for (int i = -7; i < 13; ++i)
    {
        const auto p = taz::paletteFor(i);
        // The remainder of a negative number is negative in C++, so 6 is added before the second
        // remainder: -7 gives -1, then 5, the last theme, and 12 gives 0.
        const auto& row = taz::kThemes[(size_t) (((i % 6) + 6) % 6)];
        SCOPED_TRACE(row.name);
        const juce::Colour kraft(row.kraft);
        ASSERT_EQ(p.kraft, kraft);
        EXPECT_EQ(p.ink, juce::Colour(row.ink));
        // Midnight is the one theme whose band and rules are lighter than its background; in the
        // others they are darker.
        const bool dark = juce::String(row.name) == "Midnight";
        EXPECT_EQ(p.kraft2, dark ? kraft.brighter(0.05f) : kraft.darker(0.06f));
        EXPECT_EQ(p.line, dark ? kraft.brighter(0.18f) : kraft.darker(0.16f));
        EXPECT_EQ(dark, p.kraft2.getPerceivedBrightness() > kraft.getPerceivedBrightness());
        // Secondary text is the ink moved 42 percent of the way towards the background.
        EXPECT_EQ(p.sub, juce::Colour(row.ink).interpolatedWith(kraft, 0.42f));
        EXPECT_EQ(p.columns[0], juce::Colour(row.stamp));
        // The first column colour comes from the theme's row, while the sixth is the same in each
        // theme.
        EXPECT_EQ(p.columns[5], juce::Colour(0xFFB58A2E));
    }
}

TEST(TazzoloFrame, ChoosingAThemeStoresItAndRepaintsEverything)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    // An Image is a shared handle to its pixels, so a real copy is needed to keep the old texture
    // for the comparison after the theme changes.
    const auto kraftTexture = e.texture.createCopy();
    // Menu ids count from 1 and stored themes from 0, so item 6 is stored as 5.
    e.themeMenuChosen(6); // Midnight
    EXPECT_EQ((int) w.state()[taz::pTheme], 5);
    EXPECT_EQ(e.palette.kraft, juce::Colour(0xFF23262B));
    EXPECT_EQ(e.todoInput.findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xFF2F343B));
    EXPECT_EQ(e.focusTab.findColour(juce::TextButton::textColourOnId), juce::Colour(0xFFEAE7E1));
    EXPECT_LT(e.texture.getPixelAt(250, 320).getPerceivedBrightness(), 0.3f);
    EXPECT_GT(kraftTexture.getPixelAt(250, 320).getPerceivedBrightness(), 0.6f);
    e.themeMenuChosen(1);
}

TEST(TazzoloFrame, TwoWindowsOfTwoInstancesKeepTheirOwnThemes)
{
    // As in a DAW: two instances in one program, each with its window open, in its own theme.
    OpenEditor kraft(taztest::withProperties({ { "min", false }, { "theme", 0 } }));
    OpenEditor midnight(taztest::withProperties({ { "min", false }, { "theme", 5 } }));
    // Probes single pixels of the drawn window against the palette. The distance is the largest
    // channel difference, so up to 3 steps per channel are tolerated.
    const auto expect = [](OpenEditor& w, int theme) {
        const auto p = taz::paletteFor(theme);
        const auto img = w.shot();
        SCOPED_TRACE(taz::kThemes[(size_t) theme].name);
        EXPECT_LT(taztest::colourDistance(img.getPixelAt(300, 3), p.kraft2), 4);   // header band
        EXPECT_LT(taztest::colourDistance(img.getPixelAt(20, 66), p.cream), 4);    // the current tab's pill
        EXPECT_LT(taztest::colourDistance(img.getPixelAt(250, 312), p.cream), 4);  // the timer's face, under its digits
    };
    expect(kraft, 0);
    expect(midnight, 5);

    // A theme chosen in one window leaves the other as it was.
    midnight.e().themeMenuChosen(4); // Slate
    expect(kraft, 0);
    expect(midnight, 3);
    kraft.e().themeMenuChosen(2); // Linen
    expect(midnight, 3);
    expect(kraft, 1);
}

TEST(TazzoloFrame, ASessionResetAwayIsOfferedBack)
{
    // What the standalone program's "Reset to default state" leaves: a fresh session, and
    // the one before it kept by the processor.
    TazzoloProcessor before;
    before.stopTimer();
    before.addCoffee(3);
    before.state.setProperty(taz::pNotes, "a day of notes", nullptr);
    // A ValueTree is a reference to shared data; the deep copy makes the kept session independent
    // of the processor it came from.
    const auto kept = before.state.createCopy();

    // The kept session is set before the editor is made, so the offer must be there as soon as the
    // window opens.
    OpenEditor w([&kept](TazzoloProcessor& p) { p.sessionBeforeReset = kept; });
    auto& e = w.e();
    ASSERT_TRUE(e.undoBar.isOffering());
    EXPECT_EQ(e.getHeight(), 426 + UndoBar::kHeight); // the strip grows to hold the offer
    // Offering alone changes nothing: the fresh session stays in place until the button is
    // pressed.
    EXPECT_EQ((int) w.state()[taz::pCoffee], 0);
    e.undoBar.undoBtn.onClick();
    w.deliverChanges();
    EXPECT_EQ((int) w.state()[taz::pCoffee], 3);
    EXPECT_EQ(w.state()[taz::pNotes].toString(), "a day of notes");
    EXPECT_EQ(e.notesEditor.getNotes(), "a day of notes");
    EXPECT_FALSE(e.undoBar.isOffering());
    EXPECT_EQ(e.getHeight(), 426);
    // Taking the offer uses it up, so it cannot be made a second time.
    EXPECT_FALSE(w.processor->sessionBeforeReset.isValid());

    // A state the host loads takes the offer away: that session is not a reset one.
    OpenEditor loaded([&kept](TazzoloProcessor& p) {
        p.sessionBeforeReset = kept;
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        // The blob is this processor's own state, so the session content stays the same; loading
        // it is what withdraws the offer.
        p.setStateInformation(blob.getData(), (int) blob.getSize());
    });
    EXPECT_FALSE(loaded.e().undoBar.isOffering());
}

TEST(TazzoloFrame, TheFoldButtonSaysWhatItDoes)
{
    OpenEditor w;
    EXPECT_EQ(w.e().minBtn.getTooltip(), "Expand to the full window");
    w.expand();
    EXPECT_EQ(w.e().minBtn.getTooltip(), "Minimize to timer");
}

// The button is updated from the processor's change message, which arrives asynchronously, so
// messages are delivered after each press before the button is read.
TEST(TazzoloFrame, StartButtonFollowsTheTimer)
{
    OpenEditor w;
    auto& e = w.e();
    EXPECT_EQ(e.startBtn.getButtonText(), "START");
    e.startBtn.onClick();
    w.deliverChanges();
    EXPECT_EQ(e.startBtn.getButtonText(), "PAUSE");
    // The expected fill goes through the same readableFill call as the button, so this checks
    // which palette colour is used, not the shade that results.
    EXPECT_EQ(e.startBtn.findColour(juce::TextButton::buttonColourId), taz::readableFill(e.palette.brew, e.palette));
    EXPECT_EQ((int) w.state()[taz::pMode], taz::kModeFocus);
    e.startBtn.onClick();
    w.deliverChanges();
    EXPECT_EQ(e.startBtn.getButtonText(), "START");
    EXPECT_EQ(e.startBtn.findColour(juce::TextButton::buttonColourId), taz::readableFill(e.palette.sage, e.palette));
}

// Lengths are stored in seconds: one press down leaves 20 minutes, kept as 1200, and one press up
// gives a break of 6 minutes, kept as 360. The tree is read directly, so no change message has to
// be delivered.
TEST(TazzoloFrame, LengthAndTallyButtonsDriveTheSession)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.workDownBtn.onClick();
    e.breakUpBtn.onClick();
    e.coffeeAddBtn.onClick();
    e.teaAddBtn.onClick();
    e.teaAddBtn.onClick();
    EXPECT_EQ((int) w.state()[taz::pWorkLen], 20 * 60);
    EXPECT_EQ((int) w.state()[taz::pBreakLen], 6 * 60);
    EXPECT_EQ((int) w.state()[taz::pCoffee], 1);
    EXPECT_EQ((int) w.state()[taz::pTea], 2);
}

TEST(TazzoloFrame, BannerLasts84TicksAndConfettiFallsOut)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    // Sets the event directly instead of running a focus period to its end. The editor takes it on
    // its next tick and puts kNoEvent back, so one transition starts one banner.
    w.processor->phaseEvent = taz::kFocusEnded;
    w.ticks(1);
    EXPECT_EQ(w.processor->phaseEvent, taz::kNoEvent);
    EXPECT_EQ(e.flashKind, taz::kFocusEnded);
    EXPECT_EQ(e.flakes.size(), 90u);
    for (const auto& f : e.flakes)
    {
        // Spawned across the width with a drift of at most 2 px, then one tick of motion.
        EXPECT_GE(f.x, -2.0f);
        EXPECT_LT(f.x, 502.0f);
        EXPECT_LE(f.y, -10.0f + 6.0f + 0.32f); // started above the window, then one tick of fall
    }

    int shown = 1; // the tick that took the event already counts
    // The limit of 200 ends the loop with a failed count, rather than hanging, if the banner never
    // runs out.
    while (e.flashTime > 0.0f && shown < 200)
    {
        w.ticks(1);
        ++shown;
    }
    EXPECT_EQ(shown, 84);

    // Flakes leave only once they are more than 30 pixels below the bottom edge.
    const float floor = (float) e.getHeight() + 30.0f;
    int guard = 0;
    while (! e.flakes.empty() && ++guard < 400)
    {
        w.ticks(1);
        for (const auto& f : e.flakes)
            ASSERT_LE(f.y, floor);
    }
    EXPECT_TRUE(e.flakes.empty());

    // At the edge itself: a flake brought to rest just above the line stays, one just below goes.
    const TazzoloEditor::Flake still { 10, floor - 1.0f, 0, -0.32f, 0, 0, 6, 4, 0xff000000 };
    const TazzoloEditor::Flake gone { 10, floor + 1.0f, 0, -0.32f, 0, 0, 6, 4, 0xff000000 };
    e.flakes = { still, gone };
    w.ticks(1);
    ASSERT_EQ(e.flakes.size(), 1u);
    EXPECT_FLOAT_EQ(e.flakes[0].y, floor - 1.0f);
}

// tunerTicks is a running count, so each check compares totals: it stays at 0 in the compact view
// and on FOCUS, gains 4 on THEORY, and must still be 4 once the module is off although that page
// is still open.
TEST(TazzoloFrame, TunerRunsOnlyWhereItIsShown)
{
    OpenEditor w;
    auto& e = w.e();
    w.ticks(4); // compact
    EXPECT_EQ(e.tunerTicks, 0);
    w.expand();
    w.ticks(4); // FOCUS
    EXPECT_EQ(e.tunerTicks, 0);
    e.setTab(taz::kTabTheory);
    w.ticks(4);
    EXPECT_EQ(e.tunerTicks, 4);
    e.settingsMenuChosen(10); // tuner off
    w.ticks(4);
    EXPECT_EQ(e.tunerTicks, 4);
}
