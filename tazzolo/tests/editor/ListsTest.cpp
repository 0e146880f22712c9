// The to-do list, the links and the kanban board: adding, editing, moving and deleting
// through the rows, opening links safely, and a window that follows a newly loaded session.
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "vantor_test/Wav.h" // TempDir

#include <sys/wait.h>

using taztest::OpenEditor;

namespace
{
// ValueTree is a handle to a shared node, so the result is the live list and not a copy: later
// edits through the rows show up in it. A missing child would come back as an invalid tree with no
// children, so a count of zero alone does not prove that the list exists.
juce::ValueTree list(OpenEditor& w, const juce::Identifier& type)
{
    return w.state().getChildWithName(type);
}

// Texts come out in child order, so comparing the array checks the order of the cards as well as
// their content. An invalid or empty column gives an empty array.
juce::StringArray cardsIn(const juce::ValueTree& col)
{
    juce::StringArray texts;
    for (const auto& card : col)
        texts.add(card[taz::pText].toString());
    return texts;
}

// Where a component lies in the window, through any scrolling it sits in.
juce::Rectangle<int> inEditor(TazzoloEditor& e, juce::Component& c)
{
    // The result is not clipped: a row scrolled out of sight yields a rectangle outside the
    // visible part, which the scrolling test relies on.
    return e.getLocalArea(&c, c.getLocalBounds());
}

// Matches the text in the row's node, not the label on screen, and returns the first hit. The
// pointer is not owned and goes stale once the board's rows are replaced, so look the card up
// again after each move instead of keeping it.
CardRow* findCard(TazzoloEditor& e, const juce::String& text)
{
    for (auto* row : e.cardRows)
        if (row->node[taz::pText].toString() == text)
            return row;
    return nullptr;
}
} // namespace

TEST(TazzoloLists, AddedTaskIsTrimmedAndOpen)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.setTab(taz::kTabTodo);

    // Passing false keeps setText from sending a change message, so the button's handler, called
    // directly on the next line, is what reads the field.
    e.todoInput.setText("   ", false);
    e.todoAddBtn.onClick();
    EXPECT_EQ(list(w, taz::tTodos).getNumChildren(), 0);
    EXPECT_EQ(e.todoInput.getText(), "   "); // nothing added, nothing cleared

    e.todoInput.setText("  restring the bass \t", false);
    e.todoAddBtn.onClick();
    // The handle is kept for the rest of the test. Because it refers to the live node, the label
    // edit further down can be checked through it without fetching the item again.
    const auto item = list(w, taz::tTodos).getChild(0);
    EXPECT_EQ(item[taz::pText].toString(), "restring the bass");
    // A missing property also converts to false, so the next line would pass without it. This
    // check makes sure a new task stores the flag explicitly.
    EXPECT_TRUE(item.hasProperty(taz::pDone));
    EXPECT_FALSE((bool) item[taz::pDone]);
    EXPECT_TRUE(e.todoInput.isEmpty());
    ASSERT_EQ(e.todoRows.size(), 1);
    EXPECT_EQ(e.todoRows[0]->textLabel.getText(), "restring the bass");
    EXPECT_TRUE(e.todoRows[0]->isShowing());
    // Row positions are relative to the container of the rows: row n starts at n * 38, so the
    // first is at 0 and the second, added below, at 38.
    EXPECT_EQ(e.todoRows[0]->getBounds(), juce::Rectangle<int>(0, 0, 464, 38));

    // Editing the label writes the node; a second row sits 38 pixels lower.
    e.todoRows[0]->textLabel.setText("restring both basses", juce::sendNotificationSync);
    EXPECT_EQ(item[taz::pText].toString(), "restring both basses");
    e.todoInput.setText("tune", false);
    e.todoAddBtn.onClick();
    ASSERT_EQ(e.todoRows.size(), 2);
    EXPECT_EQ(e.todoRows[1]->getY(), 38);
}

TEST(TazzoloLists, DoneSurvivesSaveAndReload)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    for (const char* t : { "one", "two" })
    {
        e.todoInput.setText(t, false);
        e.todoAddBtn.onClick();
    }
    auto& check = e.todoRows[1]->check;
    // The handler is called directly with a point inside the box, so the toggle is tied to
    // releasing the mouse. The tick must land in the tree as well as in the component, since only
    // the tree is saved.
    check.mouseUp(taztest::mouseAt(check, { 5, 5 }));
    EXPECT_TRUE(check.on);

    TazzoloProcessor reloaded;
    // With its timer stopped, no timer callback of this second processor can run while its loaded
    // state is being compared.
    reloaded.stopTimer();
    taztest::loadState(reloaded, vantor::test::stateOf(*w.processor));
    const auto todos = reloaded.state.getChildWithName(taz::tTodos);
    ASSERT_EQ(todos.getNumChildren(), 2);
    // The first task was left unticked on purpose: it shows that the flag stays with its own item
    // and is not applied to the whole list.
    EXPECT_FALSE((bool) todos.getChild(0)[taz::pDone]);
    EXPECT_TRUE((bool) todos.getChild(1)[taz::pDone]);
    // The stored form may bring the flag back as a bool or as a value that reads "1". Both convert
    // to true, so either is accepted, but another spelling of true is not.
    EXPECT_TRUE(todos.getChild(1)[taz::pDone].isBool() || todos.getChild(1)[taz::pDone].toString() == "1");
}

TEST(TazzoloLists, RowDeletedByItsOwnButtonOutlivesTheClick)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.todoInput.setText("gone soon", false);
    e.todoAddBtn.onClick();
    e.linkUrlInput.setText("https://example.org", false);
    e.linkAddBtn.onClick();
    e.cardInput.setText("card", false);
    e.addCardBtn.onClick();

    // A SafePointer turns null when its component is destroyed, which lets the test tell a row
    // dropped from the list from a row that is deleted. The pointers must be taken before the
    // clicks, because afterwards the lists no longer hold the rows.
    juce::Component::SafePointer<juce::Component> todo(e.todoRows[0]), link(e.linkRows[0]), card(e.cardRows[0]);
    // Each handler is a std::function stored in a button that belongs to the row it removes.
    // Destroying the row inside the call would destroy the function while it is still running, so
    // the row has to be taken out of the list first and deleted later.
    e.todoRows[0]->delBtn.onClick();
    e.linkRows[0]->delBtn.onClick();
    e.cardRows[0]->delBtn.onClick();
    // The tree and the lists are updated at once ...
    EXPECT_EQ(list(w, taz::tTodos).getNumChildren(), 0);
    EXPECT_EQ(list(w, taz::tLinks).getNumChildren(), 0);
    EXPECT_TRUE(cardsIn(list(w, taz::tKanban).getChild(0)).isEmpty());
    EXPECT_EQ(e.todoRows.size() + e.linkRows.size() + e.cardRows.size(), 0);
    // ... but the rows whose buttons were being clicked still exist, off screen.
    ASSERT_NE(todo.getComponent(), nullptr);
    ASSERT_NE(link.getComponent(), nullptr);
    ASSERT_NE(card.getComponent(), nullptr);
    EXPECT_FALSE(todo->isShowing());
    // One tick is enough to destroy the removed rows. Code that holds on to a row across a tick
    // must expect it to be gone.
    w.ticks(1);
    EXPECT_EQ(todo.getComponent(), nullptr);
    EXPECT_EQ(link.getComponent(), nullptr);
    EXPECT_EQ(card.getComponent(), nullptr);
}

TEST(TazzoloLists, LinkWithoutLabelShowsItsAddress)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.setTab(taz::kTabInspo);
    e.linkUrlInput.setText("  https://example.org/mixing  ", false);
    e.linkAddBtn.onClick();
    e.linkLabelInput.setText(" Compression ", false);
    e.linkUrlInput.setText("https://example.org/comp", false);
    e.linkAddBtn.onClick();
    e.linkLabelInput.setText("label only", false);
    e.linkAddBtn.onClick(); // no address: nothing added, nothing cleared

    ASSERT_EQ(e.linkRows.size(), 2);
    // The stored label stays empty; the address is substituted only for display. Writing it into
    // the label would make a link without a label look like one whose label was typed.
    EXPECT_EQ(list(w, taz::tLinks).getChild(0)[taz::pLabel].toString(), "");
    EXPECT_EQ(e.linkRows[0]->openBtn.getButtonText(), "https://example.org/mixing");
    EXPECT_EQ(e.linkRows[0]->openBtn.getTooltip(), "https://example.org/mixing");
    EXPECT_EQ(e.linkRows[1]->openBtn.getButtonText(), "Compression");
    EXPECT_EQ(e.linkRows[1]->openBtn.getTooltip(), "https://example.org/comp");
    EXPECT_EQ(e.linkLabelInput.getText(), "label only");
}

// Each address is put into a stored link, turned into a row and clicked. The launcher and the
// message callback are replaced by recorders, so a case ends either in one recorded command or in
// one message, never both, and no program starts.
TEST(TazzoloLists, LinksOpenOnlyWebAddressesAndNeverThroughAShell)
{
    struct Case
    {
        const char* url;
        const char* opened; // the one argument the opener gets, or none
    };
    const Case cases[] {
        { "https://example.org/a?b=1&c=2#top", "https://example.org/a?b=1&c=2#top" },
        { "http://example.org", "http://example.org" },
        { "HTTPS://example.org/caps", "HTTPS://example.org/caps" },
        // A bare host name is what the user meant as an https address.
        { "youtube.com/watch?v=abc", "https://youtube.com/watch?v=abc" },
        { "example.org:8080/x", "https://example.org:8080/x" },
        // A metacharacter inside a web address is only text: one argument, no shell to read it.
        { "https://example.org/$(touch /tmp/tazzolo-pwned)", nullptr }, // the spaces make it no address
        { "https://example.org/a;b`c`$(d)|e", "https://example.org/a;b`c`$(d)|e" },
        { "; rm -rf ~", nullptr },
        { "$(touch /tmp/tazzolo-pwned)", nullptr },
        { "/usr/bin/xterm", nullptr },
        { "file:///usr/bin/xterm", nullptr },
        { "javascript:alert(1)", nullptr },
        { "-e /bin/sh", nullptr },
        { "ftp://example.org/file", nullptr },
        { "mailto:a@example.org", nullptr },
        { "https://", nullptr },
        { "https:///etc/passwd", nullptr },
        { "https://example.org/\nsecond-line", nullptr },
        { "https://example.org/\ttab", nullptr },
        { "", nullptr },
    };
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    std::vector<juce::StringArray> launched;
    e.launcher = [&launched](const juce::StringArray& argv) {
        launched.push_back(argv);
        return juce::Result::ok();
    };
    juce::StringArray told;
    // Only the message is kept; the first argument is ignored, so a change to it does not affect
    // these checks.
    e.tellUser = [&told](const juce::String&, const juce::String& message) { told.add(message); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Stored as a session file from another machine could hold it, then clicked.
        juce::ValueTree link(taz::tLink);
        link.setProperty(taz::pLabel, "x", nullptr).setProperty(taz::pUrl, juce::String::fromUTF8(c.url), nullptr);
        // Writing the node directly skips the add button, which trims and completes what was
        // typed, so the click sees the raw string. The list is emptied on each pass to make row 0
        // the case under test, and rebuildLinks must follow because the rows are read here
        // straight after the tree is changed.
        auto links = list(w, taz::tLinks);
        links.removeAllChildren(nullptr);
        links.appendChild(link, nullptr);
        e.rebuildLinks();
        ASSERT_EQ(e.linkRows.size(), 1);

        launched.clear();
        told.clear();
        e.linkRows[0]->openBtn.onClick();
        if (c.opened != nullptr)
        {
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], (juce::StringArray { "xdg-open", juce::String::fromUTF8(c.opened) }));
            EXPECT_TRUE(told.isEmpty());
        }
        else
        {
            // Nothing starts, and the user is told why.
            EXPECT_TRUE(launched.empty());
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains("only http and https")) << told[0];
        }
    }
    // The touch commands in the table would create this file if something expanded them. The check
    // assumes that the file is not there before the test starts.
    EXPECT_FALSE(juce::File("/tmp/tazzolo-pwned").exists());

    // An opener that cannot start says so too.
    e.launcher = [](const juce::StringArray&) { return juce::Result::fail("the program \"xdg-open\" was not found"); };
    told.clear();
    e.openLink("https://example.org");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("xdg-open")) << told[0];
}

TEST(TazzoloLists, BareHostNamesAreStoredAsHttpsAddresses)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    // Trimming and completing happen when the link is added, not when it is opened.
    // "localhost:3000" counts as host and port even without a dot, while "mailto:" is left as a
    // scheme, and text with spaces cannot be a host and is stored unchanged.
    const std::pair<const char*, const char*> typed[] {
        { "youtube.com/watch?v=abc", "https://youtube.com/watch?v=abc" },
        { "  www.example.org  ", "https://www.example.org" },
        { "localhost:3000", "https://localhost:3000" },
        { "http://example.org/x", "http://example.org/x" },
        { "mailto:a@example.org", "mailto:a@example.org" }, // kept as typed; refused when clicked
        { "notes about reverb", "notes about reverb" },
    };
    for (const auto& [in, stored] : typed)
    {
        e.linkUrlInput.setText(in, false);
        e.linkAddBtn.onClick();
        // Links pile up over the loop and new ones go to the end, so the last child is the one
        // just added.
        EXPECT_EQ(list(w, taz::tLinks).getChild(list(w, taz::tLinks).getNumChildren() - 1)[taz::pUrl].toString(), stored)
            << in;
    }
}

TEST(TazzoloLists, TheRealOpenerRunsDetachedAndLeavesNoChildBehind)
{
    vantor::test::TempDir dir;
    const auto marker = dir / "opened";
    const auto script = dir / "fake-opener";
    // The script writes its first argument without a trailing newline, so the marker can be
    // compared exactly. The explicit "\n" replaces JUCE's default CR LF, which would leave a
    // carriage return at the end of the "#!/bin/sh" line and keep the script from starting.
    ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" + marker.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_EQ(script.setExecutePermission(true), true);

    // Success means that the program was started, not that it has finished, hence the polling
    // below. The space in the address would show up as a cut-off marker if the argument were split
    // on the way.
    const auto started = taz::launchDetached({ script.getFullPathName(), "https://example.org/a b" });
    ASSERT_TRUE(started.wasOk()) << started.getErrorMessage();
    // Waits at most 200 * 5 ms, one second of sleeping. A file that does not exist yet reads as an
    // empty string, so the loop covers both the time before the marker is created and the time
    // before it is filled.
    for (int i = 0; i < 200 && marker.loadFileAsString().isEmpty(); ++i)
        juce::Thread::sleep(5);
    EXPECT_EQ(marker.loadFileAsString(), "https://example.org/a b"); // one argument, as given
    // The opener was never this process's child: no exited child is left to reap (the test's
    // own X server, if it has one, runs on).
    juce::Thread::sleep(50);
    // With WNOHANG, waitpid returns the id of an exited child, 0 if children exist but none has
    // exited, and -1 if there are none. Both 0 and -1 are fine here. The pause before it gives the
    // script time to exit after writing.
    EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0);

    // Although the opener runs detached, a program that cannot be started must still be reported
    // to the caller, with a message the user can read.
    const auto missing = taz::launchDetached({ "tazzolo-no-such-opener" });
    EXPECT_TRUE(missing.failed());
    EXPECT_TRUE(missing.getErrorMessage().contains("not found")) << missing.getErrorMessage();
}

TEST(TazzoloLists, ClickingThePaintedOpenWordOpensTheLinkAndKeepsIt)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.setTab(taz::kTabInspo);
    std::vector<juce::StringArray> launched;
    e.launcher = [&launched](const juce::StringArray& argv) {
        launched.push_back(argv);
        return juce::Result::ok();
    };
    e.linkLabelInput.setText("mix notes", false);
    e.linkUrlInput.setText("https://example.org/mix", false);
    e.linkAddBtn.onClick();
    ASSERT_EQ(e.linkRows.size(), 1);
    auto* row = e.linkRows[0];

    // Every point of the word lies outside the delete button and opens the link.
    const auto word = row->openLabelArea();
    // The centre and the rightmost column of the word are tried. A rectangle's right edge is
    // exclusive, hence the -1: for a word from x = 400 with width 30 the edge is 430 and the last
    // pixel 429.
    for (const auto p : { word.getCentre(), word.getTopRight().translated(-1, word.getHeight() / 2) })
    {
        // The word may belong to the row itself or lie under openBtn, so the click goes to
        // whichever component is hit there. If it were something else, nothing would be launched
        // and the count below would fall short of two.
        auto* under = row->getComponentAt(p);
        EXPECT_NE(under, &row->delBtn) << p.toString();
        if (under == row)
            row->mouseUp(taztest::mouseAt(*row, p.toFloat()));
        else if (under == &row->openBtn)
            row->openBtn.onClick();
    }
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_EQ(list(w, taz::tLinks).getNumChildren(), 1);
}

TEST(TazzoloLists, CardsMoveAlongTheBoardAndStopAtItsEnds)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    e.setTab(taz::kTabBoard);
    e.cardInput.setText("  mix vocals ", false);
    e.addCardBtn.onClick();
    // This handle stays valid through the whole test, because moving a card changes the columns'
    // children and not the board's own node.
    const auto kanban = list(w, taz::tKanban);
    EXPECT_EQ(cardsIn(kanban.getChild(0)), juce::StringArray { "mix vocals" });
    EXPECT_TRUE(e.cardInput.isEmpty());

    // The card starts in the first column, so three clicks to the right lead to Doing, Done, and
    // Done again: at the last column the click has no effect.
    const char* expected[] { "Doing", "Done", "Done" };
    for (const char* column : expected)
    {
        // The row is looked up on every pass, since a move replaces it and the tick may delete the
        // old one.
        auto* row = findCard(e, "mix vocals");
        ASSERT_NE(row, nullptr);
        row->rightBtn.onClick();
        w.ticks(1);
        // Every column is checked, not only the target: the card must be present where the name
        // matches and absent elsewhere, which rules out both a lost card and one left behind as a
        // copy.
        for (const auto& col : kanban)
            EXPECT_EQ(cardsIn(col).contains("mix vocals"), col[taz::pName].toString() == column) << column;
    }
    // Its row now sits in the third column, first place.
    EXPECT_EQ(inEditor(e, *findCard(e, "mix vocals")), juce::Rectangle<int>(14 + 2 * 161, 160, 149, 60));

    // Two clicks would bring the card from the third column to the first; the third click checks
    // that it stops there.
    for (int i = 0; i < 3; ++i)
    {
        findCard(e, "mix vocals")->leftBtn.onClick();
        w.ticks(1);
    }
    EXPECT_EQ(cardsIn(kanban.getChild(0)), juce::StringArray { "mix vocals" });

    // Card text edits write the node; a card moved lands at the end of its new column.
    e.cardInput.setText("second", false);
    e.addCardBtn.onClick();
    findCard(e, "second")->textLabel.setText("master", juce::sendNotificationSync);
    // Renaming keeps the card's place: "master" is still second, where "second" had been appended.
    EXPECT_EQ(cardsIn(kanban.getChild(0)), (juce::StringArray { "mix vocals", "master" }));
    findCard(e, "mix vocals")->delBtn.onClick();
    EXPECT_EQ(cardsIn(kanban.getChild(0)), juce::StringArray { "master" });
}

TEST(TazzoloLists, ThirtyCardsInAColumnScrollIntoReachAndMove)
{
    // Both the full size and the smallest full size are tried, since the visible part of the board
    // changes with the window.
    for (const auto& [width, height] : { std::pair { taz::kFullW, taz::kFullH }, { taz::kFullMinW, taz::kFullMinH } })
    {
        SCOPED_TRACE(width);
        // The thirty cards are written into the processor's state by the setup callback, and the
        // window is taken out of its minimized form in the same step, so the test needs no expand
        // or rebuild call of its own.
        OpenEditor w([](TazzoloProcessor& p) {
            p.state.setProperty(taz::pMin, false, nullptr);
            auto first = p.state.getChildWithName(taz::tKanban).getChild(0);
            for (int i = 1; i <= 30; ++i)
                first.appendChild(juce::ValueTree(taz::tCard).setProperty(taz::pText, "card " + juce::String(i), nullptr),
                                  nullptr);
        });
        auto& e = w.e();
        e.setSize(width, height);
        e.setTab(taz::kTabBoard);
        auto* last = findCard(e, "card 30");
        ASSERT_NE(last, nullptr);
        const auto window = e.getLocalBounds();
        // Clipping to the window leaves only the part of the board that can really be seen, in
        // case the viewport reaches beyond the window's edge.
        const auto view = inEditor(e, e.boardView).getIntersection(window);
        EXPECT_FALSE(view.contains(inEditor(e, *last))); // at first far below the window

        // The wheel over the board brings it into the view, whole.
        for (int turn = 0; turn < 200 && ! view.contains(inEditor(e, *last)); ++turn)
            taztest::wheelAt(w, view.getCentre().toFloat(), -0.5f);
        ASSERT_TRUE(view.contains(inEditor(e, *last))) << inEditor(e, *last).toString() << " in " << view.toString();

        // And a click on its ">" moves it to the next list.
        taztest::clickAt(w, inEditor(e, last->rightBtn).getCentre().toFloat());
        w.ticks(1);
        const auto kanban = list(w, taz::tKanban);
        EXPECT_EQ(kanban.getChild(0).getNumChildren(), 29);
        EXPECT_EQ(cardsIn(kanban.getChild(1)), juce::StringArray { "card 30" });
    }
}

TEST(TazzoloLists, ColumnsDeleteWithTheirCardsDownToTheLastOne)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    const auto kanban = list(w, taz::tKanban);
    e.cardInput.setText("in first", false);
    e.addCardBtn.onClick();

    // The card was added to the first column, so removing that column must also take its row off
    // the board.
    e.colDeleteBtns[0]->onClick();
    ASSERT_EQ(kanban.getNumChildren(), 2);
    EXPECT_EQ(kanban.getChild(0)[taz::pName].toString(), "Doing");
    EXPECT_EQ(e.cardRows.size(), 0);
    // After the first deletion the remaining columns move up: "Doing" is now 0 and "Done" is 1, so
    // index 1 removes "Done". Buttons must be fetched by their current index after each change.
    e.colDeleteBtns[1]->onClick();
    ASSERT_EQ(kanban.getNumChildren(), 1);
    ASSERT_EQ(e.colDeleteBtns.size(), 1);
    // The only column left cannot be deleted: the click leaves the board as it is, with its name.
    e.colDeleteBtns[0]->onClick();
    w.ticks(1);
    EXPECT_EQ(kanban.getNumChildren(), 1);
    EXPECT_EQ(kanban.getChild(0)[taz::pName].toString(), "Doing");

    // A list thrown away with one click can be had back, cards and place and all.
    e.addListBtn.onClick();
    e.cardInput.setText("keep me", false);
    e.addCardBtn.onClick(); // into the first list, "Doing"
    e.colDeleteBtns[0]->onClick();
    w.ticks(1);
    ASSERT_EQ(kanban.getNumChildren(), 1);
    ASSERT_TRUE(e.undoBar.isOffering());
    EXPECT_TRUE(e.undoBar.message.getText().contains("1 card")) << e.undoBar.message.getText();
    e.undoBar.undoBtn.onClick();
    w.ticks(1);
    ASSERT_EQ(kanban.getNumChildren(), 2);
    EXPECT_EQ(kanban.getChild(0)[taz::pName].toString(), "Doing");
    EXPECT_EQ(cardsIn(kanban.getChild(0)), juce::StringArray { "keep me" });
    EXPECT_FALSE(e.undoBar.isVisible());
    // Closing the offer keeps the loss.
    e.colDeleteBtns[1]->onClick();
    e.undoBar.closeBtn.onClick();
    EXPECT_FALSE(e.undoBar.isOffering());
    EXPECT_EQ(kanban.getNumChildren(), 1);

    // Names are edited in place.
    e.colLabels[0]->setText("Mixing", juce::sendNotificationSync);
    EXPECT_EQ(kanban.getChild(0)[taz::pName].toString(), "Mixing");
}

TEST(TazzoloLists, NewListsAppendAndTheSeventhReusesTheFirstColour)
{
    OpenEditor w;
    w.expand();
    auto& e = w.e();
    auto kanban = list(w, taz::tKanban);
    // A new session has three columns, so four more give the seven that the colour check needs.
    for (int i = 0; i < 4; ++i)
        e.addListBtn.onClick();
    ASSERT_EQ(kanban.getNumChildren(), 7);
    EXPECT_EQ(kanban.getChild(6)[taz::pName].toString(), "New list");
    EXPECT_EQ(e.colLabels[6]->getText(), "New list");

    // Columns 0, 5 and 6 test the wrap of the six colours: 5 takes the last one and 6 starts
    // again, as 6 % 6 = 0. The cards go straight into the tree, so rebuildKanban must run before
    // their rows can be found.
    for (int col : { 0, 5, 6 })
    {
        juce::ValueTree card(taz::tCard);
        card.setProperty(taz::pText, "c" + juce::String(col), nullptr);
        kanban.getChild(col).appendChild(card, nullptr);
    }
    e.rebuildKanban();
    EXPECT_EQ(findCard(e, "c0")->colour, e.palette.columns[0]);
    EXPECT_EQ(findCard(e, "c5")->colour, e.palette.columns[5]);
    EXPECT_EQ(findCard(e, "c6")->colour, e.palette.columns[0]);
    // Seven columns do not fit at their narrowest: they keep that width and scroll sideways.
    EXPECT_EQ(findCard(e, "c6")->getX(), 6 + 6 * taz::kMinColumnW);
    EXPECT_GT(e.board.getWidth(), e.boardView.getWidth());
    EXPECT_TRUE(e.boardView.isHorizontalScrollBarShown());

    // "+ card" on a stored board without columns adds nothing but still clears the input.
    kanban.removeAllChildren(nullptr);
    e.rebuildKanban();
    e.cardInput.setText("orphan", false);
    e.addCardBtn.onClick();
    EXPECT_EQ(kanban.getNumChildren(), 0);
    EXPECT_TRUE(e.cardInput.isEmpty());
}

// The danger in loading is a row or listener that still holds a node of the old tree: its edits
// would vanish from the session without an error. The test therefore edits through every kind of
// control after the load, then checks both trees.
TEST(TazzoloLists, WindowFollowsALoadedSessionAndEditsLandInIt)
{
    // The session that will be loaded.
    TazzoloProcessor source;
    source.stopTimer();
    {
        auto& s = source.state;
        s.setProperty(taz::pTrack, "Loaded song", nullptr);
        s.setProperty(taz::pNotes, "loaded notes", nullptr);
        s.setProperty(taz::pTrim, -3.5, nullptr);
        s.setProperty(taz::pMin, false, nullptr);
        juce::ValueTree item(taz::tItem);
        item.setProperty(taz::pText, "loaded task", nullptr).setProperty(taz::pDone, false, nullptr);
        s.getChildWithName(taz::tTodos).appendChild(item, nullptr);
        juce::ValueTree link(taz::tLink);
        link.setProperty(taz::pLabel, "ref", nullptr).setProperty(taz::pUrl, "https://example.org", nullptr);
        s.getChildWithName(taz::tLinks).appendChild(link, nullptr);
        juce::ValueTree card(taz::tCard);
        card.setProperty(taz::pText, "loaded card", nullptr);
        s.getChildWithName(taz::tKanban).getChild(1).appendChild(card, nullptr);
    }
    const auto blob = vantor::test::stateOf(source);

    OpenEditor w;
    auto& e = w.e();
    e.todoInput.setText("old task", false);
    e.todoAddBtn.onClick();
    // Holding this handle keeps the replaced tree alive, so it can still be inspected after the
    // processor has moved to the loaded one.
    const auto oldTree = w.state();

    taztest::loadState(*w.processor, blob);
    // The window catches up with the new state only once pending notifications have been
    // delivered, so this must come before anything in the editor is checked.
    w.deliverChanges();
    // ValueTree compares identity and not content, so this proves that the state is a different
    // tree and not the old one filled with new values.
    ASSERT_NE(w.state(), oldTree);

    EXPECT_EQ(e.trackLabel.getText(), "Loaded song");
    EXPECT_EQ(e.notesEditor.getText(), "loaded notes");
    EXPECT_DOUBLE_EQ(e.trimSlider.getValue(), -3.5);
    EXPECT_FALSE(e.minimized); // the loaded session was left full size
    ASSERT_EQ(e.todoRows.size(), 1);
    EXPECT_EQ(e.todoRows[0]->textLabel.getText(), "loaded task");
    ASSERT_EQ(e.linkRows.size(), 1);
    EXPECT_EQ(e.linkRows[0]->openBtn.getButtonText(), "ref");
    ASSERT_EQ(e.cardRows.size(), 1);
    EXPECT_EQ(e.cardRows[0]->textLabel.getText(), "loaded card");

    // Every kind of edit now reaches the new tree, and the replaced one stays as it was.
    const auto oldXml = oldTree.toXmlString();
    auto& check = e.todoRows[0]->check;
    check.mouseUp(taztest::mouseAt(check, { 5, 5 }));
    e.todoRows[0]->textLabel.setText("edited task", juce::sendNotificationSync);
    e.cardRows[0]->textLabel.setText("edited card", juce::sendNotificationSync);
    e.notesEditor.setText("typed after load");
    e.trackLabel.setText("Renamed", juce::sendNotificationSync);
    e.trimSlider.setValue(2.0, juce::sendNotificationSync);
    e.todoInput.setText("added after load", false);
    e.todoAddBtn.onClick();
    w.deliverChanges(); // the notes field reports its change asynchronously

    const auto now = w.state();
    const auto todos = now.getChildWithName(taz::tTodos);
    ASSERT_EQ(todos.getNumChildren(), 2);
    EXPECT_TRUE((bool) todos.getChild(0)[taz::pDone]);
    EXPECT_EQ(todos.getChild(0)[taz::pText].toString(), "edited task");
    EXPECT_EQ(todos.getChild(1)[taz::pText].toString(), "added after load");
    EXPECT_EQ(now.getChildWithName(taz::tKanban).getChild(1).getChild(0)[taz::pText].toString(), "edited card");
    EXPECT_EQ(now[taz::pNotes].toString(), "typed after load");
    EXPECT_EQ(now[taz::pTrack].toString(), "Renamed");
    EXPECT_DOUBLE_EQ((double) now[taz::pTrim], 2.0);
    // The trim is stored in decibels, but the processor keeps a linear factor: 2 dB gives
    // 10^(2/20), about 1.259. The edit must reach both.
    EXPECT_FLOAT_EQ(w.processor->trimGain.load(), std::pow(10.0f, 2.0f / 20.0f));
    EXPECT_EQ(oldTree.toXmlString(), oldXml);
}
