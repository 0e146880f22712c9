/*
 * Drives the chat window as a user would, through menu ids, clicks and sent text, and checks the
 * outcome in three places: the notes property of the processor's state, the text shown in the log,
 * and the parameter values. Stored lines carry a "U|" or "S|" prefix, which the log turns into a
 * speaker's label. A change made on the processor's side reaches the controls on the editor's
 * timer, so tests call A::tick before looking. Bot lines normally come late and at random; tests
 * that depend on them hold the tasks in HeldTasks and script the draws, then release the lines one
 * by one.
 */
#include "EditorHarness.h"

#include "VantorBrand.h"
#include "editor/ChatBot.h"
#include "editor/Conversation.h"
#include "editor/HalcyraPalette.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using halcyratest::HeldTasks;
using halcyratest::OpenEditor;
using halcyratest::ScriptedRandom;
using A = HalcyraEditorAccess;

namespace
{
// The prefix belongs to the stored form only; the log shows the bot's name in its place.
const juce::String kGreeting = "S|hiiii welcome 2 the halcyra <3\nS|drop a sound on me n we'll make it dreamy k?";

// The stored conversation, line by line.
juce::StringArray storedLines(const OpenEditor& w) { return juce::StringArray::fromLines(w.notes()); }

// Writes the properties straight into the state before an editor exists, as a restored session
// would have them. An argument left void sets no property at all, which differs from storing an
// empty value: processorWith({}, 9) has a scheme but no notes, so the window greets.
std::unique_ptr<HalcyraProcessor> processorWith(const juce::var& notes, const juce::var& scheme = {},
                                                const juce::var& snakeHi = {})
{
    auto p = std::make_unique<HalcyraProcessor>();
    if (! notes.isVoid())
        p->apvts.state.setProperty("notes", notes, nullptr);
    if (! scheme.isVoid())
        p->apvts.state.setProperty("scheme", scheme, nullptr);
    if (! snakeHi.isVoid())
        p->apvts.state.setProperty("snakeHi", snakeHi, nullptr);
    return p;
}

// An editor whose bot lines wait for the test and whose draws follow a script.
struct ChatFixture : ::testing::Test
{
    void SetUp() override
    {
        // The window opens before the scheduler is replaced, so the two greeting lines are already
        // stored and held.tasks starts empty. Tests count on both.
        w = std::make_unique<OpenEditor>();
        A::setScheduler(w->e(), held.scheduler());
        A::setRandom(w->e(), random.source());
    }
    HalcyraEditor& e() { return w->e(); }
    juce::String lastLine() { return storedLines(*w).strings.getLast(); }

    // The scheduler and the random source hold pointers to these two members. Members are
    // destroyed in reverse order, so declaring them before the window keeps them alive until the
    // editor is gone.
    HeldTasks held;
    ScriptedRandom random;
    std::unique_ptr<OpenEditor> w;
};
} // namespace

//==============================================================================
TEST(HalcyraEditorOpen, FirstLaunchGreetsWithTwoStoredLines)
{
    // Notes that were never set and notes of nothing but blank lines both count as no
    // conversation; in the second case the greeting replaces the blank text instead of following
    // it.
    for (const juce::var& notes : { juce::var(), juce::var("\n  \n\n") })
    {
        OpenEditor w(processorWith(notes));
        EXPECT_EQ(w.notes(), kGreeting);
        EXPECT_EQ(A::log(w.e()).getText(), "xXVantorxAudioXx: hiiii welcome 2 the halcyra <3\n"
                                           "xXVantorxAudioXx: drop a sound on me n we'll make it dreamy k?");
        EXPECT_FALSE(A::typing(w.e()));
        EXPECT_EQ(w.e().getWidth(), 452);
        EXPECT_EQ(w.e().getHeight(), 344);
    }
}

TEST(HalcyraEditorOpen, RestoresTheStoredConversationSchemeAndHighScore)
{
    // The blank line and the final line end are there on purpose: the log skips them and shows two
    // lines, yet the stored text must come back character for character.
    OpenEditor w(processorWith("U|hey\n\nS|sup  " + juce::String(vantor::kMakerWebsite) + "\n", 5, 17));
    EXPECT_EQ(A::log(w.e()).getNumLines(), 2);
    EXPECT_EQ(A::log(w.e()).getText(),
              "untitled session: hey\nxXVantorxAudioXx: sup  " + juce::String(vantor::kMakerWebsite));
    EXPECT_EQ(w.notes(), "U|hey\n\nS|sup  " + juce::String(vantor::kMakerWebsite) + "\n") << "reading stores nothing";
    EXPECT_EQ(A::scheme(w.e()), 5);
    EXPECT_EQ(A::snake(w.e()).highScore, 17);
}

TEST(HalcyraEditorOpen, UserLabelIsTheHandleAndFollowsTheTrackName)
{
    OpenEditor w;
    EXPECT_EQ(A::handle(w.e()), "untitled session");
    A::send(w.e(), "hi");
    EXPECT_THAT(A::log(w.e()).getText().toStdString(), ::testing::EndsWith("\nuntitled session: hi"));

    juce::AudioProcessor::TrackProperties props;
    props.name = "Bass Bus";
    // The new name relabels lines already in the log, which works because the label is added for
    // display and never stored with the line.
    w.processor->updateTrackProperties(props);
    A::tick(w.e());
    EXPECT_THAT(A::log(w.e()).getText().toStdString(), ::testing::EndsWith("\nBass Bus: hi"));
    EXPECT_EQ(w.notes().fromLastOccurrenceOf("\n", false, false), "U|hi") << "stored lines keep no label";
}

TEST(ChatRuns, LabelsAndBodyColours)
{
    const auto text = juce::Colour(0xffe8e4f4);
    struct Case
    {
        juce::String line;
        juce::String label;
        juce::Colour labelColour;
        juce::String body;
        juce::Colour bodyColour;
    };
    // Only the first bar separates speaker from body, so "U|hello|there" keeps its second bar. A
    // body naming the site takes the link colour as a whole, whoever says it and in whatever case
    // it is written.
    const Case cases[] = {
        { "U|hello|there", "me: ", aim::buddyRed, "hello|there", text },
        { "S|brb cryin", "xXVantorxAudioXx: ", aim::link, "brb cryin", text },
        { "S|go 2 VANTOR-Audio.example now", "xXVantorxAudioXx: ", aim::link, "go 2 VANTOR-Audio.example now",
          aim::link },
        { "U|my site vantor-audio.example", "me: ", aim::buddyRed, "my site vantor-audio.example", aim::link },
    };
    for (const auto& c : cases)
    {
        // The colours are given in the order pane, text, user name, link; swapping two would still
        // compile, as they share a type.
        const auto runs = halcyra::chatRuns(c.line, "me", { juce::Colours::black, text, aim::buddyRed, aim::link });
        EXPECT_EQ(runs[0].text, c.label) << c.line;
        EXPECT_EQ(runs[0].colour, c.labelColour) << c.line;
        EXPECT_TRUE(runs[0].bold);
        EXPECT_EQ(runs[1].text, c.body) << c.line;
        EXPECT_EQ(runs[1].colour, c.bodyColour) << c.line;
        EXPECT_FALSE(runs[1].bold);
    }
}

//==============================================================================
TEST(HalcyraEditorSelectors, YearFollowsSlowedAndSetsIt)
{
    OpenEditor w;
    struct Case
    {
        float slowed;
        int year;
    };
    // The 0 to 100 range spans the sixteen years from 1992 to 2008, so one year is 6.25: 37.5 /
    // 6.25 = 6 gives 1998, and 43.75 / 6.25 = 7 gives 1999.
    for (const Case c : { Case { 37.5f, 1998 }, { 43.75f, 1999 }, { 100.0f, 2008 }, { 0.0f, 1992 }, { 50.0f, 2000 } })
    {
        w.setPlain("slow", c.slowed);
        A::tick(w.e());
        EXPECT_EQ(A::year(w.e()).getSelectedId(), c.year) << c.slowed;
    }
    // Exact halves (off the parameter's grid) go to the even year.
    EXPECT_EQ(halcyra::yearForSlowed(53.125), 2000);
    // 59.375 / 6.25 = 9.5 lies between 2001 and 2002 and goes up, while 53.125 / 6.25 = 8.5 lies
    // between 2000 and 2001 and goes down. Plain rounding up of halves would give 2001 for the
    // latter.
    EXPECT_EQ(halcyra::yearForSlowed(59.375), 2002);

    for (const Case c : { Case { 0.0f, 1992 }, { 75.0f, 2004 }, { 100.0f, 2008 } })
    {
        // The item id is the year itself. The synchronous notification runs the change handler
        // inside this call, so the parameter can be read on the next line without pumping
        // messages.
        A::year(w.e()).setSelectedId(c.year, juce::sendNotificationSync);
        EXPECT_NEAR(w.plain("slow"), c.slowed, 1e-4) << c.year;
    }
}

TEST(HalcyraEditorSelectors, FadeShowsTheNearestAmountAndSetsIt)
{
    OpenEditor w;
    struct Case
    {
        float amount;
        int item;
    };
    // Amounts beyond the outer items stay with them: 0 shows item 1, which stands for 42, and 100
    // shows item 4, which stands for 94. 52 is still nearer to 42 than to the second item.
    for (const Case c : { Case { 71.0f, 2 }, { 52.0f, 1 }, { 87.0f, 3 }, { 100.0f, 4 }, { 0.0f, 1 } })
    {
        w.setPlain("float", c.amount);
        A::tick(w.e());
        EXPECT_EQ(A::fade(w.e()).getSelectedId(), c.item) << c.amount;
    }
    // The last case above left the amount at 0, hence the first item's text.
    EXPECT_EQ(A::fade(w.e()).getText(), "A little");

    A::fade(w.e()).setSelectedId(4, juce::sendNotificationSync);
    EXPECT_NEAR(w.plain("float"), 94.0f, 1e-4);
    A::tick(w.e());
    EXPECT_EQ(A::fade(w.e()).getText(), "Drowned");
    A::fade(w.e()).setSelectedId(1, juce::sendNotificationSync);
    EXPECT_NEAR(w.plain("float"), 42.0f, 1e-4);
}

TEST(HalcyraEditorSelectors, MoodFacesDialInTheirVibes)
{
    OpenEditor w;
    auto& moods = A::moods(w.e());
    struct Case
    {
        float x;
        int face;
    };
    // Six cells across 176 px; a click picks the face under it.
    for (const Case c : { Case { 1.0f, 0 }, { 30.0f, 1 }, { 100.0f, 3 }, { 175.0f, 5 } })
    {
        // A cell is 176 / 6, about 29.3 px wide, so x = 30 is just inside the second cell and x =
        // 100 falls in the fourth (100 / 29.3 = 3.4, face 3). Pressing the button is enough; no
        // release is needed.
        moods.mouseDown(halcyratest::mouseAt(moods, { c.x, 20.0f }));
        EXPECT_EQ(moods.selected, c.face) << c.x;
        const auto& row = halcyra::kVibes[(size_t) c.face];
        EXPECT_NEAR(w.plain("float"), row.floatPct, 1e-4);
        EXPECT_NEAR(w.plain("haze"), row.hazePct, 1e-4);
        EXPECT_NEAR(w.plain("static"), row.staticPct, 1e-4);
        EXPECT_NEAR(w.plain("mix"), row.mixPct, 1e-4);
        EXPECT_NEAR(w.plain("statictone"), row.staticTonePct, 1e-4);
        EXPECT_NEAR(w.plain("slow"), row.slowPct, 1e-4);
        EXPECT_NEAR(w.plain("chorus"), row.chorusPct, 1e-4);
        EXPECT_EQ((int) w.plain("mood"), row.mood);
        EXPECT_EQ((int) w.plain("noise"), row.noise);
        EXPECT_EQ(w.plain("crt") > 0.5f, row.crt);
    }
    // Index 9 is past the six faces and picks the last one, 5, instead of reading beyond the
    // table.
    A::applyMood(w.e(), 9);
    EXPECT_EQ(moods.selected, 5) << "faces are clamped";
    EXPECT_EQ((int) w.plain("noise"), 1);
}

TEST(HalcyraEditorSelectors, MoodFaceFollowsPresetsResetAndARestart)
{
    OpenEditor w;
    auto& moods = A::moods(w.e());
    // Presets and resets change only the processor, so each step needs a tick before the selected
    // face is read. The steps build on each other: the tweak of haze is judged against the face
    // picked just before it.
    const auto after = [&](auto&& change) {
        change();
        A::tick(w.e());
        return moods.selected;
    };
    // A preset shows the first face of its mood.
    EXPECT_EQ(after([&] { w.processor->applyPreset(4); }), 3) << "Faded Photo, :-(";
    EXPECT_EQ(after([&] { w.processor->applyPreset(3); }), 0) << "Summer '05, :-D";
    // A picked face stays while its mood does, though its sound is tweaked.
    EXPECT_EQ(after([&] { A::applyMood(w.e(), 4); }), 4);
    EXPECT_EQ(after([&] { w.setPlain("haze", 12.0f); }), 4);
    EXPECT_EQ(after([&] { A::editMenu(w.e(), 3); }), 1) << "Reset all controls, :-)";

    // A restart shows the face whose whole vibe the stored sound holds.
    auto processor = std::move(w.processor);
    // The processor has been moved out first, so closing destroys the editor while the processor
    // it refers to still lives, and the next window can be opened on the same one.
    w.close();
    const auto& lofi = halcyra::kVibes[5];
    // The values are set one at a time and no face is ever picked, so the reopened window can
    // learn the face only from the sound. All ten parameters of a vibe are listed because a
    // partial match would not identify it.
    for (auto [id, plain] : { std::pair<const char*, float> { "float", lofi.floatPct }, { "haze", lofi.hazePct },
                              { "static", lofi.staticPct }, { "mix", lofi.mixPct },
                              { "statictone", lofi.staticTonePct }, { "slow", lofi.slowPct },
                              { "chorus", lofi.chorusPct }, { "crt", 1.0f }, { "noise", (float) lofi.noise },
                              { "mood", (float) lofi.mood } })
    {
        // Hosts deal in values from 0 to 1, so the plain value has to be converted before it is
        // set.
        auto* p = processor->apvts.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    OpenEditor again(std::move(processor));
    EXPECT_EQ(A::moods(again.e()).selected, 5);
}

namespace
{
// Relative luminance and contrast ratio as the web content accessibility guidelines give them.
double contrast(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c) {
        // Undoes the display gamma of one 8-bit channel; the weights below apply to linear light,
        // not to stored colour values.
        const auto lin = [](juce::uint8 v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.getRed()) + 0.7152 * lin(c.getGreen()) + 0.0722 * lin(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant, and the 0.05 keeps
    // the divisor above zero for black. White on black gives 1.05 / 0.05 = 21, equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

TEST(HalcyraEditorSchemes, EveryTextOfTheLogIsReadableOnItsPane)
{
    OpenEditor w;
    for (int i = 0; i < (int) halcyra::kSchemes.size(); ++i)
    {
        const auto& s = halcyra::kSchemes[(size_t) i];
        SCOPED_TRACE(s.name);
        // Scheme items have the id 300 plus the scheme's index, so a scheme added to the table is
        // tested here without further work, provided the menu offers it under the same rule.
        A::editMenu(w.e(), 300 + i);
        // What the window uses: the body text, the names (the bot's is the link colour, as are
        // promotions) and the typing indicator.
        const auto colours = A::log(w.e()).getColours();
        // Comparing the pane first shows that the scheme really took effect; otherwise the
        // contrast checks could pass on the colours of the scheme before. The 4.5 required below
        // is the guidelines' minimum for text of normal size.
        EXPECT_EQ(colours.pane, juce::Colour(s.pane));
        EXPECT_EQ(A::typingIndicator(w.e()).colour, colours.link);
        for (const auto& [what, colour] : { std::pair<const char*, juce::Colour> { "text", colours.text },
                                            { "user name", colours.userName },
                                            { "bot name, promotions, typing", colours.link } })
            EXPECT_GE(contrast(colour, colours.pane), 4.5) << what;
        // The combo boxes follow the scheme too.
        EXPECT_EQ(A::year(w.e()).findColour(juce::ComboBox::backgroundColourId), colours.pane);
        EXPECT_EQ(A::year(w.e()).findColour(juce::ComboBox::textColourId), colours.text);
    }
}

//==============================================================================
TEST(HalcyraEditorMenus, ItemsAndIds)
{
    OpenEditor w;
    // Flattens a menu into one string so that order, ids, ticks and disabled items are compared at
    // once. The iterator descends into submenus; the entry that opens one is left out and only its
    // contents appear, as with 300 to 305 after "5 Preferences...".
    const auto describe = [](const juce::PopupMenu& menu) {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                out.add("---");
            else if (item.subMenu == nullptr)
                out.add(juce::String(item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                        + (item.isTicked ? " (v)" : ""));
        }
        return out.joinIntoString(" | ");
    };
    // The ticks show how a new window starts: on the first preset, id 200, and on scheme 1, id
    // 301.
    EXPECT_EQ(describe(A::fileMenuItems(w.e())),
              "1 New chat | 200 Halcyra (v) | 201 After School | 202 Dial-Up Dream | 203 Summer '05 | 204 Faded Photo | "
              "205 Basement Tape | 206 Underwater | 207 Wide Awake | 208 Clean Room | --- | 3000 Save preset... | --- | "
              "2 About Vantor '03...");
    EXPECT_EQ(describe(A::editMenuItems(w.e())),
              "1 Clear chat | 2 Copy conversation | 3 Reset all controls | 4 Surprise me (randomize) | --- | "
              "5 Preferences... | 300 Vaporwave | 301 Classic 95 (v) | 302 Cotton Candy | 303 Sunset | "
              "304 Cyber Mint | 305 Dark");
    EXPECT_EQ(describe(A::insertMenuItems(w.e())),
              "1 mood  :-D  euphoric | 2 mood  :-)  warm | 3 mood  :-|  dry | 4 mood  :-(  sad | 5 mood  :-o  dream | "
              "6 mood  ;-)  lofi | --- | 99 play Snake");
    EXPECT_EQ(describe(A::peopleMenuItems(w.e())), "1 xXVantorxAudioXx  -  Online (off) | --- | 2 Poke | 3 Get info");
}

TEST(HalcyraEditorMenus, ClickingALabelOpensAMenu)
{
    OpenEditor w;
    // A menu left open by an earlier test would make the first check below pass without any click
    // having worked.
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = 0; i < 4; ++i)
    {
        w.e().mouseUp(halcyratest::mouseAt(w.e(), A::menuRect(w.e(), i).getCentre()));
        // The call reports whether a menu was open and closes it in the same step, so it is both
        // the check and the clean-up for the next label.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "label " << i;
        halcyratest::pumpMessages(10);
    }
    w.e().mouseUp(halcyratest::mouseAt(w.e(), { 300.0f, 36.0f })); // menu bar, past the labels
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST(HalcyraEditorMenus, DarkSchemeTurnsMenusDarkAndIsStored)
{
    OpenEditor w;
    auto& laf = A::win95(w.e());
    EXPECT_EQ(laf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xffc0c0c0));

    A::editMenu(w.e(), 305);
    // The state keeps the scheme's index, not the menu id: 305 is stored as 5.
    EXPECT_EQ((int) w.processor->apvts.state.getProperty("scheme"), 5);
    EXPECT_EQ(laf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff322f44));
    EXPECT_EQ(laf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffe8e4f4));
    EXPECT_EQ(A::log(w.e()).getColours().pane, juce::Colour(0xff2a2838));

    // Going back matters as much as going dark: the look-and-feel keeps its colours between
    // schemes, so a light scheme has to set the menu colours again.
    A::editMenu(w.e(), 301);
    EXPECT_EQ(laf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xffc0c0c0));
    EXPECT_EQ(laf.findColour(juce::PopupMenu::textColourId), juce::Colours::black);
}

TEST(HalcyraEditorMenus, OutOfRangeSchemeIsClampedAndTicksNothing)
{
    OpenEditor w(processorWith({}, 9));
    EXPECT_EQ(A::log(w.e()).getColours().pane, juce::Colour(0xff2a2838)) << "as Dark";
    // The menu is kept in a local variable because the iterator walks the items inside it; a
    // temporary would be gone before the loop starts.
    const auto menu = A::editMenuItems(w.e());
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        EXPECT_FALSE(it.getItem().isTicked) << it.getItem().text;
}

TEST_F(ChatFixture, ResetAllControlsRestoresTheFirstPresetAndConfirms)
{
    // These are normalised values, so 0.9 is near the top of each range whatever its unit. That
    // moves the controls before the reset has to bring them back.
    for (const auto* id : { "haze", "size", "predelay", "mix" })
        w->processor->apvts.getParameter(id)->setValueNotifyingHost(0.9f);
    A::editMenu(e(), 3);

    for (auto* p : w->processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        // The first factory preset need not list every parameter. One it leaves out must return to
        // its own default, so that is the starting value, overridden where the preset has an
        // entry.
        float expected = ranged->convertFrom0to1(ranged->getDefaultValue());
        for (const auto& [id, value] : HalcyraProcessor::factoryPresets()[0].values)
            if (ranged->getParameterID() == id)
                expected = value;
        EXPECT_NEAR(ranged->convertFrom0to1(ranged->getValue()), expected, 1e-3) << ranged->getParameterID();
    }
    EXPECT_TRUE(A::typing(e()));
    held.runAll();
    EXPECT_EQ(lastLine(), "S|reset everything, clean slate ~");
}

TEST_F(ChatFixture, MenuLinesWithAndWithoutTheTypingDelay)
{
    struct Case
    {
        const char* name;
        std::function<void(HalcyraEditor&)> pick;
        juce::String line;
        bool immediate;
    };
    // The two lines marked immediate replace the whole conversation. The others are added to it
    // and come only after the typing delay.
    const Case cases[] = {
        { "New chat", [](auto& ed) { A::fileMenu(ed, 1); }, "S|new chat ~ drop a sound on me k? <3", true },
        { "Clear chat", [](auto& ed) { A::editMenu(ed, 1); }, "S|cleared ~ fresh memory, brb <3", true },
        { "About", [](auto& ed) { A::fileMenu(ed, 2); },
          "S|sup im xXVantorxAudioXx, ur lil dreamcore memory machine. feed me sound n i make it a memory <3", false },
        { "Surprise", [](auto& ed) { A::editMenu(ed, 4); }, "S|rolled the dice, try this one ~", false },
        { "Poke", [](auto& ed) { A::peopleMenu(ed, 2); }, "S|ow!! ok ok i'm here, whatchu wanna make ~", false },
        { "Get info", [](auto& ed) { A::peopleMenu(ed, 3); }, "S|been online since '03. i turn sounds into memories <3",
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives each case a conversation to clear or extend, and runAll leaves no task pending, so
        // whatever is held after the pick comes from the menu item alone.
        A::send(e(), "hi");
        held.runAll();
        const int before = storedLines(*w).size();
        c.pick(e());
        if (c.immediate)
        {
            EXPECT_FALSE(A::typing(e()));
            EXPECT_TRUE(held.tasks.empty());
            // Comparing the whole text, not just the last line, shows that the earlier
            // conversation is gone.
            EXPECT_EQ(w->notes(), c.line);
            EXPECT_EQ(A::log(e()).getText(), "xXVantorxAudioXx: " + c.line.substring(2));
        }
        else
        {
            EXPECT_TRUE(A::typing(e()));
            EXPECT_EQ(storedLines(*w).size(), before) << "nothing shown before the delay";
            EXPECT_EQ(A::log(e()).getNumLines(), before);
            held.runAll();
            EXPECT_FALSE(A::typing(e()));
            EXPECT_EQ(lastLine(), c.line);
            EXPECT_TRUE(w->notes().endsWith(c.line));
        }
    }
    EXPECT_LE(w->plain("static"), 60.0f) << "Surprise keeps Static within 60 %";
}

TEST_F(ChatFixture, FourSendsGiveThreeRepliesThenAPromotionNeverTheSameTwiceInARow)
{
    // Each send draws its reply (or a promotion, redrawn while it repeats), then the delay.
    random.values = { 5, 0, 6, 0, 7, 0, /* promo */ 3, 0, 1, 0, 2, 0, 3, 0, /* promo: 3 twice, then 9 */ 3, 3, 9, 0 };
    std::vector<juce::String> said;
    for (int i = 1; i <= 8; ++i)
    {
        A::send(e(), "msg " + juce::String(i));
        // Exactly one task per send: a second would be left in the queue and shift the pairing of
        // messages and answers from here on.
        ASSERT_EQ(held.tasks.size(), 1u);
        held.runNext();
        said.push_back(lastLine().substring(2));
    }
    EXPECT_EQ(said[0], halcyra::kReplies[5]);
    EXPECT_EQ(said[1], halcyra::kReplies[6]);
    EXPECT_EQ(said[2], halcyra::kReplies[7]);
    EXPECT_EQ(said[3], halcyra::kPromos[3]);
    EXPECT_EQ(said[4], halcyra::kReplies[1]);
    EXPECT_EQ(said[6], halcyra::kReplies[3]);
    EXPECT_EQ(said[7], halcyra::kPromos[9]);
    // The sequence of ranges shows which choice each number was drawn for: 93 for a reply, 11 for
    // a promotion, 1700 for the delay. The eighth send draws 3, which the fourth already used,
    // then 3 again, then 9, so it has three draws of 11 before its delay. A reply with index 3 in
    // between does not count as a repeat, as it comes from another list.
    EXPECT_EQ(random.ranges, (std::vector<int> { 93, 1700, 93, 1700, 93, 1700, 11, 1700, 93, 1700, 93, 1700, 93, 1700,
                                                 11, 11, 11, 1700 }));

    // The conversation alternates user and bot lines, all stored.
    const auto stored = juce::StringArray::fromLines(w->notes());
    EXPECT_EQ(stored[stored.size() - 2], "U|msg 8");
    EXPECT_EQ(stored[stored.size() - 1], "S|" + halcyra::kPromos[9]);
}

TEST_F(ChatFixture, BlankInputSendsNothing)
{
    const auto before = w->notes();
    // Tabs count as blank too. Checking the queue as well as the notes makes sure that the bot
    // does not answer a message that was never sent.
    for (const char* text : { "", "   ", "\t " })
    {
        A::send(e(), text);
        EXPECT_TRUE(held.tasks.empty()) << "'" << text << "'";
    }
    EXPECT_EQ(w->notes(), before);
    A::send(e(), "  trimmed  ");
    // The answer is still held, so the user's own line is the last one stored.
    EXPECT_EQ(lastLine(), "U|trimmed");
    EXPECT_TRUE(A::input(e()).isEmpty());
}

TEST_F(ChatFixture, TwoPendingLinesArriveSeparatelyAndTheFirstEndsTyping)
{
    A::peopleMenu(e(), 2);
    A::peopleMenu(e(), 3);
    // A second request neither replaces nor joins the first; each keeps its own task, and they are
    // released in the order they were made.
    EXPECT_EQ(held.tasks.size(), 2u);
    EXPECT_TRUE(A::typing(e()));
    EXPECT_TRUE(A::typingIndicator(e()).isVisible());
    held.runNext();
    // The first delivery ends the typing state although another line is still due. The second then
    // arrives without the indicator having come back.
    EXPECT_FALSE(A::typing(e()));
    EXPECT_FALSE(A::typingIndicator(e()).isVisible());
    EXPECT_EQ(lastLine(), "S|ow!! ok ok i'm here, whatchu wanna make ~");
    held.runNext();
    EXPECT_EQ(lastLine(), "S|been online since '03. i turn sounds into memories <3");
}

TEST_F(ChatFixture, ClosingDuringTheDelayDropsTheLine)
{
    A::send(e(), "bye");
    ASSERT_EQ(held.tasks.size(), 1u);
    // Taken while the answer is pending, so it holds the user's line but no reply.
    const auto stored = w->notes();
    auto processor = std::move(w->processor);
    w->close(); // the editor goes; the processor (and the pending task) stay
    // The task now runs without its editor. It must notice that and do nothing: no use of the
    // destroyed window, and no line written to the processor that is still alive.
    held.runAll();
    EXPECT_EQ(processor->apvts.state.getProperty("notes").toString(), stored);

    OpenEditor reopened(std::move(processor));
    EXPECT_EQ(reopened.notes(), stored);
    // Reopening shows what was stored, with neither a late reply nor a second greeting.
    EXPECT_EQ(A::log(reopened.e()).getNumLines(), juce::StringArray::fromLines(stored).size());
}

TEST_F(ChatFixture, CopyConversationPutsTheLabelledTextOnTheClipboard)
{
    A::send(e(), "hi");
    held.runAll();
    // The confirmation of the copy is itself a delayed bot line. It is still held when the
    // clipboard is read, so it is not part of the copied text.
    A::editMenu(e(), 2);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(),
              "xXVantorxAudioXx: hiiii welcome 2 the halcyra <3\n"
              "xXVantorxAudioXx: drop a sound on me n we'll make it dreamy k?\n"
              "untitled session: hi\n"
              "xXVantorxAudioXx: "
                  + juce::String(halcyra::kReplies[0]) + "\n");
    // Delivers that confirmation before the chat is cleared; left pending, it would turn up later
    // in the new conversation.
    held.runAll();

    A::editMenu(e(), 1); // Clear chat: one line left
    A::editMenu(e(), 2);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "xXVantorxAudioXx: cleared ~ fresh memory, brb <3\n");
    held.runAll();
    EXPECT_EQ(lastLine(), "S|copied our convo, keep it forever <3");
}

// The delay is the behaviour here, so this one runs on the real message loop.
TEST(HalcyraEditorBot, ReplyArrivesAfterTheTypingDelay)
{
    // The two ends of the draw's range give the shortest and the longest delay: 1500 + 0 = 1500 ms
    // and 1500 + 1699 = 3199 ms.
    for (int draw : { 0, 1699 })
    {
        OpenEditor w;
        ScriptedRandom random;
        // One number is enough, because a menu line has fixed text and draws only its delay.
        random.values = { draw };
        A::setRandom(w.e(), random.source());
        A::peopleMenu(w.e(), 2);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const int expectedMs = 1500 + draw;
        // The limit lies 100 ms past the latest arrival accepted below, so a slightly late line is
        // still delivered and reported with its measured time.
        halcyratest::pumpUntil([&] { return ! A::typing(w.e()); }, expectedMs + 500);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_FALSE(A::typing(w.e()));
        EXPECT_GE(elapsed, expectedMs - 1) << "draw " << draw; // never early
        // Delivered soon after it is due (with slack for a loaded test machine).
        EXPECT_LE(elapsed, expectedMs + 400) << "draw " << draw;
        // Index 2 is the first line after the two of the greeting.
        EXPECT_EQ(storedLines(w)[2], "S|ow!! ok ok i'm here, whatchu wanna make ~");
    }
}

TEST(HalcyraEditorBot, DelayDrawsCoverOneAndAHalfToThreePointTwoSeconds)
{
    OpenEditor w;
    HeldTasks held;
    A::setScheduler(w.e(), held.scheduler());
    // The random source is left as it is, since its spread is what is tested; holding the tasks
    // makes 400 delays available without waiting. With even draws, the chance that none of them
    // falls in the lowest 100 of 1700 values is (16/17)^400, about 3 in 100 billion, so the two
    // spread checks practically never fail by bad luck.
    for (int i = 0; i < 400; ++i)
        A::peopleMenu(w.e(), 2);
    // Both start outside the possible delays, so the first task replaces them.
    int lo = 1 << 30, hi = 0;
    for (const auto& t : held.tasks)
    {
        lo = juce::jmin(lo, t.delayMs);
        hi = juce::jmax(hi, t.delayMs);
    }
    EXPECT_GE(lo, 1500);
    EXPECT_LE(hi, 3199);
    EXPECT_LT(lo, 1600) << "the range is used from its start";
    EXPECT_GT(hi, 3100) << "and up to its end";
}

//==============================================================================
TEST(ChatLogClick, PromotionLinesOpenTheStore)
{
    OpenEditor w(processorWith("S|" + halcyra::kPromos[0] + "\nS|" + halcyra::kReplies[3] + "\nU|i wanna see it"));
    auto& log = A::log(w.e());
    juce::StringArray opened;
    // Records the address in place of opening it, so no browser starts during the test.
    log.openUrl = [&](const juce::String& url) { opened.add(url); };

    // Finds the line by its shown text and clicks the middle of its bounds, which relies on the
    // log counting lines as its text does. Scanning the text also spares the tests fixed
    // positions, which would move when a long line wraps.
    const auto clickOn = [&](const juce::String& fragment) {
        const auto shown = juce::StringArray::fromLines(log.getText());
        int index = 0;
        while (index < shown.size() && ! shown[index].contains(fragment))
            ++index;
        log.mouseUp(halcyratest::mouseAt(log, log.getLineBounds(index).getCentre().toFloat()));
    };
    clickOn("LOVE Veloura");
    EXPECT_EQ(opened, juce::StringArray { halcyra::kStoreAddress });
    clickOn("nostalgic");
    EXPECT_EQ(opened.size(), 1) << "a plain reply opens nothing";
    clickOn("wanna see");
    // The count is cumulative: one from the promotion, none from the reply, one from the user's
    // line.
    EXPECT_EQ(opened.size(), 2) << "the keyword counts on any line";
    EXPECT_EQ(halcyra::kStoreAddress, juce::String(vantor::kMakerWebsite) + "/store");
}

TEST(ChatLogClick, KeywordsThatOpenTheStore)
{
    struct Case
    {
        const char* line;
        bool opens;
    };
    // Keywords match inside longer text and in any case, but letter for letter otherwise: a
    // doubled space in "wanna  see" or a missing hyphen in the site's name is no match.
    const Case cases[] = {
        { "xXVantorxAudioXx: go to VANTOR-AUDIO.EXAMPLE", true }, { "SUBSCRIBE now", true },
        { "the Bundle", true },  { "u WANNA SEE?", true }, { "wanna  see", false },
        { "vantor audio", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(halcyra::lineOpensStore(c.line), c.opens) << c.line;

    for (const auto& promo : halcyra::kPromos)
    {
        // A promotion without the site would lose the link colour in the log, so each new one has
        // to name it.
        EXPECT_TRUE(promo.contains(vantor::kMakerWebsite)) << promo;
        EXPECT_TRUE(halcyra::lineOpensStore(promo)) << promo;
    }
    EXPECT_TRUE(halcyra::kPromos[6].contains("bundle"));
    EXPECT_TRUE(halcyra::kPromos[6].endsWith(juce::String("  ") + vantor::kMakerWebsite));
}
