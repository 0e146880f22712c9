/*
 * Translates between mood faces and parameter values, and draws the strip of faces the user
 * clicks. applyVibe writes one kVibes row through a setter, and faceForSound goes the other way,
 * reading plain values to find the face that fits. A click on MoodSelector only reports the face
 * through onChange; the highlight moves when select is called. Both directions use the same
 * parameter IDs, so a setting added to one has to be added to the other.
 */
#include "MoodStrip.h"

#include "HalcyraPalette.h"

#include <cmath>

namespace
{
const juce::Colour kFaceOutline { 0xff9a7a12 };
const juce::Colour kFaceInk { 0xff3a2e08 };
} // namespace

namespace halcyra
{
void applyVibe(int face, const SetNormalised& set)
{
    // An out-of-range face is clamped to the first or last row. The setter takes normalised
    // values: a percentage of 82 becomes 0.82, and a four-way choice becomes its index over 3, so
    // mood 2 is sent as about 0.667.
    const auto& row = kVibes[(size_t) juce::jlimit(0, (int) kVibes.size() - 1, face)];
    set("mood", (float) row.mood / 3.0f);
    set("float", row.floatPct * 0.01f);
    set("haze", row.hazePct * 0.01f);
    set("static", row.staticPct * 0.01f);
    set("mix", row.mixPct * 0.01f);
    set("statictone", row.staticTonePct * 0.01f);
    set("slow", row.slowPct * 0.01f);
    set("chorus", row.chorusPct * 0.01f);
    set("crt", row.crt ? 1.0f : 0.0f);
    set("noise", (float) row.noise / 3.0f);
}

int faceForSound(const PlainValue& plain, int shownFace)
{
    // The tolerance absorbs the rounding of a trip through normalised floats: for a table value of
    // 82, a reading of 82.04 still matches and 82.1 does not.
    const auto near = [&](const char* id, float value) { return std::abs(plain(id) - value) < 0.05f; };
    const int mood = juce::roundToInt(plain("mood"));
    for (size_t face = 0; face < kVibes.size(); ++face)
    {
        // A full match is tried before anything else, so a preset or loaded state that equals a
        // vibe selects its face whatever was shown before.
        const auto& row = kVibes[face];
        if (row.mood == mood && near("float", row.floatPct) && near("haze", row.hazePct)
            && near("static", row.staticPct) && near("mix", row.mixPct) && near("statictone", row.staticTonePct)
            && near("slow", row.slowPct) && near("chorus", row.chorusPct) && (plain("crt") > 0.5f) == row.crt
            && juce::roundToInt(plain("noise")) == row.noise)
            return (int) face;
    }
    // With face 4 shown and one setting tweaked, mood 0 keeps face 4 selected; without this step
    // the search below would jump to face 0. The range check comes first because it guards the
    // table index.
    if (shownFace >= 0 && shownFace < (int) kVibes.size() && kVibes[(size_t) shownFace].mood == mood)
        return shownFace;
    for (size_t face = 0; face < kVibes.size(); ++face)
        if (kVibes[face].mood == mood)
            return (int) face;
    // Reached only for a mood that no row has, since moods 0 to 3 all appear in the table.
    return 1;
}
} // namespace halcyra

//==============================================================================
void MoodSelector::mouseDown(const juce::MouseEvent& e)
{
    const float cellWidth = (float) getWidth() / 6.0f;
    // In a strip 600 wide a cell is 100, so x = 250 lands on face 2. A strip without width reports
    // face 0 instead of dividing by zero.
    const int face = cellWidth > 0.0f ? juce::jlimit(0, 5, (int) std::floor((float) e.x / cellWidth)) : 0;
    if (onChange)
        onChange(face);
}

void MoodSelector::paint(juce::Graphics& g)
{
    const float w6 = (float) getWidth() / 6.0f;
    const float h = juce::jmax((float) getHeight() - 4.0f, 0.0f);
    for (int j = 0; j < 6; ++j)
        drawFace(g, { (float) j * w6 + 2.0f, 2.0f, juce::jmax(w6 - 4.0f, 0.0f), h }, j, j == selected, highlight);
}

void MoodSelector::select(int face)
{
    if (face != selected)
    {
        selected = face;
        repaint();
    }
}

void MoodSelector::drawFace(juce::Graphics& g, juce::Rectangle<float> r, int face, bool isSelected,
                            juce::Colour highlight)
{
    const float m = 0.08f * r.getWidth();
    const auto inner = r.reduced(m);
    // The smaller side sets the radius, so the face stays round in any cell: 40 by 30 gives a
    // margin of 3.2 and a radius of 11.8.
    const float R = 0.5f * juce::jmin(r.getWidth() - 2.0f * m, r.getHeight() - 2.0f * m);
    const float cx = inner.getCentreX(), cy = inner.getCentreY();

    // Drawn before the radius check below, so a cell too small for a face can still show that it
    // is selected.
    if (isSelected)
    {
        g.setColour(highlight.withAlpha(0.18f));
        g.fillRoundedRectangle(r, 4.0f);
        const auto edge = r.reduced(0.5f);
        g.setColour(highlight.withAlpha(0.85f));
        g.drawRoundedRectangle(edge.withSize(juce::jmax(edge.getWidth(), 0.0f), juce::jmax(edge.getHeight(), 0.0f)),
                               4.0f, 1.4f);
    }

    if (R <= 0.0f)
        return;

    const juce::Rectangle<float> disc(cx - R, cy - R, 2.0f * R, 2.0f * R);
    g.setColour(aim::smiley);
    g.fillEllipse(disc);
    g.setColour(kFaceOutline);
    g.drawEllipse(disc, 1.2f);

    g.setColour(kFaceInk);
    // All features are placed as fractions of R around the centre, so the face scales as a whole.
    const float eyeR = 0.12f * R;
    const float eyeY = cy - 0.18f * R;
    g.fillEllipse(cx - 0.34f * R - eyeR, eyeY - eyeR, 2.0f * eyeR, 2.0f * eyeR);
    // Face 5 winks: its right eye is a short line in place of a dot.
    if (face == 5)
        g.drawLine(cx + 0.2f * R, eyeY, cx + 0.48f * R, eyeY, 0.1f * R);
    else
        g.fillEllipse(cx + 0.34f * R - eyeR, eyeY - eyeR, 2.0f * eyeR, 2.0f * eyeR);

    // The height the mouths with cases 1 to 5 are built around. Larger y is lower on screen, so a
    // control point with a greater y than the ends bends the mouth into a smile.
    const float y = cy + 0.28f * R;
    const juce::PathStrokeType mouthStroke(0.14f * R, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path mouth;
    switch (face)
    {
        case 0:
            // The lower half of the ellipse, closed by its diameter: a wide open grin.
            mouth.addArc(cx - 0.5f * R, cy - 0.05f * R, R, 0.85f * R, juce::MathConstants<float>::halfPi,
                         1.5f * juce::MathConstants<float>::pi, true);
            mouth.closeSubPath();
            g.fillPath(mouth);
            break;
        case 1:
        case 5:
            mouth.startNewSubPath(cx - 0.5f * R, y - 0.12f * R);
            // The curve passes halfway between its ends and the control point, so its lowest point
            // is y + 0.10 R, below the ends at y - 0.12 R.
            mouth.quadraticTo(cx, y + 0.32f * R, cx + 0.5f * R, y - 0.12f * R);
            g.strokePath(mouth, mouthStroke);
            break;
        case 2:
            g.fillRoundedRectangle(cx - 0.5f * R, y - 0.05f * R, R, 0.12f * R, 0.05f * R);
            break;
        case 3:
            mouth.startNewSubPath(cx - 0.5f * R, y + 0.22f * R);
            // The reverse of the smile: the middle rises to y - 0.01 R while the ends hang at y +
            // 0.22 R.
            mouth.quadraticTo(cx, y - 0.24f * R, cx + 0.5f * R, y + 0.22f * R);
            g.strokePath(mouth, mouthStroke);
            break;
        case 4:
            g.drawEllipse(cx - 0.22f * R, y - 0.05f * R, 0.44f * R, 0.5f * R, 0.11f * R);
            break;
        default:
            break;
    }
}
