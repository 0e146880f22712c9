/*
 * Builds a tabbed preferences dialog whose controls are bound straight to the plug-in's
 * parameters, and draws it in the current colour scheme. The constructor makes one Page per tab,
 * then goes through the placements and gives each parameter it finds a Row, whose control is
 * chosen by the parameter's type. PreferencesLAF holds the scheme's colours, and the pages, spin
 * arrows and dialog read them on each paint. A scheme change must therefore refill the
 * look-and-feel first and notify the children afterwards. open shows the dialog and takes the
 * keyboard focus; close hides it and tells the owner.
 */
#include "Preferences.h"

#include <cmath>

namespace
{
constexpr int kTitleHeight = 18;
constexpr int kTabDepth = 22;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 3;
constexpr int kLabelWidth = 86;
constexpr int kValueBoxWidth = 66;
constexpr float kFontHeight = 12.5f;

const juce::Colour kDarkMenuBack { 0xff322f44 };
const juce::Colour kNavy { 0xff000080 };

using Attachment = juce::AudioProcessorValueTreeState;

// The mood choices read as the faces do.
const char* const kMoodItems[] { ":-D  euphoric", ":-)  warm", ":-|  dry", ":-(  sad" };

// One half of a spin box: a raised button with an arrow.
class SpinArrow : public juce::Button
{
public:
    // Keeps a reference and reads the colours when painting, so a scheme change shows on the next
    // repaint. The look-and-feel must outlive the button.
    SpinArrow(const PreferencesLAF& l, bool up) : juce::Button(up ? "up" : "down"), laf(l), isUp(up) {}

    void paintButton(juce::Graphics& g, bool, bool down) override
    {
        const auto r = getLocalBounds().toFloat();
        g.setColour(laf.face);
        g.fillRect(r);
        // Swapping the two edge colours makes the button look pushed in; the arrow then also moves
        // down by half a pixel.
        bevelEdges(g, r, down ? laf.darkEdge : laf.lightEdge, down ? laf.lightEdge : laf.darkEdge);
        const float cx = r.getCentreX(), cy = r.getCentreY() + (down ? 0.5f : 0.0f);
        juce::Path arrow;
        if (isUp)
            arrow.addTriangle(cx - 3.5f, cy + 2.0f, cx + 3.5f, cy + 2.0f, cx, cy - 2.0f);
        else
            arrow.addTriangle(cx - 3.5f, cy - 2.0f, cx + 3.5f, cy - 2.0f, cx, cy + 2.0f);
        g.setColour(laf.text);
        g.fillPath(arrow);
    }

private:
    const PreferencesLAF& laf;
    const bool isUp;
};
} // namespace

namespace halcyra
{
juce::String valueText(double value, const juce::String& unit)
{
    // Values within 0.05 of a whole number lose their decimal: 3.96 reads "4" and 3.94 reads
    // "3.9".
    const bool whole = std::abs(value - std::round(value)) < 0.05;
    auto number = whole ? juce::String(juce::roundToInt(value)) : juce::String(value, 1);
    // The limit mirrors the rounding above, so 0.04 dB reads "0 dB" and not "+0 dB", while 0.3
    // reads "+0.3 dB". Negative values already carry their sign.
    if (unit == "dB" && value >= 0.05)
        number = "+" + number;
    if (unit.isEmpty())
        return number;
    // The percent sign sits against the number, as in "82%"; other units get a space, as in "3
    // dB".
    return unit == "%" ? number + unit : number + " " + unit;
}
} // namespace halcyra

//==============================================================================
void PreferencesLAF::setScheme(const halcyra::Scheme& s)
{
    // Darkness is judged from the pane's brightness, not from the scheme's name or index, so a new
    // dark scheme is recognised without a change here.
    const bool dark = juce::Colour(s.pane).getPerceivedBrightness() < 0.5f;
    face = juce::Colour(dark ? s.bgTop : s.bgMid);
    text = juce::Colour(s.text);
    field = juce::Colour(s.pane);
    // Both edges derive from face, which has to be set first. On a dark face pure white would
    // glare, so the light edge is a brightened face instead.
    lightEdge = dark ? face.brighter(0.6f) : juce::Colours::white;
    darkEdge = face.darker(0.6f);
    const auto link = juce::Colour(s.link);

    using Ids = std::initializer_list<int>;
    for (int id : Ids { juce::Label::textColourId, juce::Slider::textBoxTextColourId, juce::ToggleButton::textColourId,
                        juce::ToggleButton::tickColourId, juce::TextButton::textColourOffId,
                        juce::TextButton::textColourOnId, juce::ComboBox::textColourId, juce::ComboBox::arrowColourId,
                        juce::TabbedButtonBar::tabTextColourId, juce::TabbedButtonBar::frontTextColourId,
                        juce::TextEditor::textColourId, juce::CaretComponent::caretColourId })
        setColour(id, text);
    for (int id : Ids { juce::Slider::textBoxBackgroundColourId, juce::ComboBox::backgroundColourId,
                        juce::TextEditor::backgroundColourId })
        setColour(id, field);
    for (int id : Ids { juce::Slider::textBoxOutlineColourId, juce::ComboBox::outlineColourId,
                        juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
        setColour(id, darkEdge);
    setColour(juce::TextButton::buttonColourId, face);
    setColour(juce::Slider::textBoxHighlightColourId, link.withAlpha(0.35f));
    setColour(juce::TextEditor::highlightColourId, link.withAlpha(0.35f));
    // The tabbed component paints no background or outline of its own; Page::paint and the tab
    // drawing supply both.
    setColour(juce::TabbedComponent::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    // Win95LAF::drawPopupMenuBackground reads this colour and derives the menu's edges from it.
    setColour(juce::PopupMenu::backgroundColourId, dark ? kDarkMenuBack : juce::Colour(0xffc0c0c0));
    setColour(juce::PopupMenu::textColourId, dark ? text : juce::Colours::black);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, kNavy);
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

void PreferencesLAF::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    // A sunken groove and a raised block of a thumb.
    const float cy = (float) y + (float) height * 0.5f;
    const juce::Rectangle<float> groove((float) x, cy - 2.0f, (float) juce::jmax(width, 0), 4.0f);
    g.setColour(field);
    g.fillRect(groove);
    bevelEdges(g, groove, darkEdge, lightEdge);

    // The thumb is at most 18 pixels tall and shrinks with a lower slider. It is centred on
    // sliderPos, 5 pixels to each side.
    const float thumbH = juce::jmin((float) height, 18.0f);
    const juce::Rectangle<float> thumb(sliderPos - 5.0f, cy - thumbH * 0.5f, 10.0f, thumbH);
    g.setColour(face);
    g.fillRect(thumb);
    bevelEdges(g, thumb, lightEdge, darkEdge.darker(0.4f));
    // The inner ring repeats the shadow one pixel further in but uses the plain face colour at the
    // top and left, so only the bottom and right edges look 2 pixels thick.
    bevelEdges(g, thumb.reduced(1.0f), face, darkEdge);
}

juce::Slider::SliderLayout PreferencesLAF::getSliderLayout(juce::Slider& slider)
{
    // Only spin boxes get a custom layout; other slider styles use the inherited one.
    if (slider.getSliderStyle() != juce::Slider::IncDecButtons)
        return Win95LAF::getSliderLayout(slider);
    juce::Slider::SliderLayout layout;
    auto bounds = slider.getLocalBounds();
    // removeFromRight also shrinks bounds, so the buttons must be cut off before the rest becomes
    // the text box. A 70-pixel spin box splits into 52 for the text and 18 for the arrows.
    layout.sliderBounds = bounds.removeFromRight(18);
    layout.textBoxBounds = bounds;
    return layout;
}

juce::Button* PreferencesLAF::createSliderButton(juce::Slider&, bool isIncrement)
{
    // The slider that asks for the button takes ownership of it, so nothing here deletes it.
    return new SpinArrow(*this, isIncrement);
}

void PreferencesLAF::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const auto back = label.findColour(juce::Label::backgroundColourId);
    // Labels with a transparent background, such as a plain caption, get text only.
    if (! back.isTransparent())
    {
        // A value box: a sunken white field.
        const auto r = label.getLocalBounds().toFloat();
        g.setColour(back);
        g.fillRect(r);
        bevelEdges(g, r, darkEdge, lightEdge);
    }
    // While editing, the label's own text editor shows the text; drawing it here too would print
    // it twice.
    if (label.isBeingEdited())
        return;
    g.setColour(label.findColour(juce::Label::textColourId));
    g.setFont(win95Font(kFontHeight, false));
    g.drawText(label.getText(), label.getLocalBounds().reduced(4, 0), label.getJustificationType(), true);
}

void PreferencesLAF::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float h = (float) button.getHeight();
    // Rounding down keeps the box on whole pixels: a height of 24 gives 5, not 5.5, so its
    // one-pixel edges stay sharp.
    const juce::Rectangle<float> box(2.0f, std::floor((h - 13.0f) * 0.5f), 13.0f, 13.0f);
    g.setColour(field);
    g.fillRect(box);
    bevelEdges(g, box, darkEdge, lightEdge);
    if (button.getToggleState())
    {
        juce::Path tick;
        tick.startNewSubPath(box.getX() + 3.0f, box.getCentreY());
        tick.lineTo(box.getX() + 5.5f, box.getBottom() - 3.5f);
        tick.lineTo(box.getRight() - 3.0f, box.getY() + 3.0f);
        g.setColour(text);
        g.strokePath(tick, juce::PathStrokeType(2.0f));
    }
    g.setColour(text);
    g.setFont(win95Font(kFontHeight, false));
    // The name starts at 22, clear of the box, which ends at 15.
    g.drawText(button.getButtonText(), button.getLocalBounds().withTrimmedLeft(22), juce::Justification::centredLeft,
               true);
}

void PreferencesLAF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                          bool down)
{
    const auto r = button.getLocalBounds().toFloat();
    g.setColour(face);
    g.fillRect(r);
    bevelEdges(g, r, down ? darkEdge : lightEdge, down ? lightEdge : darkEdge.darker(0.4f));
    // Keyboard focus is shown by an extra shadow ring just inside the edge, the same one the
    // slider thumb has.
    if (button.hasKeyboardFocus(false))
        bevelEdges(g, r.reduced(1.0f), face, darkEdge);
}

juce::Font PreferencesLAF::getTextButtonFont(juce::TextButton&, int) { return win95Font(kFontHeight, false); }

int PreferencesLAF::getTabButtonBestWidth(juce::TabBarButton& button, int)
{
    // The 20 extra pixels leave about 10 on each side of the centred name when it is drawn in the
    // plain weight measured here.
    return (int) std::ceil(win95Font(kFontHeight, false).getStringWidthFloat(button.getButtonText())) + 20;
}

void PreferencesLAF::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    // The front tab stands 2 pixels taller and opens into the page below it.
    const bool front = button.isFrontTab();
    auto r = button.getActiveArea().toFloat();
    // The page's light top edge is a single row at the bottom of the tab bar, and back tabs stop
    // one pixel short to leave that row free.
    if (! front)
        r = r.withTrimmedTop(2.0f).withTrimmedBottom(1.0f);
    g.setColour(face);
    g.fillRect(r);
    g.setColour(lightEdge);
    g.fillRect(r.getX(), r.getY(), 1.0f, r.getHeight());
    // The top line ends one pixel before the right side and the right edge starts one pixel down,
    // so the top-right corner keeps the face colour and looks clipped.
    g.fillRect(r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, 1.0f);
    g.setColour(darkEdge);
    g.fillRect(r.getRight() - 1.0f, r.getY() + 1.0f, 1.0f, r.getHeight() - 1.0f);

    g.setColour(button.findColour(front ? juce::TabbedButtonBar::frontTextColourId
                                        : juce::TabbedButtonBar::tabTextColourId));
    g.setFont(win95Font(kFontHeight, front));
    g.drawText(button.getButtonText(), r.toNearestInt(), juce::Justification::centred, false);
}

void PreferencesLAF::drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics& g, int w, int h)
{
    // The page's top edge, which the front tab covers.
    g.setColour(lightEdge);
    g.fillRect(0, h - 1, w, 1);
}

//==============================================================================
// One parameter's row: its name and its control, bound to the parameter.
struct PreferencesDialog::Row
{
    halcyra::Placement placement;
    juce::Label label;
    std::unique_ptr<juce::Component> control;
    bool fullWidth = false; // a check box carries its own name
    // The links are declared after the control on purpose. Members are destroyed in reverse order,
    // so an attachment lets go of its control while that control still exists. A row sets only one
    // of the three.
    std::unique_ptr<Attachment::SliderAttachment> sliderLink;
    std::unique_ptr<Attachment::ButtonAttachment> buttonLink;
    std::unique_ptr<Attachment::ComboBoxAttachment> comboLink;

    Row(const halcyra::Placement& p, juce::AudioProcessorValueTreeState& params, juce::RangedAudioParameter& param)
        : placement(p)
    {
        // Used for the caption, the component's name and its accessible title, cut to 64
        // characters at most.
        const auto name = param.getName(64);
        label.setText(name, juce::dontSendNotification);
        label.setJustificationType(juce::Justification::centredLeft);

        if (dynamic_cast<juce::AudioParameterBool*>(&param) != nullptr)
        {
            auto box = std::make_unique<juce::ToggleButton>(name);
            // The attachment refers to the toggle itself, not to the unique_ptr, so moving the
            // pointer into control on the next line leaves it valid.
            buttonLink = std::make_unique<Attachment::ButtonAttachment>(params, p.id, *box);
            control = std::move(box);
            fullWidth = true;
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&param))
        {
            auto combo = std::make_unique<juce::ComboBox>(name);
            // Item IDs start at 1 because a combo box uses 0 for "nothing selected". For the mood
            // parameter the first four names are replaced by the face texts; any further choices
            // keep their own.
            for (int i = 0; i < choice->choices.size(); ++i)
                combo->addItem(juce::String(p.id) == "mood" && i < 4 ? kMoodItems[i] : choice->choices[i], i + 1);
            // Created after the items are added, because the attachment selects the current choice
            // at once and needs the item to be there.
            comboLink = std::make_unique<Attachment::ComboBoxAttachment>(params, p.id, *combo);
            control = std::move(combo);
        }
        else
        {
            auto slider = std::make_unique<juce::Slider>(name);
            // A range of 0 to 12 in steps of 1 becomes a spin box. A range of 0 to 100 in steps of
            // 1 spans more than 32 and stays a slider, as does a continuous one with an interval
            // of 0.
            const auto range = param.getNormalisableRange();
            // A short whole-number range is a spin box; everything else a slider.
            const bool spin = range.interval >= 1.0f && range.end - range.start <= 32.0f;
            slider->setSliderStyle(spin ? juce::Slider::IncDecButtons : juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle(spin ? juce::Slider::TextBoxLeft : juce::Slider::TextBoxRight, false,
                                    spin ? 52 : kValueBoxWidth, 20);
            if (spin)
                slider->setIncDecButtonsMode(juce::Slider::incDecButtonsNotDraggable);
            // The attachment installs its own range and text conversions on the slider, so it has
            // to come before the two functions set below or it would overwrite them.
            sliderLink = std::make_unique<Attachment::SliderAttachment>(params, p.id, *slider);
            const juce::String unit(p.unit);
            // The unit is captured by value, so the slider's function depends on neither the row
            // nor the placement.
            slider->textFromValueFunction = [unit](double v) { return halcyra::valueText(v, unit); };
            // Undoes valueText for typed input by dropping everything but signs, digits and the
            // point: "+3.5 dB" gives 3.5. Text without digits gives 0.
            slider->valueFromTextFunction = [](const juce::String& t) {
                return t.retainCharacters("+-0123456789.").getDoubleValue();
            };
            // The box still shows text made by the attachment's conversion; this rewrites it with
            // the new one.
            slider->updateText();
            control = std::move(slider);
        }
        control->setTitle(name);
    }

    bool isSpinBox() const
    {
        // The cast gives null for check boxes and combo boxes, so they answer false.
        auto* s = dynamic_cast<juce::Slider*>(control.get());
        return s != nullptr && s->getSliderStyle() == juce::Slider::IncDecButtons;
    }
};

// One tab's page: its rows from the top, on the raised face of the dialog.
class PreferencesDialog::Page : public juce::Component
{
public:
    explicit Page(const PreferencesLAF& l) : laf(l) {}

    void add(std::unique_ptr<Row> row)
    {
        // A check box prints its own name, so its label is never added to the page and would
        // otherwise show the name twice.
        if (! row->fullWidth)
            addAndMakeVisible(row->label);
        addAndMakeVisible(*row->control);
        // Comes last because the move empties row. The Row object itself stays where it is, so the
        // child components just added remain valid.
        rows.push_back(std::move(row));
    }

    void resized() override
    {
        // Rows are 24 high with a gap of 3, so they start at 8, 35, 62 and so on.
        int y = 8;
        for (auto& row : rows)
        {
            juce::Rectangle<int> area(8, y, getWidth() - 16, kRowHeight);
            // Skipping the label column lines the check boxes up with the controls of the other
            // rows.
            if (row->fullWidth)
                row->control->setBounds(area.withTrimmedLeft(kLabelWidth));
            else
            {
                row->label.setBounds(area.removeFromLeft(kLabelWidth));
                if (row->isSpinBox())
                    area = area.withWidth(70);
                else if (dynamic_cast<juce::ComboBox*>(row->control.get()) != nullptr)
                    area = area.withWidth(150).reduced(0, 1);
                // Spin boxes and combo boxes were narrowed above; a slider takes all that is left.
                // On a page 300 wide that is 300 - 16 - 86 = 198.
                row->control->setBounds(area);
            }
            y += kRowHeight + kRowGap;
        }
    }

    void paint(juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat();
        g.setColour(laf.face);
        g.fillRect(r);
        // Left, right and bottom edges only; the top one is drawn by drawTabAreaBehindFrontButton
        // so that the front tab can cover it.
        g.setColour(laf.lightEdge);
        g.fillRect(0.0f, 0.0f, 1.0f, r.getHeight());
        g.setColour(laf.darkEdge);
        g.fillRect(r.getRight() - 1.0f, 0.0f, 1.0f, r.getHeight());
        g.fillRect(0.0f, r.getBottom() - 1.0f, r.getWidth(), 1.0f);
    }

    // Public so that the dialog can search the rows in controlFor and tabOf.
    std::vector<std::unique_ptr<Row>> rows;

private:
    const PreferencesLAF& laf;
};

PreferencesDialog::PreferencesDialog(juce::AudioProcessorValueTreeState& params)
{
    setLookAndFeel(&laf);
    // Has to run before the tabs are added, because addTab is given laf.face as the tab colour.
    laf.setScheme(scheme);

    for (const auto* name : halcyra::kPreferenceTabs)
    {
        auto* page = new Page(laf);
        pages.push_back(page);
        // Passing true hands the page to the tabbed component, which deletes it. The pointers in
        // pages are only for lookup, in tab order.
        tabbed.addTab(name, laf.face, page, true);
    }
    // Needs the pages from the loop above, since a placement's tab number indexes them directly.
    // Rows appear on a page in the order of the placements.
    for (const auto& p : halcyra::kPlacements)
    {
        auto* param = params.getParameter(p.id);
        jassert(param != nullptr);
        // An ID with no parameter stops in the assertion in a debug build; in a release build its
        // row is left out.
        if (param != nullptr)
            pages[(size_t) p.tab]->add(std::make_unique<Row>(p, params, *param));
    }

    tabbed.setTabBarDepth(kTabDepth);
    tabbed.setOutline(0);
    tabbed.setIndent(0);
    closeButton.onClick = [this] { close(); };
    okButton.onClick = [this] { close(); };
    closeButton.setTitle("Close");

    addAndMakeVisible(tabbed);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(okButton);
    setWantsKeyboardFocus(true);
    setTitle("Preferences");
}

// Detached here because the look-and-feel must not be destroyed while a component still uses it.
PreferencesDialog::~PreferencesDialog() { setLookAndFeel(nullptr); }

void PreferencesDialog::setScheme(const halcyra::Scheme& s)
{
    // Kept as well as passed on, because paint takes the title bar's gradient colours from it.
    scheme = s;
    laf.setScheme(s);
    // Each tab stored its background colour when it was added, so a new face colour has to be
    // handed to every one of them.
    for (int i = 0; i < tabbed.getNumTabs(); ++i)
        tabbed.setTabBackgroundColour(i, laf.face);
    // Children read colours from the look-and-feel; tell them it changed.
    sendLookAndFeelChange();
    repaint();
}

void PreferencesDialog::open(int tab)
{
    // An index outside the tabs is clamped, so the -1 that tabOf returns for an unknown ID opens
    // the first tab.
    tabbed.setCurrentTabIndex(juce::jlimit(0, tabbed.getNumTabs() - 1, tab));
    // Must come before the focus request, since a hidden component cannot take the keyboard focus.
    setVisible(true);
    toFront(true);
    grabKeyboardFocus();
}

void PreferencesDialog::close()
{
    // The dialog is already hidden when the owner's callback runs.
    setVisible(false);
    if (onClose)
        onClose();
}

// The row keeps ownership of the returned control. The result is null for an ID that has no row.
juce::Component* PreferencesDialog::controlFor(const juce::String& paramID) const
{
    for (auto* page : pages)
        for (auto& row : page->rows)
            if (paramID == row->placement.id)
                return row->control.get();
    return nullptr;
}

int PreferencesDialog::tabOf(const juce::String& paramID) const
{
    for (size_t t = 0; t < pages.size(); ++t)
        for (auto& row : pages[t]->rows)
            if (paramID == row->placement.id)
                return (int) t;
    return -1;
}

void PreferencesDialog::paint(juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour(laf.face);
    g.fillRect(r);
    bevelEdges(g, r, laf.lightEdge, laf.darkEdge.darker(0.4f));
    // A second ring inside the first, as on the buttons, gives the dialog a thicker frame.
    bevelEdges(g, r.reduced(1.0f), laf.face, laf.darkEdge);

    const juce::Rectangle<float> title(3.0f, 3.0f, r.getWidth() - 6.0f, (float) kTitleHeight);
    juce::ColourGradient bar(juce::Colour(scheme.titleA), title.getX(), 0.0f, juce::Colour(scheme.titleC),
                             title.getRight(), 0.0f, false);
    // The middle colour sits at the halfway point, so the bar runs from titleA through titleB to
    // titleC.
    bar.addColour(0.5, juce::Colour(scheme.titleB));
    g.setGradientFill(bar);
    g.fillRect(title);
    g.setColour(juce::Colours::white);
    g.setFont(win95Font(12.0f, true));
    g.drawText("Preferences", title.toNearestInt().withTrimmedLeft(6), juce::Justification::centredLeft, false);
}

void PreferencesDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton.setBounds(w - 22, 5, 16, 14);
    okButton.setBounds(w - 8 - 76, h - 32, 76, 24);
    // Leaves 28 pixels above for the title bar and 40 below for the OK button. At a height of 300
    // the tabs span 28 to 260 and the button 268 to 292, an 8-pixel gap on both sides of it.
    tabbed.setBounds(8, kTitleHeight + 10, w - 16, h - kTitleHeight - 10 - 40);
}

bool PreferencesDialog::keyPressed(const juce::KeyPress& key)
{
    // Either key does the same as the two buttons. The attachments write changes as they are made,
    // so closing has nothing to apply or undo. Other keys return false and can be handled
    // elsewhere.
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        close();
        return true;
    }
    return false;
}

//==============================================================================
void PreferencesButton::paint(juce::Graphics& g)
{
    // Three faders with their knobs at different heights.
    const auto box = iconArea(g, ink);
    const float s = juce::jmin(box.getWidth(), box.getHeight());
    const float cx = box.getCentreX(), cy = box.getCentreY();
    // Offsets from the centre as fractions of the icon size, positive being lower: at a size of 20
    // the first knob sits 3.6 pixels below the middle.
    const float knobs[] { 0.18f, -0.16f, 0.06f };
    for (int i = 0; i < 3; ++i)
    {
        // The index minus one gives -1, 0 and 1, so at a size of 20 the faders stand 6 pixels
        // apart around the centre.
        const float x = cx + (float) (i - 1) * 0.3f * s;
        g.setColour(ink.withAlpha(0.55f));
        g.fillRect(x - 0.5f, cy - 0.36f * s, 1.5f, 0.72f * s);
        g.setColour(ink);
        // Drawn after the faint track so that the solid knob covers it.
        g.fillRect(x - 0.13f * s, cy + knobs[i] * s - 0.07f * s, 0.28f * s, 0.14f * s);
    }
}
