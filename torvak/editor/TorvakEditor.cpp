/*
 * Builds the plugin window, lays out its three views and drives its animation. Everything but the
 * prompt sits on a board laid out in base pixels, and one transform scales and centres that board
 * in the window. A change of view or compact mode goes through relayout(), which picks the
 * geometry, places the controls and resizes the window at the scale it had; resizing by hand goes
 * through resized() to applyScale(). A 30 Hz timer on the message thread advances the neon's
 * phases, polls the status and repaints. The pedal view must exist before the first relayout() or
 * refreshStatus(), as both use it unchecked.
 */
#include "TorvakEditor.h"

#include "BinaryData.h" // namespace TorvakData
#include "vantor/ProgramIcon.h"

#include "TorvakPalette.h"
#include "TorvakPedalView.h"
#include "vantor/PresetMatch.h"
#include "vantor/PresetPrompt.h"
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

// Compact mode moves `d` up and shortens the board by the same amount, so the knob area keeps its
// height: FRONT has 426 - 232 = 246 - 52 = 194 pixels below `d`, and CONSOLE 440. A view other
// than 0 or 1 gets the PEDALS geometry.
Geometry geometryFor(int view, bool compact)
{
    if (view == 0)
        return compact ? Geometry { 420, 246, 210.0f, 52.0f } : Geometry { 420, 426, 210.0f, 232.0f };
    if (view == 1)
        return compact ? Geometry { 600, 492, 300.0f, 52.0f } : Geometry { 600, 532, 300.0f, 92.0f };
    const float d = compact ? 52.0f : 92.0f;
    return { torvak::PedalView::kWidth, torvak::PedalView::heightFor(d), torvak::PedalView::kWidth / 2.0f, d };
}

constexpr float kMinScale = 0.6f, kMaxScale = 2.0f;

Rectangle<int> box(float x, float y, int w, int h) { return { roundToInt(x), roundToInt(y), w, h }; }
} // namespace

TorvakEditor::TorvakEditor(TorvakProcessor& p) : AudioProcessorEditor(p), processorRef(p)
{
    setOpaque(true);
    board.setOpaque(true);
    addAndMakeVisible(board);

    // The last argument hides a knob in FRONT. DIRT is the reverse case, shown only there, which
    // relayout() handles itself.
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

    pedals = std::make_unique<torvak::PedalView>(processorRef.apvts, board, knobLook, *this);
    rescanPresets();

    for (auto* b : { &viewButton, &compactButton, &presetsButton, &pedalsButton })
    {
        b->setColour(TextButton::buttonColourId, Colour(0xff0c0908));
        b->setColour(TextButton::textColourOffId, torvak::kBone);
        // The standard button painter outlines buttons in this colour.
        b->setColour(ComboBox::outlineColourId, torvak::kNeon.withAlpha(0.6f));
        board.addAndMakeVisible(*b);
    }

    // Lit while PEDALS shows; pressed again it returns to the view it came from.
    pedalsButton.setColour(TextButton::buttonOnColourId, Colour(0xff3a0a10));
    pedalsButton.setColour(TextButton::textColourOnId, torvak::kNeonHot);
    board.addAndMakeVisible(presetName);

    viewButton.onClick = [this] { setView(view == 0 ? 1 : 0); };
    compactButton.onClick = [this] { setCompact(! compact); };
    presetsButton.onClick = [this] { showPresetMenu(); };
    pedalsButton.onClick = [this] { setView(view == kPedals ? viewBeforePedals : kPedals); };
    presetName.onClick = [this] { showPresetMenu(); };

    setResizable(true, true);

    view = 0;
    viewButton.setButtonText("CONSOLE");
    // Sets the first window size, so it comes after all the controls it places have been made.
    relayout();
    refreshStatus();
    startTimerHz(30);
}

TorvakEditor::~TorvakEditor()
{
    // The timer callback uses the pedal view, so it must stop before that view is destroyed.
    stopTimer();
    // An open preset menu would otherwise stay on screen after its window has gone.
    if (isCurrentlyBlockedByAnotherModalComponent())
        PopupMenu::dismissAllActiveMenus();
    for (auto* k : allKnobs())
        k->setLookAndFeel(nullptr);
    // The attachments listen to the knobs and are removed while those still exist.
    attachments.clear();
    // Members are destroyed in reverse order of declaration, which would take `board` before
    // `pedals`. Since the pedal view was given the board, it is released here first.
    pedals.reset();
}

void TorvakEditor::addKnob(Knob& knob, const String& parameterID, const String& label, bool consoleOnly)
{
    knob.label = label;
    knob.consoleOnly = consoleOnly;
    knob.parameterID = parameterID;
    torvak::configureKnob(knob, knobLook, this);
    board.addAndMakeVisible(knob);
    // Created last, because the attachment gives the knob its range and current value. The ID has
    // to be one the processor's parameter tree knows.
    attachments.push_back(
        std::make_unique<AudioProcessorValueTreeState::SliderAttachment>(processorRef.apvts, parameterID, knob));
}

// The pointers are not owned and last only as long as the editor.
std::vector<std::pair<Component*, String>> TorvakEditor::parameterControls()
{
    std::vector<std::pair<Component*, String>> controls;
    for (auto* k : allKnobs())
        controls.emplace_back(k, k->parameterID);
    for (const auto& c : pedals->controls())
        controls.emplace_back(c.component, c.parameterID);
    return controls;
}

float TorvakEditor::knobAreaTop() const noexcept { return geometryFor(view, compact).d; }

// The editor is declared opaque, so it must fill its whole area; the black shows as margins where
// the window's shape differs from the board's.
void TorvakEditor::paint(Graphics& g) { g.fillAll(Colours::black); }

void TorvakEditor::resized()
{
    applyScale();
    // The prompt covers the window itself rather than the scaled board, so it is resized
    // separately.
    if (prompt != nullptr)
        prompt->setBounds(getLocalBounds());
}

void TorvakEditor::setView(int newView)
{
    // Remembered only on entering PEDALS. Setting PEDALS again would otherwise store PEDALS as its
    // own way back, and the button could no longer leave it.
    if (newView == kPedals && view != kPedals)
        viewBeforePedals = view;
    view = newView;
    // The button names the view it leads to, not the one showing: from PEDALS it reads FRONT and
    // goes there.
    viewButton.setButtonText(view == 0 ? "CONSOLE" : "FRONT");
    pedalsButton.setToggleState(view == kPedals, dontSendNotification);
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

    // The base size must be set before the window is resized below, since resized() computes the
    // scale from it.
    baseWidth = W;
    baseHeight = geo.height;
    board.setBounds(0, 0, W, geo.height);

    buildTextures();

    if (view == 0)
    {
        for (auto* k : allKnobs())
            k->setVisible(! k->consoleOnly);

        // Three knobs 82 wide, 130 apart, centred on `c`: with `c` at 210 they start at 39, 169
        // and 299, leaving 39 pixels free on both sides.
        dirt.setBounds(box(c - 171, d + 69, 82, 82));
        blend.setBounds(box(c - 41, d + 69, 82, 82));
        mix.setBounds(box(c + 89, d + 69, 82, 82));
    }
    else if (view == 1)
    {
        for (auto* k : allKnobs())
            k->setVisible(true);
        dirt.setVisible(false);

        blend.setBounds(box(c - 27, d + 177, 54, 54));
        mix.setBounds(box(c - 27, d + 241, 54, 54));
        comp.setBounds(box(c - 29, d + 63, 58, 58));
        // The left and right columns both stand 51 pixels in from the board's edge, with their
        // knobs 64 pixels apart from row to row.
        drive.setBounds(box(51, d + 145, 54, 54));
        sub.setBounds(box(51, d + 209, 54, 54));
        growl.setBounds(box(51, d + 273, 54, 54));
        fuzz.setBounds(box((float) W - 105, d + 145, 54, 54));
        octave.setBounds(box((float) W - 105, d + 209, 54, 54));
        bite.setBounds(box((float) W - 105, d + 273, 54, 54));
        output.setBounds(box(c - 27, d + 305, 54, 54));
    }
    else
    {
        for (auto* k : allKnobs())
            k->setVisible(false);
        pedals->layout(d);
    }
    pedals->setVisible(view == kPedals);

    placeTopBar(W, c);

    // The window may shrink until the board is at its smallest scale and grow until it is
    // at its largest, never further: the top bar and its buttons always stay in sight.
    // Setting the limits may resize the window on the way; the scale it had is kept.
    const float keep = scale;
    setResizeLimits(roundToInt((float) W * kMinScale), roundToInt((float) geo.height * kMinScale),
                    roundToInt((float) W * kMaxScale), roundToInt((float) geo.height * kMaxScale));
    scale = keep;
    // At scale 1.5 the full CONSOLE opens at 900 by 798, from 600 by 532.
    setSize(roundToInt((float) W * scale), roundToInt((float) geo.height * scale));
    // An unchanged window size triggers no resized(), so the transform is brought up to date here
    // as well.
    applyScale();
}

void TorvakEditor::placeTopBar(int W, float c)
{
    viewButton.setBounds(12, 12, 84, 22);
    pedalsButton.setBounds(102, 12, 84, 22);
    compactButton.setBounds(box(c - 14, 12, 28, 22));
    presetsButton.setBounds(W - 96, 12, 84, 22);
    // The name fills what is left between the compact button and PRESETS, 6 pixels from each. In
    // FRONT that is from 230 to 318.
    presetName.setBounds(Rectangle<int>(roundToInt(c) + 20, 12, 0, 22).withRight(W - 102));
}

void TorvakEditor::applyScale()
{
    if (baseWidth < 1 || getWidth() <= 0)
        return;

    // The tighter direction decides, so the whole board fits. A window of 840 by 426 around a 420
    // by 426 board gives scale 1 and a left margin of 210. Below the minimum scale the board
    // overflows instead of shrinking further.
    const float s = jlimit(kMinScale, kMaxScale,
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
    // One breath takes about 185 ticks, roughly 6 seconds, and one lamp cycle 50 ticks. The lamp
    // phase is wrapped to stay within 0 to 1.
    breathPhase += 0.034f;
    breath = 0.5f * std::sin(breathPhase) + 0.5f;
    lampPhase += 0.02f;
    lampPhase -= std::floor(lampPhase);

    // A negative step means the neon is steady, with a faint shimmer between 0.96 and 1 while the
    // countdown runs. At zero a burst is set up, and it starts on the next tick.
    if (flickerStep < 0)
    {
        flicker = 0.98f + 0.02f * std::sin(11.0f * breathPhase);
        if (--flickerCountdown <= 0)
        {
            flickerStep = 0;
            flickerLength = 2 + random.nextInt(2);
            // The next burst comes after 160 to 559 steady ticks, about 5 to 19 seconds.
            flickerCountdown = 160 + random.nextInt(400);
        }
    }
    else
    {
        static constexpr float pat[] { 0.87f, 1.0f, 0.91f, 1.0f, 1.0f };
        const int k = flickerStep;
        flickerStep = k + 1;
        flicker = pat[jmin(k, 4)];
        // The check follows the step, so a burst plays one entry more than its length: length 2
        // gives 0.87, 1 and 0.91, and length 3 adds another 1.
        if (flickerLength < k + 1)
            flickerStep = -1;
    }

    // Every fifth tick, so the status is polled about six times a second.
    if (++statusTicks >= 5)
    {
        statusTicks = 0;
        refreshStatus();
    }

    if (view == kPedals)
        for (const auto& r : tickArea())
            board.repaint(r);
    else
        repaint();
}

RectangleList<int> TorvakEditor::tickArea() const
{
    if (view != kPedals)
        return { board.getLocalBounds() };
    // PEDALS is a big board whose panels never move: only its neon changes from tick to
    // tick (the strip under the top bar, the title, the cables and jack lamps).
    RectangleList<int> area(Rectangle<int>(0, 43, baseWidth, roundToInt(knobAreaTop()) + 8));
    area.add(pedals->animatedArea());
    return area;
}

void TorvakEditor::refreshStatus()
{
    refreshPresetName();
    refreshCabLamp();
}

void TorvakEditor::refreshCabLamp()
{
    using Kind = torvak::CabLamp::Kind;
    const auto cab = processorRef.getCabStatus();
    const auto folder = cab.file.getParentDirectory().getFullPathName();
    // A file in use wins. A refusal is shown only once the processor has been prepared; until then
    // a cab.wav that is present still shows as built-in.
    if (cab.inUse)
        pedals->cabLamp().show(Kind::user, "CAB.WAV",
                               cab.file.getFileName() + ": " + String(cab.lengthSamples) + " samples ("
                                   + String(cab.lengthMs, 1) + " ms)\n" + cab.file.getFullPathName());
    else if (cab.prepared && (cab.fileFound || cab.refusal.isNotEmpty()))
    {
        // The final full stop is trimmed because the tooltip adds its own, and a refusal without a
        // reason gets a general one.
        const auto why = cab.refusal.isNotEmpty() ? cab.refusal.trimCharactersAtEnd(".")
                                                  : String("it could not be read as a cabinet response");
        pedals->cabLamp().show(Kind::refused, "REFUSED",
                               cab.file.getFileName() + " is not used: " + why
                                   + ".\nPlaying the built-in cabinet voicing.\n" + cab.file.getFullPathName());
    }
    else
        pedals->cabLamp().show(Kind::builtIn, "BUILT-IN",
                               "Built-in cabinet voicing. Put a cab.wav in " + folder
                                   + " to play through your own cabinet (read when playback starts).");
}

void TorvakEditor::parentHierarchyChanged()
{
    // Done here rather than in the constructor, where the editor has no window yet; it runs again
    // whenever the editor gets a new parent.
    vantor::showProgramIcon(*this, TorvakData::torvak_png, TorvakData::torvak_pngSize);
}
