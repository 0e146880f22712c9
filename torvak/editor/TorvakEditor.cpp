#include "TorvakEditor.h"

#include "BinaryData.h" // namespace TorvakData
#include "vantor/ProgramIcon.h"

#include "TorvakPalette.h"
#include "plugin/TorvakProcessor.h"

#include <cmath>

using namespace juce;

namespace
{
struct Geometry
{
    int width, height;
    float c, d; // horizontal centre, top of the knob area
};

Geometry geometryFor(int view, bool compact)
{
    if (view == 0)
        return compact ? Geometry { 420, 246, 210.0f, 52.0f } : Geometry { 420, 426, 210.0f, 232.0f };
    return compact ? Geometry { 600, 492, 300.0f, 52.0f } : Geometry { 600, 532, 300.0f, 92.0f };
}

Rectangle<int> box(float x, float y, int w, int h) { return { roundToInt(x), roundToInt(y), w, h }; }
} // namespace

TorvakEditor::TorvakEditor(TorvakProcessor& p) : AudioProcessorEditor(p), processorRef(p)
{
    setOpaque(true);
    board.setOpaque(true);
    addAndMakeVisible(board);

    addKnob(dirt, "dirt", "DIRT", false);
    addKnob(blend, "blend", "BLEND", false);
    addKnob(mix, "mix", "MIX", false);
    addKnob(drive, "bassdrv", "DRIVE", true);
    addKnob(sub, "sub", "SUB", true);
    addKnob(growl, "bassgrowl", "GROWL", true);
    addKnob(comp, "bcomp", "COMP", true);
    addKnob(output, "out", "OUTPUT", true);
    addKnob(fuzz, "gtrfuzz", "FUZZ", true);
    addKnob(octave, "gtroct", "OCTAVE", true);
    addKnob(bite, "bite", "BITE", true);

    for (auto* b : { &viewButton, &compactButton, &presetsButton })
    {
        b->setColour(TextButton::buttonColourId, Colour(0xff0c0908));
        b->setColour(TextButton::textColourOffId, torvak::kBone);
        // The standard button painter outlines buttons in this colour.
        b->setColour(ComboBox::outlineColourId, torvak::kNeon.withAlpha(0.6f));
        board.addAndMakeVisible(*b);
    }

    viewButton.onClick = [this] { setView(view == 0 ? 1 : 0); };
    compactButton.onClick = [this] { setCompact(! compact); };
    presetsButton.onClick = [this] { showPresetMenu(); };

    setResizable(true, true);

    view = 0;
    viewButton.setButtonText("CONSOLE");
    relayout();
    startTimerHz(30);
}

TorvakEditor::~TorvakEditor()
{
    stopTimer();
    // An open preset menu would otherwise stay on screen after its window has gone.
    if (isCurrentlyBlockedByAnotherModalComponent())
        PopupMenu::dismissAllActiveMenus();
    for (auto* k : allKnobs())
        k->setLookAndFeel(nullptr);
    attachments.clear();
}

void TorvakEditor::addKnob(Knob& knob, const String& parameterID, const String& label, bool consoleOnly)
{
    knob.label = label;
    knob.consoleOnly = consoleOnly;
    knob.setSliderStyle(Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle(Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel(&knobLook);
    knob.setPopupDisplayEnabled(true, true, this, 2000);
    // The board repaints 30 times a second but a knob face changes only with its value:
    // keep each face as a cached image (at the screen's pixel scale) between changes.
    knob.setBufferedToImage(true);
    board.addAndMakeVisible(knob);
    attachments.push_back(
        std::make_unique<AudioProcessorValueTreeState::SliderAttachment>(processorRef.apvts, parameterID, knob));
}

float TorvakEditor::knobAreaTop() const noexcept { return geometryFor(view, compact).d; }

void TorvakEditor::paint(Graphics& g) { g.fillAll(Colours::black); }

void TorvakEditor::resized() { applyScale(); }

void TorvakEditor::setView(int newView)
{
    view = newView;
    viewButton.setButtonText(view == 1 ? "FRONT" : "CONSOLE");
    relayout();
}

void TorvakEditor::setCompact(bool shouldBeCompact)
{
    compact = shouldBeCompact;
    compactButton.setButtonText(compact ? "+" : "-");
    relayout();
}

void TorvakEditor::relayout()
{
    const auto geo = geometryFor(view, compact);
    const int W = geo.width;
    const float c = geo.c, d = geo.d;

    baseWidth = W;
    baseHeight = geo.height;
    board.setBounds(0, 0, W, geo.height);

    buildTextures();

    if (view == 0)
    {
        for (auto* k : allKnobs())
            k->setVisible(! k->consoleOnly);

        dirt.setBounds(box(c - 171, d + 69, 82, 82));
        blend.setBounds(box(c - 41, d + 69, 82, 82));
        mix.setBounds(box(c + 89, d + 69, 82, 82));
    }
    else
    {
        for (auto* k : allKnobs())
            k->setVisible(true);
        dirt.setVisible(false);

        blend.setBounds(box(c - 27, d + 177, 54, 54));
        mix.setBounds(box(c - 27, d + 241, 54, 54));
        comp.setBounds(box(c - 29, d + 63, 58, 58));
        drive.setBounds(box(51, d + 145, 54, 54));
        sub.setBounds(box(51, d + 209, 54, 54));
        growl.setBounds(box(51, d + 273, 54, 54));
        fuzz.setBounds(box((float) W - 105, d + 145, 54, 54));
        octave.setBounds(box((float) W - 105, d + 209, 54, 54));
        bite.setBounds(box((float) W - 105, d + 273, 54, 54));
        output.setBounds(box(c - 27, d + 305, 54, 54));
    }

    viewButton.setBounds(12, 12, 84, 22);
    compactButton.setBounds(box(c - 14, 12, 28, 22));
    presetsButton.setBounds(W - 96, 12, 84, 22);

    setSize(roundToInt((float) W * scale), roundToInt((float) geo.height * scale));
    applyScale();
}

void TorvakEditor::applyScale()
{
    if (baseWidth < 1 || getWidth() <= 0)
        return;

    const float s = jlimit(0.6f, 2.0f,
                           jmin((float) getHeight() / (float) baseHeight, (float) getWidth() / (float) baseWidth));
    scale = s;

    const int scaledW = roundToInt((float) baseWidth * s);
    const int scaledH = roundToInt((float) baseHeight * s);
    // Integer division rounds toward zero, which keeps an overflowing board centred too.
    const int left = (getWidth() - scaledW) / 2;
    const int top = (getHeight() - scaledH) / 2;
    board.setTransform(AffineTransform::scale(s).translated((float) left, (float) top));
}

void TorvakEditor::timerCallback()
{
    breathPhase += 0.034f;
    breath = 0.5f * std::sin(breathPhase) + 0.5f;
    lampPhase += 0.02f;
    lampPhase -= std::floor(lampPhase);

    if (flickerStep < 0)
    {
        flicker = 0.98f + 0.02f * std::sin(11.0f * breathPhase);
        if (--flickerCountdown <= 0)
        {
            flickerStep = 0;
            flickerLength = 2 + random.nextInt(2);
            flickerCountdown = 160 + random.nextInt(400);
        }
    }
    else
    {
        static constexpr float pat[] { 0.87f, 1.0f, 0.91f, 1.0f, 1.0f };
        const int k = flickerStep;
        flickerStep = k + 1;
        flicker = pat[jmin(k, 4)];
        if (flickerLength < k + 1)
            flickerStep = -1;
    }

    repaint();
}

void TorvakEditor::showPresetMenu()
{
    PopupMenu menu;
    const auto& presets = TorvakProcessor::factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        menu.addItem((int) i + 1, presets[i].name, true, false);

    // The menu's answer arrives later; by then the window may have gone.
    SafePointer<TorvakEditor> self(this);
    const auto options = PopupMenu::Options().withTargetComponent(&presetsButton).withDeletionCheck(*this);
    menu.showMenuAsync(options, [self](int result) {
        if (result > 0 && self != nullptr)
            self->processorRef.applyPreset(result - 1);
    });
}

void TorvakEditor::parentHierarchyChanged()
{
    vantor::showProgramIcon(*this, TorvakData::torvak_png, TorvakData::torvak_pngSize);
}
