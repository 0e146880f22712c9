/*
 * Shows the conversation as a scrolling column of wrapped lines and opens the store when a
 * matching one is clicked. setLines() reuses entries it already has and lays out the new ones;
 * layOut() positions the glyphs from the entry's own origin, and updateContentSize() then stacks
 * the entries by setting their tops. Painting and hit testing both binary search those tops, so
 * any change of height must be followed by updateContentSize(). Until the view has a usable width,
 * entries stay without layout, and resized() catches up on them.
 */
#include "ChatLog.h"

#include "ChatBot.h"
#include "Conversation.h"
#include "HalcyraLookAndFeel.h"
#include "VantorBrand.h"

#include <algorithm>

namespace
{
constexpr float kFontHeight = 13.5f;
// The fixed pitch of all rows: an entry wrapped into three rows is 45 high.
constexpr float kRowHeight = 15.0f;
constexpr int kPadLeft = 4;
constexpr int kPadTop = 3;
constexpr int kPadRight = 3;
// How many of the oldest shown lines may drop off while the rest stay laid out.
constexpr int kMaxDroppedLines = 16;

namespace conv = halcyra::conversation;

// Puts the glyphs of all parts, in order, into rows no wider than `width`: a row ends at its
// last space, or inside a word that alone is wider than the row. Returns the row count. The
// glyphs are scanned once, plus once more for those carried to a new row.
int wrapIntoRows(std::initializer_list<juce::GlyphArrangement*> parts, float width)
{
    // One flat list lets a row break fall in the label or the body alike. The pointers stay valid
    // because no glyphs are added to the parts meanwhile.
    std::vector<juce::PositionedGlyph*> glyphs;
    for (auto* part : parts)
        for (int i = 0; i < part->getNumGlyphs(); ++i)
            glyphs.push_back(&part->getGlyph(i));
    if (glyphs.empty())
        return 1;

    struct Row
    {
        // Index of the row's first glyph, and that glyph's left edge in the line as it was before
        // wrapping.
        size_t start;
        float x;
    };
    std::vector<Row> rows { { 0, glyphs[0]->getLeft() } };
    size_t lastBreak = 0; // first glyph after a space in this row; 0 for none
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const auto& glyph = *glyphs[i];
        if (glyph.isWhitespace())
        {
            // Spaces are never tested against the width, so they may hang over the right edge, and
            // no row after the first begins with one.
            lastBreak = i + 1;
            continue;
        }
        const auto& row = rows.back();
        // Positions are still those of the unwrapped line. With width 100 and a row starting at x
        // 0, a glyph ending at 104 in a word that starts at 80 moves the break to that word;
        // measured from the new row, the glyph ends at 24. Requiring i > row.start gives each row
        // at least one glyph, so the scan advances even if a single glyph is too wide.
        if (i > row.start && glyph.getRight() - row.x > width)
        {
            const size_t at = lastBreak > row.start ? lastBreak : i;
            rows.push_back({ at, glyphs[at]->getLeft() });
            lastBreak = 0;
            i = at; // the new row's first glyph always fits
        }
    }

    for (size_t r = 0; r < rows.size(); ++r)
    {
        const size_t end = r + 1 < rows.size() ? rows[r + 1].start : glyphs.size();
        // Done only after the scan, which needs the unwrapped positions. A second row that started
        // at x 80 moves 80 left and 15 down.
        for (size_t i = rows[r].start; i < end; ++i)
            glyphs[i]->moveBy(-rows[r].x, (float) r * kRowHeight);
    }
    return (int) rows.size();
}
} // namespace

namespace halcyra
{
std::array<ChatRun, 2> chatRuns(const juce::String& line, const juce::String& userHandle, const ChatColours& colours)
{
    const bool fromUser = conv::isUserLine(line);
    const auto body = conv::bodyOf(line);
    ChatRun label { (fromUser ? userHandle : juce::String(kBotName)) + ": ", fromUser ? colours.userName : colours.link,
                    true };
    // Only the maker's domain gives the body the link colour; lineOpensStore() also accepts a few
    // phrases.
    ChatRun text { body, body.containsIgnoreCase(vantor::kMakerDomain) ? colours.link : colours.text, false };
    return { label, text };
}
} // namespace halcyra

//==============================================================================
struct ChatLog::Entry
{
    // The line as stored, with its prefix; setLines() compares this to recognise entries it can
    // keep.
    juce::String line;
    juce::GlyphArrangement label, body;
    // top is set by updateContentSize(), in the coordinates of the scrolled content.
    float top = 0.0f, height = kRowHeight;
    bool laidOut = false;
};

// The scrolled content: paints the entries that meet the clip.
class ChatLog::Lines : public juce::Component
{
public:
    explicit Lines(const ChatLog& o) : owner(o) { setOpaque(false); }

    void paint(juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds().toFloat();
        const auto& entries = owner.entries;
        // Finds the first entry whose bottom edge reaches the clip. The search relies on entries
        // being stacked in order without overlap.
        auto it = std::lower_bound(entries.begin(), entries.end(), clip.getY(),
                                   [](const auto& e, float y) { return e->top + e->height < y; });
        for (; it != entries.end() && (*it)->top < clip.getBottom(); ++it)
        {
            const auto& e = **it;
            const auto runs = halcyra::chatRuns(e.line, owner.handle, owner.colours);
            const auto at = juce::AffineTransform::translation((float) kPadLeft, e.top);
            g.setColour(runs[0].colour);
            e.label.draw(g, at);
            g.setColour(runs[1].colour);
            e.body.draw(g, at);
        }
    }

private:
    const ChatLog& owner;
};

ChatLog::ChatLog() : lines(std::make_unique<Lines>(*this))
{
    // false leaves ownership with the unique_ptr; the viewport is declared after it and so is
    // destroyed before its content.
    viewport.setViewedComponent(lines.get(), false);
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(10);
    // Clicks on the text land on the inner component, so the log has to listen there to get them
    // in mouseUp().
    lines->addMouseListener(this, false);
    addAndMakeVisible(viewport);
    setOpaque(true);
}

ChatLog::~ChatLog() { lines->removeMouseListener(this); }

float ChatLog::wrapWidth() const
{
    // The scroll bar's width is taken off even while the bar is hidden, so its appearance does not
    // change the wrapping. A 300 wide view leaves 283. Before the first sizing the result is
    // negative.
    return (float) (viewport.getWidth() - viewport.getScrollBarThickness() - kPadLeft - kPadRight);
}

void ChatLog::layOut(Entry& e) const
{
    const auto runs = halcyra::chatRuns(e.line, handle, colours);
    const auto bold = win95Font(kFontHeight, true), plain = win95Font(kFontHeight, false);
    const float baseline = juce::jmax(bold.getAscent(), plain.getAscent());
    e.label.clear();
    e.body.clear();
    e.label.addLineOfText(bold, runs[0].text, 0.0f, baseline);
    // The body starts where the bold label ends, on the same baseline, so both wrap as one line.
    e.body.addLineOfText(plain, runs[1].text, bold.getStringWidthFloat(runs[0].text), baseline);
    e.height = (float) wrapIntoRows({ &e.label, &e.body }, juce::jmax(1.0f, wrapWidth())) * kRowHeight;
    e.laidOut = true;
}

void ChatLog::setLines(const juce::StringArray& newLines)
{
    // Usually the same lines with some added at the end, perhaps the oldest gone.
    const int oldCount = (int) entries.size();
    int dropped = oldCount;
    // Looks for the smallest number of dropped lines that makes the rest a prefix of the new list.
    // From A B C D to C D E: 0 fails as four lines cannot fit in three, 1 fails as B is not C, 2
    // matches, so only E is laid out. If nothing matches, dropped keeps its initial value and all
    // entries are rebuilt.
    for (int d = 0; d <= juce::jmin(oldCount, kMaxDroppedLines); ++d)
    {
        const int kept = oldCount - d;
        if (kept > newLines.size())
            continue;
        bool same = true;
        for (int i = 0; i < kept && same; ++i)
            same = entries[(size_t) (d + i)]->line == newLines[i];
        if (same)
        {
            dropped = d;
            break;
        }
    }

    entries.erase(entries.begin(), entries.begin() + dropped);
    const bool canLayOut = wrapWidth() > 0.0f;
    for (int i = (int) entries.size(); i < newLines.size(); ++i)
    {
        auto e = std::make_unique<Entry>();
        e->line = newLines[i];
        if (canLayOut)
            layOut(*e);
        entries.push_back(std::move(e));
    }
    updateContentSize(true);
}

void ChatLog::setHandle(const juce::String& userHandle)
{
    if (userHandle == handle)
        return;
    handle = userHandle;
    // Only the user's labels change.
    if (wrapWidth() > 0.0f)
        for (auto& e : entries)
            if (conv::isUserLine(e->line))
                layOut(*e);
    // Heights may have changed with the label's width, so the entries are stacked again, but the
    // reader's scroll position is kept.
    updateContentSize(false);
}

void ChatLog::setColours(const halcyra::ChatColours& c)
{
    colours = c;
    // The scroll bar keeps its own colour, so it has to be told; the text picks up the new ones on
    // repaint.
    viewport.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, c.text.withAlpha(0.3f));
    repaint();
}

void ChatLog::setBottomStrip(int height)
{
    bottomStrip = juce::jmax(0, height);
    // Called directly because the component's own size has not changed. The wrap width stays the
    // same, so lines already laid out are left alone.
    resized();
}

void ChatLog::relayoutAll()
{
    if (wrapWidth() <= 0.0f)
        return;
    for (auto& e : entries)
        layOut(*e);
}

void ChatLog::updateContentSize(bool scrollToEnd)
{
    // Entries of one and two rows get tops 3 and 18 and end at 48; with the bottom padding the
    // content is 51 high.
    float y = (float) kPadTop;
    for (auto& e : entries)
    {
        e->top = y;
        y += e->height;
    }
    const int viewW = viewport.getWidth() - viewport.getScrollBarThickness();
    lines->setSize(juce::jmax(0, viewW), (int) std::ceil(y) + kPadTop);
    if (scrollToEnd)
        viewport.setViewPosition(0, juce::jmax(0, lines->getHeight() - viewport.getHeight()));
    lines->repaint();
}

void ChatLog::resized()
{
    const float before = wrapWidth();
    viewport.setBounds(getLocalBounds().withTrimmedBottom(bottomStrip));
    // A change of height alone keeps the layout and the scroll position.
    if (wrapWidth() != before || std::any_of(entries.begin(), entries.end(), [](auto& e) { return ! e->laidOut; }))
    {
        relayoutAll();
        updateContentSize(true);
    }
}

void ChatLog::paint(juce::Graphics& g) { g.fillAll(colours.pane); }

juce::String ChatLog::getText() const
{
    juce::StringArray shown;
    for (const auto& e : entries)
    {
        const auto runs = halcyra::chatRuns(e->line, handle, colours);
        shown.add(runs[0].text + runs[1].text);
    }
    return shown.joinIntoString("\n");
}

juce::Rectangle<int> ChatLog::getViewArea() const { return viewport.getBounds(); }

juce::Rectangle<int> ChatLog::getLineBounds(int index) const
{
    if (index < 0 || index >= (int) entries.size())
        return {};
    const auto& e = *entries[(size_t) index];
    // Maps content to component coordinates: scrolled down by 40, a line with its top at 60 shows
    // at 20.
    const auto origin = viewport.getPosition() - viewport.getViewPosition();
    return juce::Rectangle<float>((float) kPadLeft, e.top, juce::jmax(0.0f, wrapWidth()), e.height)
        .getSmallestIntegerContainer()
        .translated(origin.x, origin.y);
}

int ChatLog::lineAt(juce::Point<int> position) const
{
    if (! viewport.getBounds().contains(position))
        return -1;
    const float y = (float) (position.y - viewport.getY() + viewport.getViewPositionY());
    // A shared edge belongs to the lower line: with tops 3 and 18, y 18 gives the second. A y of 2
    // is in the top padding and gives -1.
    auto it = std::lower_bound(entries.begin(), entries.end(), y,
                               [](const auto& e, float v) { return e->top + e->height <= v; });
    return it != entries.end() && (*it)->top <= y ? (int) (it - entries.begin()) : -1;
}

void ChatLog::mouseUp(const juce::MouseEvent& e)
{
    // The event may come from the inner component, so its position is converted first.
    const int index = lineAt(e.getEventRelativeTo(this).getPosition());
    if (index < 0 || ! openUrl)
        return;
    const auto runs = halcyra::chatRuns(entries[(size_t) index]->line, handle, colours);
    if (halcyra::lineOpensStore(runs[0].text + runs[1].text))
        openUrl(halcyra::kStoreAddress);
}

//==============================================================================
TypingIndicator::TypingIndicator() { setInterceptsMouseClicks(false, false); }

void TypingIndicator::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.setFont(win95Font(11.0f, true));
    // Left aligned, so the word stays still as the number of dots changes.
    g.drawText("typing" + juce::String::repeatedString(".", dots), getLocalBounds(), juce::Justification::topLeft,
               false);
}
