#include "editor/TazzoloRows.h"

#include "editor/TazzoloPalette.h"
#include "plugin/TazzoloIds.h"

#include <cmath>

namespace taz
{
void styleFlatButton(juce::TextButton& b, juce::Colour text)
{
    b.setColour(juce::TextButton::buttonColourId, juce::Colours::white.withAlpha(0.0f));
    b.setColour(juce::TextButton::textColourOffId, text);
    b.setColour(juce::TextButton::textColourOnId, text);
}

void styleEditableLabel(juce::Label& l)
{
    l.setColour(juce::Label::backgroundWhenEditingColourId, kCream);
    l.setColour(juce::Label::outlineWhenEditingColourId, kBrew);
    l.setColour(juce::TextEditor::highlightColourId, kBrew.withAlpha(0.3f));
    l.setColour(juce::CaretComponent::caretColourId, kInk);
}

juce::Colour cardInk(juce::Colour face)
{
    // Cards stay light in every theme, so a dark theme's light ink would vanish on them.
    constexpr float kLegible = 0.35f;
    if (std::abs(kInk.getPerceivedBrightness() - face.getPerceivedBrightness()) >= kLegible)
        return kInk;
    return juce::Colour(kThemes[0].ink);
}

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
void paintRowCard(juce::Graphics& g, juce::Rectangle<float> b)
{
    const juce::Rectangle<float> r(b.getX() + 2.0f, b.getY() + 2.0f, juce::jmax(b.getWidth() - 4.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 4.0f, 0.0f));
    g.setColour(juce::Colours::black.withAlpha(0.06f));
    g.fillRoundedRectangle(r.translated(0.0f, 1.5f), 9.0f);
    g.setColour(taz::kCream);
    g.fillRoundedRectangle(r, 9.0f);
    g.setColour(taz::kLine);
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
    on = ! on;
    repaint();
    if (onToggle)
        onToggle(on);
}

void IosCheck::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float d = juce::jmin(b.getWidth(), b.getHeight()) - 4.0f;
    if (d <= 0.0f)
        return;
    const juce::Rectangle<float> circle(b.getX() + 2.0f, b.getY() + b.getHeight() / 2.0f - d / 2.0f, d, d);
    if (on)
    {
        g.setColour(taz::kSage);
        g.fillEllipse(circle);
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
        g.setColour(taz::kLine);
        const float inner = juce::jmax(d - 2.0f, 0.0f);
        g.drawEllipse(circle.getX() + 1.0f, circle.getY() + 1.0f, inner, inner, 1.8f);
    }
}

//==============================================================================
void IconBtn::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (drawIcon)
        drawIcon(g, highlighted, down);
}

//==============================================================================
TodoRow::TodoRow(juce::ValueTree n, std::function<void()> changed) : node(std::move(n)), onChange(std::move(changed))
{
    check.on = (bool) node[taz::pDone];
    check.onToggle = [this](bool on) {
        node.setProperty(taz::pDone, on, nullptr);
        repaint();
    };
    addAndMakeVisible(check);

    textLabel.setText(node[taz::pText].toString(), juce::dontSendNotification);
    textLabel.setEditable(true, false, false);
    taz::styleEditableLabel(textLabel);
    textLabel.onTextChange = [this] { node.setProperty(taz::pText, textLabel.getText(), nullptr); };
    addAndMakeVisible(textLabel);

    taz::styleFlatButton(delBtn, taz::kSub);
    delBtn.onClick = [this] {
        node.getParent().removeChild(node, nullptr);
        if (onChange)
            onChange();
    };
    addAndMakeVisible(delBtn);
}

void TodoRow::resized()
{
    auto r = rowContent(getLocalBounds());
    check.setBounds(r.removeFromLeft(juce::jmin(26, r.getWidth())));
    r.removeFromLeft(juce::jmin(4, r.getWidth()));
    delBtn.setBounds(r.removeFromRight(juce::jmin(28, r.getWidth())));
    textLabel.setBounds(r);
}

void TodoRow::paint(juce::Graphics& g)
{
    paintRowCard(g, getLocalBounds().toFloat());
    const bool done = node[taz::pDone];
    textLabel.setFont(taz::tw(13.5f, false));
    textLabel.setColour(juce::Label::textColourId, done ? taz::kSub : taz::kInk);
}

void TodoRow::paintOverChildren(juce::Graphics& g)
{
    if (! (bool) node[taz::pDone])
        return;
    const float t = textLabel.getFont().getStringWidthFloat(textLabel.getText());
    g.setColour(taz::kSub);
    g.drawLine(taz::strikeLine(textLabel.getBounds(), t), 1.6f);
}

//==============================================================================
LinkRow::LinkRow(juce::ValueTree n, std::function<void()> changed)
    : node(std::move(n)), onChange(std::move(changed)), url(node[taz::pUrl].toString())
{
    taz::styleFlatButton(openBtn, taz::kBrew);
    openBtn.setTooltip(url);
    openBtn.onClick = [this] {
        if (openUrl)
            openUrl(url);
    };
    addAndMakeVisible(openBtn);

    taz::styleFlatButton(delBtn, taz::kSub);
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
    openBtn.setButtonText(label.isNotEmpty() ? label : node[taz::pUrl].toString());

    auto r = rowContent(getLocalBounds());
    delBtn.setBounds(r.removeFromRight(juce::jmin(28, r.getWidth())));
    r.removeFromRight(juce::jmin(20, r.getWidth()));
    openBtn.setBounds(r);
}

void LinkRow::paint(juce::Graphics& g)
{
    paintRowCard(g, getLocalBounds().toFloat());
    g.setColour(taz::kBrew);
    g.setFont(taz::tw(13.0f, true));
    g.drawText("open", openLabelArea(), juce::Justification::centred, true);
}

juce::Rectangle<int> LinkRow::openLabelArea() const
{
    return { delBtn.getX() - 32, 0, 30, getHeight() };
}

void LinkRow::mouseUp(const juce::MouseEvent& e)
{
    if (openLabelArea().contains(e.getPosition()) && openUrl)
        openUrl(url);
}

//==============================================================================
CardRow::CardRow(juce::ValueTree n, juce::Colour c, std::function<void(int)> move, std::function<void()> remove)
    : node(std::move(n)), onMove(std::move(move)), onDelete(std::move(remove)), colour(c)
{
    textLabel.setText(node[taz::pText].toString(), juce::dontSendNotification);
    textLabel.setEditable(true, false, false);
    textLabel.setJustificationType(juce::Justification::topLeft);
    textLabel.setColour(juce::Label::textColourId, taz::cardInk(faceColour()));
    textLabel.setFont(taz::tw(12.0f, false));
    taz::styleEditableLabel(textLabel);
    textLabel.onTextChange = [this] { node.setProperty(taz::pText, textLabel.getText(), nullptr); };
    addAndMakeVisible(textLabel);

    for (auto* b : { &leftBtn, &rightBtn, &delBtn })
    {
        taz::styleFlatButton(*b, taz::kSub);
        addAndMakeVisible(*b);
    }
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

juce::Colour CardRow::faceColour() const
{
    return juce::Colours::white.interpolatedWith(colour, 0.2f);
}

void CardRow::resized()
{
    const int w = getWidth(), h = getHeight();
    textLabel.setBounds(13, 5, juce::jmax(0, w - 20), juce::jmax(0, h - 28));
    const int y = h - 23;
    leftBtn.setBounds(7, y, 24, 18);
    delBtn.setBounds(w - 31, y, 24, 18);
    rightBtn.setBounds(w - 55, y, 24, 18);
}

void CardRow::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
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
