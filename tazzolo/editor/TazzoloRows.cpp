/*
 * Builds the to-do, link and kanban card rows of the window, their check mark, and the bar that
 * offers to take an action back. To-do and link rows hold a ValueTree node and edit or remove it
 * directly, then report a removal through a callback; cards write their own text but leave moving
 * and deleting to their owner. Child components come from the constructors, resized() places them,
 * and paint() draws the card behind them. The small functions at the top keep colours, text length
 * and strike-through geometry the same for all of these.
 */
#include "editor/TazzoloRows.h"

#include "editor/TazzoloPalette.h"
#include "editor/TazzoloLookAndFeel.h"
#include "plugin/TazzoloIds.h"

#include <cmath>

namespace taz
{
// The fill is fully transparent, so only the text shows, and both toggle states share one text
// colour.
void styleFlatButton(juce::TextButton& b, juce::Colour text)
{
    b.setColour(juce::TextButton::buttonColourId, juce::Colours::white.withAlpha(0.0f));
    b.setColour(juce::TextButton::textColourOffId, text);
    b.setColour(juce::TextButton::textColourOnId, text);
}

void styleSelection(juce::Component& c, const Palette& palette)
{
    c.setColour(juce::TextEditor::highlightColourId, palette.brew.withAlpha(0.3f));
    c.setColour(juce::TextEditor::highlightedTextColourId, palette.ink);
    c.setColour(juce::CaretComponent::caretColourId, palette.ink);
}

void styleEditableLabel(juce::Label& l, const Palette& palette)
{
    l.setColour(juce::Label::backgroundWhenEditingColourId, palette.cream);
    l.setColour(juce::Label::textWhenEditingColourId, palette.ink);
    l.setColour(juce::Label::outlineWhenEditingColourId, palette.brew);
    // The selection and caret colours belong to the text editor, but a Label hands the colours set
    // on it to the editor it opens.
    styleSelection(l, palette);
}

// Keeps the theme's ink if its brightness differs from the face by at least 0.35, else takes the
// first theme's dark ink. Midnight's ink has a brightness of about 0.9; against a nearly white
// face the gap is about 0.1, so the first theme's ink is used. The fallback relies on entry 0 of
// kThemes having a dark ink.
juce::Colour cardInk(juce::Colour face, const Palette& palette)
{
    // Cards stay light in every theme, so a dark theme's light ink would vanish on them.
    constexpr float kLegible = 0.35f;
    if (std::abs(palette.ink.getPerceivedBrightness() - face.getPerceivedBrightness()) >= kLegible)
        return palette.ink;
    return juce::Colour(kThemes[0].ink);
}

// Cuts what is displayed, without an ellipsis; the stored string itself is not touched.
juce::String shownText(const juce::String& stored)
{
    return stored.length() <= kMaxShownChars ? stored : stored.substring(0, kMaxShownChars);
}

// Runs one pixel below the label's middle and ends 3 past the text, but never gets longer than the
// label's width less 4. A label at (40, 4) sized 200 x 28 with text 90 wide gives y = 19 and x
// from 41 to 134; with text 300 wide the line stops at 237.
juce::Line<float> strikeLine(juce::Rectangle<int> label, float textWidth) noexcept
{
    const float y = (float) label.getY() + (float) label.getHeight() / 2.0f + 1.0f;
    const float x0 = (float) label.getX() + 1.0f;
    return { x0, y, x0 + juce::jmin(textWidth + 3.0f, (float) label.getWidth() - 4.0f), y };
}
} // namespace taz

namespace
{
// The cream card every to-do and link row sits on.
void paintRowCard(juce::Graphics& g, juce::Rectangle<float> b, const taz::Palette& palette)
{
    // The inset of 2 leaves room for the shadow, which is shifted down by 1.5 and would otherwise
    // be clipped at the component's edge.
    const juce::Rectangle<float> r(b.getX() + 2.0f, b.getY() + 2.0f, juce::jmax(b.getWidth() - 4.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 4.0f, 0.0f));
    g.setColour(juce::Colours::black.withAlpha(0.06f));
    g.fillRoundedRectangle(r.translated(0.0f, 1.5f), 9.0f);
    g.setColour(palette.cream);
    g.fillRoundedRectangle(r, 9.0f);
    g.setColour(palette.line);
    g.drawRoundedRectangle(r, 9.0f, 1.0f);
}

// The common inset of list rows: 10 left and right, 4 top and bottom.
juce::Rectangle<int> rowContent(juce::Rectangle<int> b)
{
    return { b.getX() + 10, b.getY() + 4, juce::jmax(0, b.getWidth() - 20), juce::jmax(0, b.getHeight() - 8) };
}
} // namespace

//==============================================================================
void IosCheck::mouseUp(const juce::MouseEvent&)
{
    // The state flips before the callback, so the handler gets the new value.
    on = ! on;
    repaint();
    if (onToggle)
        onToggle(on);
}

void IosCheck::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The circle fits the shorter side with 2 to spare at each end: in 26 x 28 it is 22 across, at
    // (2, 3). At 4 pixels or less there is nothing to draw.
    const float d = juce::jmin(b.getWidth(), b.getHeight()) - 4.0f;
    if (d <= 0.0f)
        return;
    const juce::Rectangle<float> circle(b.getX() + 2.0f, b.getY() + b.getHeight() / 2.0f - d / 2.0f, d, d);
    if (on)
    {
        g.setColour(palette.sage);
        g.fillEllipse(circle);
        // The tick's points are fractions of the radius, so it scales with the circle.
        const float m = circle.getCentreX(), n = circle.getCentreY(), rho = d / 2.0f;
        juce::Path tick;
        tick.startNewSubPath(m - 0.34f * rho, n + 0.02f * rho);
        tick.lineTo(m - 0.08f * rho, n + 0.28f * rho);
        tick.lineTo(m + 0.36f * rho, n - 0.26f * rho);
        g.setColour(juce::Colours::white);
        g.strokePath(tick, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour(palette.line);
        // The ring is drawn 1 inside the circle because its 1.8 stroke spreads 0.9 to either side;
        // its outer edge thus stays within the size of the filled state.
        const float inner = juce::jmax(d - 2.0f, 0.0f);
        g.drawEllipse(circle.getX() + 1.0f, circle.getY() + 1.0f, inner, inner, 1.8f);
    }
}

//==============================================================================
void IconBtn::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // Without a drawIcon function the button paints nothing, yet still takes clicks.
    if (drawIcon)
        drawIcon(g, highlighted, down);
}

//==============================================================================
UndoBar::UndoBar(const taz::Palette& p) : palette(p)
{
    message.setFont(taz::tw(12.0f, true));
    message.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(message);
    undoBtn.onClick = [this] {
        // The action is moved out first because dismiss() clears undo. It then runs last, after
        // the bar is hidden and onDone has been called.
        auto action = std::move(undo);
        dismiss();
        if (action)
            action();
    };
    closeBtn.onClick = [this] { dismiss(); };
    addAndMakeVisible(undoBtn);
    addAndMakeVisible(closeBtn);
}

// A new offer replaces the pending one, whose action is dropped without being run. Layout is
// called by hand, since showing the bar does not change its size and so would not trigger it.
void UndoBar::offer(const juce::String& text, std::function<void()> action)
{
    message.setText(text, juce::dontSendNotification);
    undo = std::move(action);
    restyle();
    setVisible(true);
    resized();
    repaint();
}

void UndoBar::dismiss()
{
    undo = nullptr;
    setVisible(false);
    if (onDone)
        onDone();
}

void UndoBar::resized()
{
    // Space is taken from the right: close, then undo at the width its text needs, and the message
    // gets the rest.
    auto r = getLocalBounds().reduced(10, 4);
    closeBtn.setBounds(r.removeFromRight(26));
    r.removeFromRight(4);
    undoBtn.setBounds(r.removeFromRight(TazzoLNF::buttonWidthFor(undoBtn.getButtonText(), r.getHeight()) + 8));
    r.removeFromRight(6);
    message.setBounds(r);
}

void UndoBar::restyle()
{
    // Ink on paper turned round, so it stands out from every page.
    message.setColour(juce::Label::textColourId, palette.kraft);
    taz::styleFlatButton(closeBtn, palette.kraft);
    // The fill is settled first and the text colour chosen for the result. Kraft's brew carries
    // white at about 4.8 : 1 and stays as it is; on Midnight's, white reaches only about 2.9 : 1,
    // so the text is the dark page colour.
    const auto fill = taz::readableFill(palette.brew, palette);
    undoBtn.setColour(juce::TextButton::buttonColourId, fill);
    undoBtn.setColour(juce::TextButton::textColourOffId, taz::textOn(fill, palette));
    repaint();
}

void UndoBar::paint(juce::Graphics& g)
{
    g.setColour(palette.ink);
    g.fillRect(getLocalBounds());
}

//==============================================================================
TodoRow::TodoRow(juce::ValueTree n, const taz::Palette& p, std::function<void()> changed)
    : palette(p), node(std::move(n)), onChange(std::move(changed))
{
    check.on = (bool) node[taz::pDone];
    check.onToggle = [this](bool on) {
        // The nullptr means no UndoManager records the change; listeners on the tree still hear of
        // it.
        node.setProperty(taz::pDone, on, nullptr);
        // The whole row is repainted, as its text colour and strike-through depend on the done
        // state too.
        repaint();
    };
    addAndMakeVisible(check);

    textLabel.setText(taz::shownText(node[taz::pText].toString()), juce::dontSendNotification);
    // One click starts editing, and losing the focus keeps the edit instead of discarding it.
    textLabel.setEditable(true, false, false);
    taz::styleEditableLabel(textLabel, palette);
    textLabel.onTextChange = [this] { node.setProperty(taz::pText, textLabel.getText(), nullptr); };
    addAndMakeVisible(textLabel);

    taz::styleFlatButton(delBtn, palette.sub);
    delBtn.onClick = [this] {
        // The node leaves the tree before onChange runs, so a listener that reads the list no
        // longer finds it.
        node.getParent().removeChild(node, nullptr);
        if (onChange)
            onChange();
    };
    addAndMakeVisible(delBtn);
}

void TodoRow::resized()
{
    // In a row of 300 x 36 the content is 280 x 28 at (10, 4): the check spans x 10 to 36, the
    // text 40 to 262 and the delete button 262 to 290.
    auto r = rowContent(getLocalBounds());
    check.setBounds(r.removeFromLeft(juce::jmin(26, r.getWidth())));
    r.removeFromLeft(juce::jmin(4, r.getWidth()));
    delBtn.setBounds(r.removeFromRight(juce::jmin(28, r.getWidth())));
    textLabel.setBounds(r);
}

void TodoRow::paint(juce::Graphics& g)
{
    paintRowCard(g, getLocalBounds().toFloat(), palette);
    const bool done = node[taz::pDone];
    // A component paints before its children, so the label is drawn with the font and colour set
    // here.
    textLabel.setFont(taz::tw(13.5f, false));
    textLabel.setColour(juce::Label::textColourId, done ? palette.sub : palette.ink);
}

void TodoRow::paintOverChildren(juce::Graphics& g)
{
    // The strike has to come after the children, or the label's text would lie on top of it.
    if (! (bool) node[taz::pDone])
        return;
    const float t = textLabel.getFont().getStringWidthFloat(textLabel.getText());
    g.setColour(palette.sub);
    g.drawLine(taz::strikeLine(textLabel.getBounds(), t), 1.6f);
}

//==============================================================================
LinkRow::LinkRow(juce::ValueTree n, const taz::Palette& p, std::function<void()> changed)
    : palette(p), node(std::move(n)), onChange(std::move(changed)), url(node[taz::pUrl].toString())
{
    taz::styleFlatButton(openBtn, taz::readableOn(palette.brew, palette.cream));
    openBtn.setTooltip(taz::shownText(url));
    openBtn.onClick = [this] {
        if (openUrl)
            openUrl(url);
    };
    addAndMakeVisible(openBtn);

    taz::styleFlatButton(delBtn, palette.sub);
    delBtn.onClick = [this] {
        node.getParent().removeChild(node, nullptr);
        if (onChange)
            onChange();
    };
    addAndMakeVisible(delBtn);
}

void LinkRow::resized()
{
    const auto label = node[taz::pLabel].toString();
    // The title is read from the node at each layout; a link with an empty label shows its address
    // instead.
    openBtn.setButtonText(taz::shownText(label.isNotEmpty() ? label : node[taz::pUrl].toString()));

    auto r = rowContent(getLocalBounds());
    // The delete button is placed first because openLabelArea() measures from its left edge. With
    // that button at x = 262 and a word area 34 wide, the word spans 226 to 260 and the title
    // button ends at 222.
    delBtn.setBounds(r.removeFromRight(juce::jmin(28, r.getWidth())));
    r.removeFromRight(juce::jmin(openLabelArea().getWidth() + 6, r.getWidth()));
    openBtn.setBounds(r);
}

// Measuring and painting share this font, so the area always fits the word.
juce::Font LinkRow::openFont()
{
    return taz::tw(13.0f, true);
}

void LinkRow::paint(juce::Graphics& g)
{
    paintRowCard(g, getLocalBounds().toFloat(), palette);
    g.setColour(taz::readableOn(palette.brew, palette.cream));
    g.setFont(openFont());
    g.drawText("open", openLabelArea(), juce::Justification::centred, true);
}

juce::Rectangle<int> LinkRow::openLabelArea() const
{
    const int w = (int) std::ceil(openFont().getStringWidthFloat("open")) + 6;
    return { delBtn.getX() - 2 - w, 0, w, getHeight() };
}

void LinkRow::mouseUp(const juce::MouseEvent& e)
{
    // The word "open" is painted by the row, not a child button, so its clicks arrive here and are
    // tested against the same area that paint() uses.
    if (openLabelArea().contains(e.getPosition()) && openUrl)
        openUrl(url);
}

//==============================================================================
CardRow::CardRow(juce::ValueTree n, const taz::Palette& p, juce::Colour c, std::function<void(int)> move,
                 std::function<void()> remove)
    : palette(p), node(std::move(n)), onMove(std::move(move)), onDelete(std::move(remove)), colour(c)
{
    textLabel.setText(taz::shownText(node[taz::pText].toString()), juce::dontSendNotification);
    textLabel.setEditable(true, false, false);
    textLabel.setJustificationType(juce::Justification::topLeft);
    textLabel.setColour(juce::Label::textColourId, taz::cardInk(faceColour(), palette));
    textLabel.setFont(taz::tw(12.0f, false));
    taz::styleEditableLabel(textLabel, palette);
    textLabel.onTextChange = [this] { node.setProperty(taz::pText, textLabel.getText(), nullptr); };
    addAndMakeVisible(textLabel);

    // The card's face is light in every theme: its buttons take a grey that reads on it.
    for (auto* b : { &leftBtn, &rightBtn, &delBtn })
    {
        taz::styleFlatButton(*b, taz::readableOn(palette.sub, faceColour()));
        addAndMakeVisible(*b);
    }
    // Moves are passed on as a step, -1 for left and +1 for right; the card does not change the
    // tree itself.
    leftBtn.onClick = [this] {
        if (onMove)
            onMove(-1);
    };
    rightBtn.onClick = [this] {
        if (onMove)
            onMove(+1);
    };
    delBtn.onClick = [this] {
        if (onDelete)
            onDelete();
    };
}

// One fifth of the column colour mixed into white: 0xFFB0432E gives about 239, 217, 213. Text and
// button colours are chosen against this same face.
juce::Colour CardRow::faceColour() const
{
    return juce::Colours::white.interpolatedWith(colour, 0.2f);
}

void CardRow::resized()
{
    const int w = getWidth(), h = getHeight();
    // The text ends at h - 23, just where the button line starts. In a card 140 wide the left
    // button spans 7 to 31, the right one 85 to 109 and delete 109 to 133.
    textLabel.setBounds(13, 5, juce::jmax(0, w - 20), juce::jmax(0, h - 28));
    const int y = h - 23;
    leftBtn.setBounds(7, y, 24, 18);
    delBtn.setBounds(w - 31, y, 24, 18);
    rightBtn.setBounds(w - 55, y, 24, 18);
}

void CardRow::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The margin of 3 holds the shadow, which reaches 1.5 to the right and 2.5 down.
    const juce::Rectangle<float> r(b.getX() + 3.0f, b.getY() + 3.0f, juce::jmax(b.getWidth() - 6.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 6.0f, 0.0f));
    g.setColour(juce::Colours::black.withAlpha(0.16f));
    g.fillRect(r.translated(1.5f, 2.5f));
    g.setColour(faceColour());
    g.fillRect(r);
    g.setColour(colour.withAlpha(0.22f));
    g.fillRect(r.withHeight(6.0f));
    g.setColour(colour.withAlpha(0.35f));
    g.drawRect(r, 1.0f);
}
