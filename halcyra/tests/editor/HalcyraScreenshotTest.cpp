// Pictures of the chat window for people to look at (saved to $VANTOR_ARTEFACTS). Each
// also checks what it can see: the scheme's colours, the open menu, the game screen.
#include "EditorHarness.h"

#include "editor/ChatBot.h"
#include "editor/HalcyraPalette.h"
#include "vantor_test/Artefacts.h"

#include <gtest/gtest.h>

using halcyratest::HeldTasks;
using halcyratest::OpenEditor;
using A = HalcyraEditorAccess;

namespace
{
// The editor plus any pop-up menu windows open over it, at their places on screen.
juce::Image windowWithMenus(HalcyraEditor& editor)
{
    auto& desktop = juce::Desktop::getInstance();
    // The editor's own window is on the desktop too. It is left out here because the editor is
    // drawn separately below.
    auto* own = editor.getTopLevelComponent();
    const auto origin = editor.getScreenPosition();
    auto area = editor.getScreenBounds();
    juce::Array<juce::Component*> menus;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != own && c->isVisible())
        {
            menus.add(c);
            // The picture grows to hold a menu that reaches past the editor, on whichever side.
            area = area.getUnion(c->getScreenBounds());
        }

    juce::Image img(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g(img);
    g.fillAll(juce::Colour(0xff3a3a3a));
    // Screen positions become image positions by subtracting the corner of the joined area. If a
    // menu reaches 30 px left of the editor, the editor is drawn at x = 30.
    g.drawImageAt(vantor::test::snapshot(editor), origin.x - area.getX(), origin.y - area.getY());
    // Menus are drawn after the editor so that they cover it, as on screen.
    for (auto* m : menus)
        g.drawImageAt(vantor::test::snapshot(*m), m->getScreenX() - area.getX(), m->getScreenY() - area.getY());
    return img;
}

// Closer than a visible difference, yet loose enough for the rounding in gradients. Flat colours
// are compared exactly instead.
bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3
           && std::abs(a.getBlue() - b.getBlue()) <= 3;
}

// Counts desktop components that are not a DocumentWindow, visible or not. A menu left from an
// earlier case is therefore counted too.
int countMenus()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        n += dynamic_cast<juce::DocumentWindow*>(desktop.getComponent(i)) == nullptr ? 1 : 0;
    return n;
}

// A window in the given scheme with a short conversation and the bot typing.
struct Scene
{
    explicit Scene(int scheme)
    {
        // The scheme and conversation are put into the state before the editor exists, so it finds
        // them there when it is built. Each note is one line, with S or U before the bar.
        auto p = std::make_unique<HalcyraProcessor>();
        p->apvts.state.setProperty("scheme", scheme, nullptr);
        p->apvts.state.setProperty(
            "notes",
            juce::StringArray { "S|hiiii welcome 2 the halcyra <3", "S|drop a sound on me n we'll make it dreamy k?",
                                "U|hey!! got a sad piano loop", "S|" + juce::String(halcyra::kReplies[40]),
                                "U|make it sound like 2003", "S|" + juce::String(halcyra::kReplies[75]),
                                "U|perfect ty", "S|" + halcyra::kPromos[0] }
                .joinIntoString("\n"),
            nullptr);
        // The processor moves into the OpenEditor here, and p is empty from now on.
        w = std::make_unique<OpenEditor>(std::move(p));
        // Must come before send, so that what the message sets off goes through the scheduler of
        // held.
        A::setScheduler(w->e(), held.scheduler());
        A::send(w->e(), "one more?");
        A::tick(w->e());
        A::tick(w->e());
        halcyratest::pumpMessages(30);
    }
    HalcyraEditor& e() { return w->e(); }

    // Declared before w so that it is destroyed after it: the editor still has its scheduler while
    // it is being taken down.
    HeldTasks held;
    std::unique_ptr<OpenEditor> w;
};
} // namespace

TEST(HalcyraScreenshots, ConversationInClassicAndDark)
{
    struct Case
    {
        int scheme;
        const char* file;
    };
    for (const auto& c : { Case { 1, "halcyra_classic95_chat" }, Case { 5, "halcyra_dark_chat" } })
    {
        // Each scheme gets its own processor and editor, so nothing carries over from the classic
        // picture to the dark one.
        Scene scene(c.scheme);
        const auto img = vantor::test::snapshot(scene.e());
        ASSERT_TRUE(vantor::test::savePng(img, c.file));

        const auto& s = halcyra::kSchemes[(size_t) c.scheme];
        // At y = 100 the gradient is 100 / 172, about 58 percent, of the way from bgTop to bgMid.
        // A change to the gradient's height needs the 172 changed too.
        EXPECT_TRUE(near(img.getPixelAt(3, 100),
                         juce::Colour(s.bgTop).interpolatedWith(juce::Colour(s.bgMid), 100.0f / 172.0f)))
            << c.file << ": background gradient";
        EXPECT_EQ(img.getPixelAt(430, 150), juce::Colour(s.pane)) << c.file << ": log pane";
        EXPECT_TRUE(near(img.getPixelAt(1, 13), juce::Colour(s.titleA))) << c.file << ": title bar";
        // The typing indicator shows over the log.
        const auto ind = A::typingIndicator(scene.e()).getBounds();
        // Counts bluish pixels: blue above 150 with red below 120. White fails on red and black on
        // blue, so neither adds to the count.
        int linkPixels = 0;
        for (int y = ind.getY(); y < ind.getBottom(); ++y)
            for (int x = ind.getX(); x < ind.getRight(); ++x)
                linkPixels += img.getPixelAt(x, y).getBlue() > 150 && img.getPixelAt(x, y).getRed() < 120 ? 1 : 0;
        EXPECT_GT(linkPixels, 20) << c.file << ": typing indicator";
    }
}

TEST(HalcyraScreenshots, MenusOpen)
{
    struct Case
    {
        int scheme;
        int label;
        const char* file;
        juce::uint32 menuBack;
    };
    // The label index picks the menu in the menu bar: 1 is edit, 2 insert and 3 people. The
    // expected backgrounds are written out as numbers, so a change to a scheme's menu colour has
    // to be repeated here.
    const Case cases[] = {
        { 1, 1, "halcyra_classic95_menu_edit", 0xffc0c0c0 },
        { 1, 3, "halcyra_classic95_menu_people", 0xffc0c0c0 },
        { 5, 1, "halcyra_dark_menu_edit", 0xff322f44 },
        { 5, 2, "halcyra_dark_menu_insert", 0xff322f44 },
    };
    for (const auto& c : cases)
    {
        Scene scene(c.scheme);
        // Pictured as soon as it opens: under parallel tests another process may take the
        // display's focus, and a menu closes when its application loses it.
        scene.e().mouseUp(halcyratest::mouseAt(scene.e(), A::menuRect(scene.e(), c.label).getCentre()));
        // Stops the test if there is no menu or more than one, since the checks below treat what
        // they find on the desktop as the menu just opened.
        ASSERT_EQ(countMenus(), 1) << c.file;
        const auto img = windowWithMenus(scene.e());
        EXPECT_TRUE(vantor::test::savePng(img, c.file));

        // The menu hangs below its label.
        const auto label = A::menuRect(scene.e(), c.label);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* m = desktop.getComponent(i); dynamic_cast<juce::DocumentWindow*>(m) == nullptr)
            {
                // The menu is pictured alone here, so the sample point is relative to the menu and
                // does not depend on where it opened.
                const auto menuImg = vantor::test::snapshot(*m);
                EXPECT_EQ(menuImg.getPixelAt(menuImg.getWidth() - 8, menuImg.getHeight() / 2 + 3).getARGB(),
                          c.menuBack)
                    << c.file << ": menu background";
                // Both sides are in screen coordinates: the label's bottom is relative to the
                // editor and needs the editor's own position added. Two pixels of slack are
                // allowed.
                EXPECT_NEAR(m->getScreenY(), scene.e().getScreenY() + (int) label.getBottom(), 2) << c.file;
            }
        // Closes the menu and lets messages run before the next case, as a menu still on the
        // desktop would make countMenus return 2.
        juce::PopupMenu::dismissAllActiveMenus();
        halcyratest::pumpMessages(20);
    }
}

TEST(HalcyraScreenshots, YearPopup)
{
    Scene scene(1);
    auto& year = A::year(scene.e());
    // Opened directly rather than by a click, and pictured before any messages are pumped.
    year.showPopup();
    ASSERT_EQ(countMenus(), 1);
    EXPECT_TRUE(vantor::test::savePng(windowWithMenus(scene.e()), "halcyra_classic95_year_popup"));
    juce::PopupMenu::dismissAllActiveMenus();
    halcyratest::pumpMessages(20);
}

TEST(HalcyraScreenshots, SnakeRunningAndGameOver)
{
    Scene scene(1);
    A::launchSnake(scene.e());
    auto& snake = A::snake(scene.e());
    snake.highScore = 7;
    // The head comes first. Seven cells match the score of 4 set below, since a run starts with
    // three and grows by one per food.
    snake.body = { { 9, 4 }, { 8, 4 }, { 7, 4 }, { 6, 4 }, { 6, 5 }, { 6, 6 }, { 5, 6 } };
    // Both directions are set, because lastDir is what a new key is checked against and dir is
    // where the next step goes.
    snake.lastDir = snake.dir = { 1, 0 };
    snake.score = 4;
    snake.food = { 13, 4 };
    snake.repaint();
    // Kept for the end of the test, which compares one pixel of it with the game-over picture.
    auto running = vantor::test::snapshot(scene.e());
    EXPECT_TRUE(vantor::test::savePng(running, "halcyra_snake_running"));
    const auto area = A::chatArea(scene.e());
    EXPECT_EQ(running.getPixelAt(area.getX() + 20, area.getBottom() - 4), kLcd);

    // The head is in column 16, the last of 17, and still heads right, so the next step runs into
    // the wall.
    snake.body = { { 16, 4 }, { 15, 4 }, { 14, 4 }, { 13, 4 }, { 12, 4 } };
    // The step is made by hand, so the test does not wait for the timer.
    snake.timerCallback();
    ASSERT_TRUE(snake.gameOver);
    const auto over = vantor::test::snapshot(scene.e());
    EXPECT_TRUE(vantor::test::savePng(over, "halcyra_snake_game_over"));
    const auto probe = area.getCentre().translated(0, 8); // under "GAME OVER"
    // Only asks for a change at this spot between the two pictures, not for a certain colour, so
    // the wording and font of the message can change freely.
    EXPECT_NE(over.getPixelAt(probe.x, probe.y), running.getPixelAt(probe.x, probe.y));
}

TEST(HalcyraScreenshots, PreferencesEveryTabInClassicAndDark)
{
    for (const int scheme : { 1, 5 })
    {
        Scene scene(scheme);
        auto& button = A::prefsButton(scene.e());
        button.mouseUp(halcyratest::mouseAt(button, { 10.0f, 10.0f }));
        auto& prefs = A::prefs(scene.e());
        ASSERT_TRUE(prefs.isShowing());
        const juce::String schemeName = scheme == 1 ? "classic95" : "dark";
        // Goes by the tabs the dialog reports, so a tab added later is pictured and checked
        // without a change here. Its name becomes part of the picture's file name and should be
        // unique.
        for (int tab = 0; tab < prefs.tabs().getNumTabs(); ++tab)
        {
            prefs.tabs().setCurrentTabIndex(tab);
            halcyratest::pumpMessages(5);
            const auto img = vantor::test::snapshot(scene.e());
            const auto name = "halcyra_" + schemeName + "_prefs_" + prefs.tabs().getTabNames()[tab].toLowerCase();
            EXPECT_TRUE(vantor::test::savePng(img, name));

            // The dialog in the scheme's colours: its title bar and the face of the page.
            const auto& s = halcyra::kSchemes[(size_t) scheme];
            const auto at = prefs.getBounds().getTopLeft();
            EXPECT_TRUE(near(img.getPixelAt(at.x + 4, at.y + 10), juce::Colour(s.titleA))) << name;
            // The tabs' bounds are relative to the dialog, so the dialog's corner is added to get
            // a place in the editor's picture.
            const auto page = prefs.tabs().getBounds().translated(at.x, at.y);
            // The dark scheme paints the page with bgTop, the classic one with bgMid.
            const juce::Colour face(scheme == 5 ? s.bgTop : s.bgMid);
            // Sampled 4 px inside the right edge at mid-height, and compared exactly because the
            // face is one flat colour.
            EXPECT_EQ(img.getPixelAt(page.getRight() - 4, page.getCentreY()), face) << name;
        }
    }
}
