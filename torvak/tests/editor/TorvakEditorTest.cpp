// Layout, scaling, knob wiring, the preset menu and the animation clock of Torvak's
// editor, exercised in a real window.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace torvaktest;
using A = TorvakEditorAccess;
using juce::Rectangle;

namespace
{
// Values are the normalised 0 to 1 ones, in the processor's own parameter order, so two of these
// vectors compare entry by entry, even between two processors. The comparisons below are exact,
// with no tolerance.
std::vector<float> parameterValues(TorvakProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back(param->getValue());
    return v;
}

// The board's top-left corner and scale as the window shows them.
juce::Point<float> boardOrigin(TorvakEditor& e) { return juce::Point<float>().transformedBy(A::board(e).getTransform()); }
} // namespace

// Pins the starting point that the click tests below rely on: FRONT view, full height, scale 1.
TEST(TorvakEditorLayout, FreshEditorOpensInFrontViewAt420x426)
{
    OpenEditor o;
    auto& e = *o.editor;
    EXPECT_EQ(e.getWidth(), 420);
    EXPECT_EQ(e.getHeight(), 426);
    EXPECT_EQ(A::view(e), 0);
    EXPECT_FALSE(A::compact(e));
    EXPECT_FLOAT_EQ(A::scale(e), 1.0f);
    EXPECT_EQ(A::visibleKnobs(e), juce::StringArray({ "DIRT", "BLEND", "MIX" }));
    EXPECT_EQ(A::viewButton(e).getButtonText(), "CONSOLE");
    EXPECT_EQ(A::compactButton(e).getButtonText(), "-");
    EXPECT_EQ(A::presetsButton(e).getButtonText(), "PRESETS");
    EXPECT_TRUE(e.isTimerRunning());
    // 33 ms is about 30 ticks a second, the unit in which the animation tests below count.
    EXPECT_EQ(e.getTimerInterval(), 33);
    EXPECT_TRUE(e.isResizable());
}

// One view and mode with the geometry expected of it, in board pixels at scale 1. knobBounds may
// name just some of the visible knobs; their number is checked separately.
struct ModeCase
{
    bool console, compact;
    int width, height;
    std::vector<std::pair<const char*, Rectangle<int>>> knobBounds;
    Rectangle<int> compactButton, presetsButton;
};

TEST(TorvakEditorLayout, ButtonsSwitchViewsAndModesToTheirGeometry)
{
    // Going compact takes 180 pixels off FRONT (426 to 246) and 40 off CONSOLE (532 to 492), and
    // the knobs listed for both modes move up by the same amount: DIRT from y 301 to 121, COMP
    // from 155 to 115. The top bar stays put, with the compact button centred (196 + 14 = 210,
    // half of 420) and PRESETS ending 12 pixels from the right edge.
    const std::vector<ModeCase> cases {
        { false, false, 420, 426, { { "DIRT", { 39, 301, 82, 82 } }, { "BLEND", { 169, 301, 82, 82 } }, { "MIX", { 299, 301, 82, 82 } } },
          { 196, 12, 28, 22 }, { 324, 12, 84, 22 } },
        { false, true, 420, 246, { { "DIRT", { 39, 121, 82, 82 } }, { "BLEND", { 169, 121, 82, 82 } }, { "MIX", { 299, 121, 82, 82 } } },
          { 196, 12, 28, 22 }, { 324, 12, 84, 22 } },
        { true, false, 600, 532,
          { { "COMP", { 271, 155, 58, 58 } }, { "DRIVE", { 51, 237, 54, 54 } }, { "SUB", { 51, 301, 54, 54 } },
            { "GROWL", { 51, 365, 54, 54 } }, { "FUZZ", { 495, 237, 54, 54 } }, { "OCTAVE", { 495, 301, 54, 54 } },
            { "BITE", { 495, 365, 54, 54 } }, { "BLEND", { 273, 269, 54, 54 } }, { "MIX", { 273, 333, 54, 54 } },
            { "OUTPUT", { 273, 397, 54, 54 } } },
          { 286, 12, 28, 22 }, { 504, 12, 84, 22 } },
        { true, true, 600, 492,
          { { "COMP", { 271, 115, 58, 58 } }, { "DRIVE", { 51, 197, 54, 54 } }, { "BITE", { 495, 325, 54, 54 } },
            { "OUTPUT", { 273, 357, 54, 54 } } },
          { 286, 12, 28, 22 }, { 504, 12, 84, 22 } },
    };

    for (const auto& mode : cases)
    {
        SCOPED_TRACE(juce::String(mode.console ? "CONSOLE" : "FRONT") + (mode.compact ? " compact" : ""));
        // A new editor for each case, because the buttons toggle: a click means the expected
        // change only when it starts from FRONT at full height.
        OpenEditor o;
        auto& e = *o.editor;
        if (mode.console)
            o.click(A::viewButton(e));
        if (mode.compact)
            o.click(A::compactButton(e));

        EXPECT_EQ(e.getWidth(), mode.width);
        EXPECT_EQ(e.getHeight(), mode.height);
        EXPECT_EQ(A::board(e).getBounds(), Rectangle<int>(0, 0, mode.width, mode.height));
        EXPECT_EQ(A::viewButton(e).getButtonText(), mode.console ? "FRONT" : "CONSOLE");
        EXPECT_EQ(A::compactButton(e).getButtonText(), mode.compact ? "+" : "-");
        // CONSOLE shows 10 knobs and FRONT 3. BLEND and MIX are in both and DIRT is in FRONT
        // alone, which makes the 11 of allKnobs().
        EXPECT_EQ(A::visibleKnobs(e).size(), mode.console ? 10 : 3);
        EXPECT_EQ(A::knob(e, "DIRT")->isVisible(), ! mode.console);
        for (const auto& [label, bounds] : mode.knobBounds)
        {
            EXPECT_TRUE(A::knob(e, label)->isVisible()) << label;
            EXPECT_EQ(A::knob(e, label)->getBounds(), bounds) << label;
        }
        EXPECT_EQ(A::viewButton(e).getBounds(), Rectangle<int>(12, 12, 84, 22));
        EXPECT_EQ(A::compactButton(e).getBounds(), mode.compactButton);
        EXPECT_EQ(A::presetsButton(e).getBounds(), mode.presetsButton);
        // At scale 1 both cached images match the board, so an image left over from the view or
        // mode before the click shows up here as a wrong size.
        EXPECT_EQ(A::background(e).getBounds(), Rectangle<int>(0, 0, mode.width, mode.height));
        EXPECT_EQ(A::overlay(e).getBounds(), Rectangle<int>(0, 0, mode.width, mode.height));

        // And back again: the other button restores the first view.
        if (mode.console)
        {
            o.click(A::viewButton(e));
            EXPECT_EQ(A::visibleKnobs(e), juce::StringArray({ "DIRT", "BLEND", "MIX" }));
            // Just the width is checked on the way back: the compact mode outlives the view
            // change, so the height may be 426 or 246.
            EXPECT_EQ(e.getWidth(), 420);
            EXPECT_EQ(A::viewButton(e).getButtonText(), "CONSOLE");
        }
    }
}

// The scale belongs to the window, not to a view: a switch resizes the window to the new board
// times the current scale, so a player's enlarged window stays enlarged.
TEST(TorvakEditorLayout, ViewAndModeChangesKeepTheScale)
{
    OpenEditor o;
    auto& e = *o.editor;
    // 630 / 420 and 639 / 426 are both 1.5, so the board fills the window without margins. The
    // sizes below follow from it: CONSOLE 600 x 532 becomes 900 x 798, compact 492 becomes 738,
    // and compact FRONT 246 becomes 369.
    e.setSize(630, 639);
    EXPECT_FLOAT_EQ(A::scale(e), 1.5f);

    o.click(A::viewButton(e));
    EXPECT_EQ(e.getWidth(), 900);
    EXPECT_EQ(e.getHeight(), 798);
    EXPECT_FLOAT_EQ(A::scale(e), 1.5f);

    o.click(A::compactButton(e));
    EXPECT_EQ(e.getWidth(), 900);
    EXPECT_EQ(e.getHeight(), 738);

    o.click(A::viewButton(e));
    EXPECT_EQ(e.getWidth(), 630);
    EXPECT_EQ(e.getHeight(), 369);
    EXPECT_FLOAT_EQ(A::scale(e), 1.5f);
    // The board itself stays in base pixels; only its transform grows.
    EXPECT_EQ(A::board(e).getBounds(), Rectangle<int>(0, 0, 420, 246));
}

// The scale is the smaller of width / 420 and height / 426, held between 0.6 and 2; what is left
// over is split evenly between opposite sides.
TEST(TorvakEditorLayout, WindowSizeGivesAClampedScaleWithTheBoardCentred)
{
    struct Case
    {
        int width, height;
        float scale, left, top;
    };
    // For 1000 x 1000 the ratios exceed 2, so the board is 840 x 852 and its corner lies at (80,
    // 74). Offsets are whole pixels: 210 x 213 would give a top of -21.3 and expects -21, and 630
    // x 1000 would give 180.5 and expects 180. In the last case the height decides, as 427 / 426
    // is just under 421 / 420.
    const Case cases[] {
        { 420, 426, 1.0f, 0, 0 },
        { 210, 213, 0.6f, -21, -21 },   // clamped: the board overflows equally on both sides
        { 1000, 1000, 2.0f, 80, 74 },   // clamped at 2: black margins all round
        { 630, 1000, 1.5f, 0, 180 },    // narrow window: margins above and below
        { 1000, 639, 1.5f, 185, 0 },    // wide window: margins left and right
        { 421, 427, 427.0f / 426.0f, 0, 0 },
    };
    OpenEditor o;
    auto& e = *o.editor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        e.setSize(c.width, c.height);
        EXPECT_FLOAT_EQ(A::scale(e), c.scale);
        EXPECT_EQ(A::board(e).getBounds(), Rectangle<int>(0, 0, 420, 426));
        const auto origin = boardOrigin(e);
        EXPECT_FLOAT_EQ(origin.x, c.left);
        EXPECT_FLOAT_EQ(origin.y, c.top);
        // Mapping the far corner as well proves that the transform scales the board and does not
        // merely shift it: for 1000 x 1000 it lands at x = 80 + 840 = 920.
        const auto corner = juce::Point<float>(420, 426).transformedBy(A::board(e).getTransform());
        EXPECT_NEAR(corner.x, c.left + 420 * c.scale, 1e-3);
    }
}

// Runs without a window and never pumps messages, so both directions between knob and parameter
// have to take effect within the call that makes the change.
TEST(TorvakEditorControls, EachKnobMovesItsOwnParameterBothWays)
{
    const std::pair<const char*, const char*> cases[] {
        { "DIRT", "dirt" },     { "BLEND", "blend" }, { "MIX", "mix" },       { "DRIVE", "bassdrv" },
        { "SUB", "sub" },       { "GROWL", "bassgrowl" }, { "COMP", "bcomp" }, { "OUTPUT", "out" },
        { "FUZZ", "gtrfuzz" },  { "OCTAVE", "gtroct" }, { "BITE", "bite" },
    };
    OpenEditor o(false);
    auto& e = *o.editor;
    for (const auto& [label, id] : cases)
    {
        SCOPED_TRACE(label);
        auto* knob = A::knob(e, label);
        auto* param = o.processor->apvts.getParameter(id);
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(param, nullptr);

        // The knob works in the parameter's plain units, so the normalised position goes through
        // that parameter's own range first. The synchronous notification lets the next line read
        // the result at once.
        const float plain = param->convertFrom0to1(0.23f);
        knob->setValue(plain, juce::sendNotificationSync);
        EXPECT_NEAR(o.processor->apvts.getRawParameterValue(id)->load(), plain, 1e-4);

        // A different position from the 0.23 above, so the knob cannot pass by still showing the
        // value it was given there.
        param->setValueNotifyingHost(0.81f);
        EXPECT_NEAR(knob->getValue(), param->convertFrom0to1(0.81f), 1e-3);

        EXPECT_EQ(knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ(knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        // JUCE measures these angles clockwise from twelve o'clock. From 1.2 pi to 2.8 pi is a
        // sweep of 288 degrees whose middle, 2 pi, points straight up, leaving the gap centred at
        // the bottom.
        EXPECT_FLOAT_EQ(knob->getRotaryParameters().startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ(knob->getRotaryParameters().endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    }
}

TEST(TorvakEditorPresets, MenuItemsApplyTheirPresetAndDismissingChangesNothing)
{
    OpenEditor o;
    auto& e = *o.editor;
    // Moves a parameter that none of the knobs in the table above controls. Dismissing the menu
    // must leave it at this value, while applying the preset must bring it back to 0, as the last
    // check shows.
    o.processor->apvts.getParameter("pump")->setValueNotifyingHost(0.8f);
    const auto before = parameterValues(*o.processor);

    // A menu closes at once while the window lacks the focus, which a loaded machine now and
    // then takes from it between two tests' windows: the window is focused again and the menu
    // opened anew, up to three times. What the menu does is still the test's to check.
    auto openMenu = [&] {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            o.window->grabKeyboardFocus();
            pumpUntil([&] { return o.window->getPeer()->isFocused(); }, 1000);
            o.click(A::presetsButton(e));
            // The open menu is JUCE's current modal component, which is how the test finds it
            // without any access to the editor's menu code.
            if (pumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 1500))
                return true;
        }
        return false;
    };
    // Keys go through the menu's own peer, as the windowing system would send them. A failed
    // ASSERT in here leaves just the lambda, not the test, so the steps after a failed press still
    // run.
    auto press = [](int keyCode) {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getPeer(), nullptr);
        menu->getPeer()->handleKeyPress(juce::KeyPress(keyCode));
        pumpMessages(10);
    };
    auto menuClosed = [] { return juce::Component::getCurrentlyModalComponent() == nullptr; };

    ASSERT_TRUE(openMenu());
    press(juce::KeyPress::escapeKey);
    ASSERT_TRUE(pumpUntil(menuClosed));
    // JUCE delivers a menu's result through the message queue, possibly after the menu has gone.
    // Comparing without this pause could miss a change that was still on its way.
    pumpMessages(50);
    EXPECT_EQ(parameterValues(*o.processor), before);

    ASSERT_TRUE(openMenu());
    // With nothing highlighted at first, three presses of Down reach the third item, which is
    // preset index 2.
    for (int i = 0; i < 3; ++i)
        press(juce::KeyPress::downKey);
    press(juce::KeyPress::returnKey);
    ASSERT_TRUE(pumpUntil(menuClosed));
    pumpMessages(50);

    // A fresh processor given the same preset directly. Equality over the whole parameter list
    // also catches a value left over from before the menu was used, such as the pump set above.
    TorvakProcessor reference;
    reference.applyPreset(2);
    EXPECT_EQ(parameterValues(*o.processor), parameterValues(reference));
    EXPECT_FLOAT_EQ(o.processor->apvts.getRawParameterValue("bassgrowl")->load(), 90.0f);
    EXPECT_FLOAT_EQ(o.processor->apvts.getRawParameterValue("pump")->load(), 0.0f);
}

// The menu's result arrives asynchronously and can outlive the editor that opened it, so its
// callback must cope with the editor being gone.
TEST(TorvakEditorPresets, ClosingTheWindowWithTheMenuOpenIsHarmless)
{
    OpenEditor o;
    const auto before = parameterValues(*o.processor);
    o.click(A::presetsButton(*o.editor));
    ASSERT_TRUE(pumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    o.closeWindow();
    // Gives the dismissal and any pending menu callback time to run after the editor has been
    // destroyed; without it the test would end before the case it is about.
    pumpMessages(200);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(parameterValues(*o.processor), before);
}

// A burst is armed on one tick and plays from the next. flickerStep is -1 while idle and 0 once
// armed, and the next countdown, 160 to 559 ticks, is already drawn at that moment.
TEST(TorvakEditorAnimation, FirstFlickerBurstArmsOnTick120AndFollowsThePattern)
{
    OpenEditor o(false);
    auto& e = *o.editor;
    e.stopTimer(); // the test drives the ticks itself

    for (int tick = 1; tick < 120; ++tick)
    {
        e.timerCallback();
        ASSERT_EQ(A::flickerStep(e), -1) << tick;
        ASSERT_GE(A::flicker(e), 0.96f);
    }
    e.timerCallback(); // tick 120
    ASSERT_EQ(A::flickerStep(e), 0);
    const int length = A::flickerLength(e);
    EXPECT_TRUE(length == 2 || length == 3) << length;
    EXPECT_GE(A::flickerCountdown(e), 160);
    EXPECT_LE(A::flickerCountdown(e), 559);

    const float pattern[] { 0.87f, 1.0f, 0.91f, 1.0f };
    // A burst takes length + 1 ticks: length 2 plays 0.87, 1.0, 0.91 on ticks 121 to 123, and
    // length 3 adds a final 1.0 on tick 124. The step is then back at -1.
    for (int k = 0; k <= length; ++k)
    {
        e.timerCallback();
        EXPECT_FLOAT_EQ(A::flicker(e), pattern[k]) << "tick " << 121 + k;
    }
    EXPECT_EQ(A::flickerStep(e), -1);

    // Later bursts: only lengths 2 and 3, the countdown paused while one runs.
    std::set<int> lengths;
    int bursts = 0;
    // Even with the longest wait each time, 559 ticks plus a burst of 4, there is room for about
    // 71 bursts, so the bound of 60 does not depend on the numbers drawn.
    for (int tick = 0; tick < 40000; ++tick)
    {
        // Read before the tick, so that a burst is counted once, on the tick that takes the step
        // from -1 to 0.
        const bool wasIdle = A::flickerStep(e) < 0;
        e.timerCallback();
        EXPECT_GE(A::lampPhase(e), 0.0f);
        EXPECT_LT(A::lampPhase(e), 1.0f);
        if (wasIdle && A::flickerStep(e) == 0)
        {
            ++bursts;
            lengths.insert(A::flickerLength(e));
        }
    }
    EXPECT_GT(bursts, 60);
    EXPECT_EQ(lengths, (std::set<int> { 2, 3 }));
}

TEST(TorvakEditorAnimation, BreathAndLampPhaseRunAtTheirPeriods)
{
    OpenEditor o(false);
    auto& e = *o.editor;
    e.stopTimer();
    // Starting at the opposite ends makes the first tick replace both. The checks after the loop
    // then show that the breath swings over nearly the whole range from 0 to 1.
    float lowest = 1, highest = 0;
    for (int tick = 1; tick <= 185; ++tick)
    {
        e.timerCallback();
        lowest = std::min(lowest, A::breath(e));
        highest = std::max(highest, A::breath(e));
        if (tick == 25)
        {
            EXPECT_NEAR(A::lampPhase(e), 0.5f, 1e-4);
        }
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    // 185 ticks: one full breath back near the start; 50 ticks: the lamp pulse wraps.
    EXPECT_NEAR(A::breath(e), 0.5f, 0.02f);
    // 185 ticks are 3.7 lamp periods of 50, and the phase keeps the fraction, 0.7. At tick 25 it
    // was half a period in, hence 0.5.
    EXPECT_NEAR(A::lampPhase(e), 0.7f, 1e-3);
}

namespace
{
// The iterator does not descend into sub-menus by default, so this sees ticks on the menu's top
// level.
juce::StringArray tickedItems(const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add(it.getItem().text);
    return ticked;
}
} // namespace

TEST(TorvakEditorPresets, TopBarNamesThePresetAndMarksItChanged)
{
    OpenEditor o(false);
    auto& e = *o.editor;
    // No messages are pumped here, so the editor's timer does not fire; each reading of the name
    // refreshes it by hand first.
    auto name = [&] {
        e.refreshStatus();
        return A::presetName(e).getText();
    };
    EXPECT_EQ(name(), "Default");
    EXPECT_TRUE(tickedItems(e.presetMenu()).isEmpty());

    o.processor->applyPreset(2);
    EXPECT_EQ(name(), "SVT Growl");
    EXPECT_EQ(tickedItems(e.presetMenu()), juce::StringArray("SVT Growl"));

    // A control moved off the preset: still named, marked changed, still ticked; moving it
    // back takes the mark away.
    auto* dirt = A::knob(e, "DIRT");
    dirt->setValue(61.0, juce::sendNotificationSync);
    EXPECT_EQ(name(), "SVT Growl *");
    EXPECT_EQ(tickedItems(e.presetMenu()), juce::StringArray("SVT Growl"));
    dirt->setValue(60.0, juce::sendNotificationSync);
    EXPECT_EQ(name(), "SVT Growl");
    // Left one step off the preset on purpose, so that the state saved next holds a changed sound
    // and the reopened editor has to recognise it as such.
    dirt->setValue(61.0, juce::sendNotificationSync);

    // The state holds only values; a new window on it, or a reloaded session, finds the
    // preset again from them.
    juce::MemoryBlock state;
    o.processor->getStateInformation(state);
    TorvakProcessor reloaded;
    reloaded.setStateInformation(state.getData(), (int) state.getSize());
    TorvakEditor reopened(reloaded);
    reopened.refreshStatus();
    EXPECT_EQ(A::presetName(reopened).getText(), "SVT Growl *");

    // Once many controls have moved the name stays with the preset it came from, but a
    // window opened on such a sound calls it custom.
    for (const char* label : { "BLEND", "MIX", "GROWL", "SUB" })
        A::knob(e, label)->setValue(3.0, juce::sendNotificationSync);
    // Five controls are now off the preset, counting DIRT. This editor remembers where the sound
    // came from, but a new one has just the values to go by: one moved control was still matched
    // above, five are not.
    EXPECT_EQ(name(), "SVT Growl *");
    TorvakEditor another(*o.processor);
    another.refreshStatus();
    EXPECT_EQ(A::presetName(another).getText(), "Custom");
    EXPECT_TRUE(tickedItems(another.presetMenu()).isEmpty());

    // The timer keeps it current.
    o.processor->applyPreset(8);
    // Six ticks, about 200 ms, without a call to refreshStatus: the timer callback has to pick up
    // the new preset by itself within that time.
    for (int tick = 0; tick < 6; ++tick)
        e.timerCallback();
    EXPECT_EQ(A::presetName(e).getText(), "Fizz Riot");
}

TEST(TorvakEditorLayout, WindowStopsAtTheSmallestAndLargestScaleWithTheTopBarInSight)
{
    OpenEditor o;
    auto& e = *o.editor;
    struct Case
    {
        int view;
        bool compact;
        int width, height; // the board
    } cases[] { { 0, false, 420, 426 }, { 1, false, 600, 532 }, { TorvakEditor::kPedals, false, 824, 536 },
                { 0, true, 420, 246 },  { 1, true, 600, 492 },  { TorvakEditor::kPedals, true, 824, 496 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.view) + (c.compact ? " compact" : ""));
        e.setView(c.view);
        e.setCompact(c.compact);
        // The limits have to follow each change of view or mode; those of the previous board would
        // let the window shrink or grow past this one's scale range.
        auto* limits = e.getConstrainer();
        ASSERT_NE(limits, nullptr);
        EXPECT_EQ(limits->getMinimumWidth(), juce::roundToInt(c.width * 0.6f));
        EXPECT_EQ(limits->getMinimumHeight(), juce::roundToInt(c.height * 0.6f));
        EXPECT_EQ(limits->getMaximumWidth(), c.width * 2);
        EXPECT_EQ(limits->getMaximumHeight(), c.height * 2);

        // What a host or the standalone window asks for when the user drags it small.
        e.setBoundsConstrained({ 0, 0, 210, 213 });
        EXPECT_EQ(e.getWidth(), juce::roundToInt(c.width * 0.6f));
        // Minimum sizes are whole pixels, so the ratio can fall just short: 824 * 0.6 = 494.4
        // gives 494, and 494 / 824 is 0.5995. The clamp on the scale brings it back to exactly
        // 0.6.
        EXPECT_FLOAT_EQ(A::scale(e), 0.6f);
        // The buttons sit on the scaled board, so their bounds are mapped into the editor's
        // coordinates before being compared with its area.
        for (auto* b : { &A::viewButton(e), &A::pedalsButton(e), &A::compactButton(e), &A::presetsButton(e) })
            EXPECT_TRUE(e.getLocalBounds().contains(e.getLocalArea(b, b->getLocalBounds()))) << b->getButtonText();

        e.setBoundsConstrained({ 0, 0, 5000, 5000 });
        EXPECT_EQ(e.getWidth(), c.width * 2);
        EXPECT_FLOAT_EQ(A::scale(e), 2.0f);
        // Back to scale 1 before the next case, since a view change would otherwise carry the
        // scale of 2 along.
        e.setSize(c.width, c.height);
    }
    EXPECT_TRUE(e.isResizable());
}
