// The window's list pages: the to-do list, the links and the kanban board, their layout,
// rebuilding their rows from the session, and what their add and delete buttons do.
#include "editor/TazzoloEditor.h"

#include "editor/TazzoloPalette.h"
#include "plugin/TazzoloProcessor.h"

namespace
{
constexpr int kRowHeight = 38;

// Keeps the tCol children in tree order. Other children are skipped, so a position in this vector
// can differ from the child index that kan.indexOf gives: onMove works with the first,
// deleteColumn with the second.
std::vector<juce::ValueTree> columnsOf(const juce::ValueTree& kanban)
{
    std::vector<juce::ValueTree> cols;
    for (auto c : kanban)
        if (c.hasType(taz::tCol))
            cols.push_back(c);
    return cols;
}

// Trees compare by the node they refer to, not by content, so two lists with the same name stay
// distinct. Returns -1 when the column is not there.
int indexIn(const std::vector<juce::ValueTree>& cols, const juce::ValueTree& col)
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == col)
            return (int) i;
    return -1;
}

int cardsIn(const juce::ValueTree& col)
{
    int n = 0;
    for (const auto& card : col)
        n += card.hasType(taz::tCard) ? 1 : 0;
    return n;
}

// A button as wide as the layout wants it, or wider when its text needs it.
int widthFor(const juce::TextButton& b, int wanted, int height)
{
    return juce::jmax(wanted, TazzoLNF::buttonWidthFor(b.getButtonText(), height));
}
} // namespace

//==============================================================================
void TazzoloEditor::layoutListPages(int W, int H)
{
    // The clamps at zero keep sizes from going negative in a tiny window. At W 500 and H 640, T is
    // 472, A is 464 and R2 is 32, so the rows get 424 pixels, from y 172 to 596.
    const int T = juce::jmax(0, W - 28);
    const int A = juce::jmax(0, juce::jmax(0, H - 170) - 6);
    const int R2 = juce::jmin(32, A);
    const juce::Rectangle<int> view(14, 140 + R2, T, juce::jmax(0, A - R2 - 8));

    const int addW = juce::jmin(widthFor(todoAddBtn, 64, R2), T);
    todoAddBtn.setBounds(14 + T - addW, 132, addW, R2);
    todoInput.setBounds(14, 132, juce::jmax(0, T - addW - 8), R2);

    // The button takes its width first and the two inputs share the rest. With T 472 and a button
    // 84 wide, M is 380: the label runs from 14 to 140, the address from 146 to 394, and the
    // button starts at 402.
    const int linkW = juce::jmin(widthFor(linkAddBtn, 84, R2), T);
    const int M = juce::jmax(0, T - linkW - 8);
    linkAddBtn.setBounds(14 + T - linkW, 132, linkW, R2);
    linkLabelInput.setBounds(14, 132, M / 3, R2);
    linkUrlInput.setBounds(20 + M / 3, 132, juce::jmax(0, M - M / 3 - 6), R2);

    const auto placeRows = [&view](juce::Viewport& v, juce::Component& list, int rows, auto& owned) {
        v.setBounds(view);
        const int listW = juce::jmax(0, view.getWidth() - 8);
        // The list fills the view at least and grows past it with its rows: in a view of 424
        // pixels, 11 rows (418) fit and 12 (456) scroll.
        list.setSize(listW, juce::jmax(kRowHeight * rows, view.getHeight()));
        for (int i = 0; i < owned.size(); ++i)
            owned[i]->setBounds(0, kRowHeight * i, listW, kRowHeight);
    };
    placeRows(todoView, todoList, todoRows.size(), todoRows);
    placeRows(linkView, linkList, linkRows.size(), linkRows);
}

int TazzoloEditor::columnWidth(int columns) const
{
    // Columns share the view until they would get narrower than a card can be read in.
    const int shown = boardView.getMaximumVisibleWidth();
    // paintBoardColumns takes its column width from here, while layoutBoard works out its own
    // before the scroll bars settle, so a change to the rule must be made in both places.
    return juce::jmax(taz::kMinColumnW, shown / juce::jmax(1, columns));
}

void TazzoloEditor::layoutBoard(int W, int H)
{
    const int L1 = juce::jmin(widthFor(addListBtn, 60, 28), juce::jmax(0, W - 24));
    addListBtn.setBounds(W - 12 - L1, 96, L1, 28);
    // The gap may shrink, even below zero, so that rest does not go negative. With W 500 and
    // buttons of 60 and 56, rest is 410: the input ends at 358, addCardBtn spans 366 to 422 and
    // addListBtn starts at 428.
    const int g = juce::jmin(6, W - 24 - L1);
    const int rest = W - 24 - L1 - g;
    const int L2 = juce::jmin(widthFor(addCardBtn, 56, 28), juce::jmax(0, rest));
    addCardBtn.setBounds(12 + rest - L2, 96, L2, 28);
    cardInput.setBounds(12, 96, juce::jmax(0, rest - L2 - 8), 28);

    // The board scrolls: down when a column holds more cards than the window shows, across
    // when more columns than fit at their narrowest.
    boardView.setBounds(8, 128, juce::jmax(0, W - 16), juce::jmax(0, H - 128 - 38));
    const int n = juce::jmax(1, colLabels.size());
    int tallest = 0;
    for (const auto& slot : cardSlots)
        tallest = juce::jmax(tallest, slot.y + 1);
    const int contentH = taz::kCardsTop + tallest * taz::kCardPitch + 6;
    const int sb = boardView.getScrollBarThickness();
    const int viewW = boardView.getWidth(), viewH = boardView.getHeight();
    // Each scroll bar takes room from the other direction: an across bar lowers the visible
    // height, which can call for a down bar that was not needed at first. One correction is
    // enough, because across is true only when the columns already stand at kMinColumnW, and less
    // width cannot undo that.
    bool down = contentH > viewH;
    int cw = juce::jmax(taz::kMinColumnW, (viewW - (down ? sb : 0)) / n);
    const bool across = n * cw > viewW - (down ? sb : 0);
    if (across && ! down && contentH > viewH - sb)
    {
        down = true;
        cw = juce::jmax(taz::kMinColumnW, (viewW - sb) / n);
    }
    board.setSize(juce::jmax(n * cw, viewW - (down ? sb : 0)), juce::jmax(contentH, viewH - (across ? sb : 0)));

    for (int i = 0; i < colLabels.size(); ++i)
    {
        const int x = 3 + i * cw; // the column's panel
        colDeleteBtns[i]->setBounds(x + cw - 6 - 26, 2, 20, 20);
        // The first 30 pixels are left to the card count that paintBoardColumns draws, and the
        // label ends 2 pixels before the delete button.
        colLabels[i]->setBounds(x + 30, 3, juce::jmax(0, cw - 6 - 30 - 28), 18);
    }
    for (int i = 0; i < cardRows.size() && i < (int) cardSlots.size(); ++i)
    {
        const auto slot = cardSlots[(size_t) i];
        cardRows[i]->setBounds(6 + slot.x * cw, taz::kCardsTop + taz::kCardPitch * slot.y, cw - 12, 60);
    }
}

//==============================================================================
template <typename T>
void TazzoloEditor::retire(juce::OwnedArray<T>& rows)
{
    // Rows leave the window but stay alive in retired, because a rebuild can be started by one of
    // them: a click on a column's delete button gets here through deleteColumn and rebuildKanban
    // while its onClick is still running. Destroying the button at this point would free a
    // callback in use.
    while (! rows.isEmpty())
    {
        std::unique_ptr<juce::Component> c(rows.removeAndReturn(rows.size() - 1));
        c->setVisible(false);
        if (auto* parent = c->getParentComponent())
            parent->removeChildComponent(c.get());
        retired.push_back(std::move(c));
    }
}

void TazzoloEditor::rebuildTodos()
{
    retire(todoRows);
    for (auto item : proc.getOrMake(taz::tTodos))
    {
        if (! item.hasType(taz::tItem))
            continue;
        auto* row = todoRows.add(new TodoRow(item, palette, [this] { rebuildTodos(); }));
        todoList.addAndMakeVisible(row);
    }
    resized();
}

void TazzoloEditor::rebuildLinks()
{
    retire(linkRows);
    for (auto link : proc.getOrMake(taz::tLinks))
    {
        if (! link.hasType(taz::tLink))
            continue;
        auto* row = linkRows.add(new LinkRow(link, palette, [this] { rebuildLinks(); }));
        row->openUrl = [this](const juce::String& url) { openLink(url); };
        linkList.addAndMakeVisible(row);
    }
    resized();
}

// colLabels and colDeleteBtns hold one entry per list, cardRows and cardSlots one per card in the
// same order. layoutBoard pairs them by index, so they are emptied and refilled together.
void TazzoloEditor::rebuildKanban()
{
    retire(cardRows);
    retire(colLabels);
    retire(colDeleteBtns);
    cardSlots.clear();

    const auto kanban = proc.getOrMake(taz::tKanban);
    const auto cols = columnsOf(kanban);
    for (size_t i = 0; i < cols.size(); ++i)
    {
        auto col = cols[i];
        const auto colour = palette.columns[i % palette.columns.size()];

        auto* name = colLabels.add(new juce::Label());
        name->setText(taz::shownText(col[taz::pName].toString()), juce::dontSendNotification);
        name->setEditable(true, false, false);
        name->setJustificationType(juce::Justification::centred);
        // White on the column's header (its colour, made dark or light enough) where it
        // reads, else the theme's dark ink.
        const auto onColour = taz::textOn(taz::readableFill(colour, palette), palette);
        name->setColour(juce::Label::textColourId, onColour);
        name->setFont(taz::tw(11.0f, false));
        taz::styleEditableLabel(*name, palette);
        // col is a handle to the session's own node, so the lambda's copy writes straight to it.
        // name stays valid because the label owns this lambda.
        name->onTextChange = [col, name]() mutable { col.setProperty(taz::pName, name->getText(), nullptr); };
        board.addAndMakeVisible(name);

        auto* del = colDeleteBtns.add(new juce::TextButton("x"));
        taz::styleFlatButton(*del, onColour.withAlpha(0.85f));
        del->setTooltip("Delete this list and its cards");
        del->onClick = [this, col] { deleteColumn(col); };
        board.addAndMakeVisible(del);

        int place = 0;
        for (auto card : col)
        {
            if (! card.hasType(taz::tCard))
                continue;
            cardSlots.push_back({ (int) i, place++ });
            // Moves the card by offset lists, looking up its place at the time of the move. With
            // three lists, a card at 1 moved by 1 goes to 2, and a further step to 3 is refused. A
            // card no longer under a list gives at -1 and is left alone.
            const auto onMove = [this, card](int offset) mutable {
                auto kan = proc.getOrMake(taz::tKanban);
                const auto all = columnsOf(kan);
                auto from = card.getParent();
                const int at = indexIn(all, from);
                const int target = at + offset;
                if (at < 0 || target < 0 || target >= (int) all.size())
                    return;
                // A node can have only one parent, so the card leaves its list before it is
                // appended to the end of the other.
                from.removeChild(card, nullptr);
                juce::ValueTree(all[(size_t) target]).appendChild(card, nullptr);
                rebuildKanban();
            };
            const auto onDelete = [this, card]() mutable {
                card.getParent().removeChild(card, nullptr);
                rebuildKanban();
            };
            auto* row = cardRows.add(new CardRow(card, palette, colour, onMove, onDelete));
            board.addAndMakeVisible(row);
        }
    }
    resized();
}

void TazzoloEditor::deleteColumn(juce::ValueTree col)
{
    auto kan = proc.getOrMake(taz::tKanban);
    if (columnsOf(kan).size() <= 1 || col.getParent() != kan)
        return; // the last list stays
    // Read before the removal, while col still has an index in kan.
    const int at = kan.indexOf(col);
    const int cards = cardsIn(col);
    kan.removeChild(col, nullptr);
    rebuildKanban();
    // One click threw the list and its cards away: it can be had back.
    offerUndo(cards == 0 ? juce::String("List deleted.")
                         : "List deleted (" + juce::String(cards) + (cards == 1 ? " card)." : " cards)."),
              [this, col, at] {
                  // The board may have changed since the deletion. A list that has a parent again
                  // is not added twice, and the index is capped: at 3 with two children left puts
                  // the list last.
                  auto kanban = proc.getOrMake(taz::tKanban);
                  if (! col.getParent().isValid())
                      kanban.addChild(col, juce::jmin(at, kanban.getNumChildren()), nullptr);
                  rebuildKanban();
              });
}

void TazzoloEditor::addTodo()
{
    const auto t = todoInput.getText().trim();
    if (t.isEmpty())
        return;
    juce::ValueTree item(taz::tItem);
    item.setProperty(taz::pText, t, nullptr);
    item.setProperty(taz::pDone, false, nullptr);
    proc.getOrMake(taz::tTodos).appendChild(item, nullptr);
    todoInput.clear();
    rebuildTodos();
}

void TazzoloEditor::addLink()
{
    // A bare host name ("youtube.com/...") is what the user meant as an https address.
    const auto u = taz::withScheme(linkUrlInput.getText());
    if (u.isEmpty())
        return;
    juce::ValueTree link(taz::tLink);
    link.setProperty(taz::pLabel, linkLabelInput.getText().trim(), nullptr);
    link.setProperty(taz::pUrl, u, nullptr);
    proc.getOrMake(taz::tLinks).appendChild(link, nullptr);
    linkLabelInput.clear();
    linkUrlInput.clear();
    rebuildLinks();
}

void TazzoloEditor::addCard()
{
    const auto t = cardInput.getText().trim();
    if (t.isEmpty())
        return;
    const auto cols = columnsOf(proc.getOrMake(taz::tKanban));
    if (! cols.empty())
    {
        juce::ValueTree card(taz::tCard);
        card.setProperty(taz::pText, t, nullptr);
        // cols is const, so the card is appended through a fresh handle to the same node. New
        // cards go to the end of the first list.
        juce::ValueTree(cols.front()).appendChild(card, nullptr);
    }
    cardInput.clear();
    rebuildKanban();
}

void TazzoloEditor::addList()
{
    juce::ValueTree col(taz::tCol);
    col.setProperty(taz::pName, "New list", nullptr);
    proc.getOrMake(taz::tKanban).appendChild(col, nullptr);
    rebuildKanban();
}

void TazzoloEditor::openLink(const juce::String& url)
{
    // A link that cannot be opened says why, instead of nothing happening.
    if (const auto opened = taz::openLink(url, launcher); opened.failed())
        tellUser("Open link", opened.getErrorMessage());
}
