#pragma once
// Reads the window as a user would: every text it paints and every control's text, measured
// with the font it is drawn in against the box it is given, what lies over what, and whether
// the text stands out from what it is drawn on. Each finding is a line saying what and where.
#include "EditorHarness.h"
#include "editor/TazzoloLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace taztest
{
namespace audit
{
// Text of this role needs this contrast against what it is drawn on (WCAG 2: body text
// 4.5 : 1; the secondary grey of row actions and captions, drawn bold, 3 : 1).
constexpr float kBodyContrast = 4.5f, kSecondaryContrast = 3.0f;

inline juce::String where(juce::Rectangle<float> r)
{
    return "(" + juce::String(r.getX(), 1) + ", " + juce::String(r.getY(), 1) + ", " + juce::String(r.getWidth(), 1)
           + " x " + juce::String(r.getHeight(), 1) + ")";
}

inline int linesFor(const juce::String& s, const juce::Font& font, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, s, 0.0f, 0.0f, width, juce::Justification::left);
    if (glyphs.getNumGlyphs() == 0)
        return 0;
    return 1 + juce::roundToInt(glyphs.getGlyph(glyphs.getNumGlyphs() - 1).getBaselineY() / font.getHeight());
}

// A text in a box: where its ink goes, and why it does not fit (empty when it does).
struct Placed
{
    juce::String what;
    juce::Rectangle<float> ink;
    juce::String problem;
};

inline Placed place(const juce::String& owner, const juce::String& text, juce::Rectangle<float> box,
                    const juce::Font& font, juce::Justification j, int maxLines)
{
    Placed p;
    p.what = owner + " \"" + text.substring(0, 40) + "\"";
    const float w = font.getStringWidthFloat(text), h = font.getHeight();
    constexpr float slack = 0.5f;
    if (maxLines <= 1)
    {
        if (w > box.getWidth() + slack)
            p.problem = "needs " + juce::String(w, 1) + " px, has " + juce::String(box.getWidth(), 1);
        else if (h > box.getHeight() + slack)
            p.problem = "is " + juce::String(h, 1) + " px tall, box " + juce::String(box.getHeight(), 1);
        const float x = j.testFlags(juce::Justification::horizontallyCentred) ? box.getCentreX() - w / 2.0f
                        : j.testFlags(juce::Justification::right)             ? box.getRight() - w
                                                                              : box.getX();
        const float y = j.testFlags(juce::Justification::top) ? box.getY() : box.getCentreY() - h / 2.0f;
        p.ink = { x, y, juce::jmin(w, box.getWidth()), h };
    }
    else
    {
        const int lines = linesFor(text, font, box.getWidth());
        if (lines > maxLines || (float) lines * h > box.getHeight() + slack)
            p.problem = "takes " + juce::String(lines) + " lines of " + juce::String(h, 1) + " px, box allows "
                        + juce::String(maxLines) + " in " + juce::String(box.getHeight(), 1);
        const float inkH = (float) lines * h;
        p.ink = { box.getX(), j.testFlags(juce::Justification::top) ? box.getY() : box.getCentreY() - inkH / 2.0f,
                  juce::jmin(w, box.getWidth()), inkH };
    }
    p.ink = p.ink.reduced(0.75f); // antialiased edges may touch
    return p;
}

inline float contrast(juce::Colour text, juce::Colour ground)
{
    return taz::contrastRatio(ground.overlaidWith(text), ground);
}

struct Leaf
{
    juce::Component* c;
    juce::Rectangle<float> shown; // in the window, clipped by every ancestor
};

// Controls that draw text or take clicks; the containers between them are walked through.
inline void collectLeaves(juce::Component& root, juce::Component& c, juce::Rectangle<float> clip, std::vector<Leaf>& out)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || dynamic_cast<juce::ScrollBar*>(child) != nullptr)
            continue;
        const auto r = root.getLocalArea(child, child->getLocalBounds()).toFloat().getIntersection(clip);
        if (r.isEmpty())
            continue;
        const bool leaf = dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::Label*>(child) != nullptr
                          || dynamic_cast<juce::TextEditor*>(child) != nullptr
                          || dynamic_cast<IosCheck*>(child) != nullptr;
        if (leaf)
            out.push_back({ child, r });
        if (dynamic_cast<juce::TextEditor*>(child) == nullptr && dynamic_cast<juce::Button*>(child) == nullptr)
            collectLeaves(root, *child, r, out);
    }
}

inline juce::String nameOf(juce::Component* c)
{
    if (auto* b = dynamic_cast<juce::Button*>(c))
        return "button \"" + b->getButtonText() + "\"" + (b->getTitle().isNotEmpty() ? " " + b->getTitle() : juce::String());
    if (auto* l = dynamic_cast<juce::Label*>(c))
        return "label \"" + l->getText().substring(0, 30) + "\"";
    if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
        return "text field";
    return "control";
}

inline bool related(juce::Component* a, juce::Component* b)
{
    return a->isParentOf(b) || b->isParentOf(a);
}
} // namespace audit

// Everything wrong with the window's text as it is now; empty when every text fits its box,
// nothing lies over anything else, and every control's text reads on its ground.
inline juce::StringArray textProblems(TazzoloEditor& e)
{
    using namespace audit;
    juce::StringArray problems;
    std::vector<TazzoloEditor::PaintedText> log;
    e.paintLog = &log;
    const auto image = e.createComponentSnapshot(e.getLocalBounds(), true);
    e.paintLog = nullptr;
    const auto ground = [&image](juce::Rectangle<float> r) {
        return image.getPixelAt(juce::jlimit(0, image.getWidth() - 1, (int) r.getX() + 1),
                                juce::jlimit(0, image.getHeight() - 1, (int) r.getY() + 1));
    };

    std::vector<Placed> painted;
    for (const auto& t : log)
        if (t.text.trim().isNotEmpty())
            painted.push_back(place("painted", t.text, t.box, t.font, t.justification, t.maxLines));

    // A control's text against its own ground, or what shows through a transparent one.
    // Quieted text (the secondary grey, or made translucent) is secondary.
    const auto reads = [&](juce::Component* c, juce::Colour text, juce::Colour back) {
        const auto under = back.isOpaque() ? back : ground(e.getLocalArea(c, c->getLocalBounds()).toFloat());
        const float need = text == e.palette.sub || ! text.isOpaque() ? kSecondaryContrast : kBodyContrast;
        if (contrast(text, under) < need)
            problems.add(nameOf(c) + " text contrast " + juce::String(contrast(text, under), 2) + " : 1");
    };

    std::vector<Leaf> leaves;
    collectLeaves(e, e, e.getLocalBounds().toFloat(), leaves);
    for (const auto& leaf : leaves)
    {
        auto* c = leaf.c;
        if (auto* row = dynamic_cast<LinkRow*>(c->getParentComponent()); row != nullptr && c == &row->delBtn)
            painted.push_back(place("link row", "open", e.getLocalArea(row, row->openLabelArea()).toFloat(),
                                    LinkRow::openFont(), juce::Justification::centred, 1));
        if (auto* b = dynamic_cast<juce::TextButton*>(c); b != nullptr && b->getButtonText().isNotEmpty())
        {
            const auto area = e.getLocalArea(b, TazzoLNF::buttonTextArea(*b)).toFloat();
            const auto p = place(nameOf(b), b->getButtonText(), area, TazzoLNF::buttonFont(b->getHeight()),
                                 juce::Justification::centred, 1);
            if (p.problem.isNotEmpty())
                problems.add(p.what + " " + p.problem);
            reads(b, b->findColour(juce::TextButton::textColourOffId), b->findColour(juce::TextButton::buttonColourId));
        }
        else if (auto* l = dynamic_cast<juce::Label*>(c); l != nullptr && ! l->isBeingEdited() && l->getText().isNotEmpty())
        {
            const auto border = l->getBorderSize();
            const auto area = e.getLocalArea(l, border.subtractedFrom(l->getLocalBounds())).toFloat();
            const int lines = juce::jmax(1, (int) (area.getHeight() / l->getFont().getHeight()));
            const auto p = place(nameOf(l), l->getText(), area, l->getFont(), l->getJustificationType(), lines);
            if (p.problem.isNotEmpty())
                problems.add(p.what + " " + p.problem);
            reads(l, l->findColour(juce::Label::textColourId), l->findColour(juce::Label::backgroundColourId));
        }
        else if (auto* t = dynamic_cast<juce::TextEditor*>(c))
        {
            reads(t, t->findColour(juce::TextEditor::textColourId), t->findColour(juce::TextEditor::backgroundColourId));
            if (t->isEmpty() && t->getTextToShowWhenEmpty().isNotEmpty())
            {
                const auto area = e.getLocalArea(t, t->getLocalBounds().reduced(t->getLeftIndent(), 0)).toFloat();
                const auto p = place("placeholder", t->getTextToShowWhenEmpty(), area, t->getFont(),
                                     juce::Justification::centredLeft, 1);
                if (p.problem.isNotEmpty())
                    problems.add(p.what + " " + p.problem);
            }
        }
    }

    for (const auto& p : painted)
        if (p.problem.isNotEmpty())
            problems.add(p.what + " at " + where(p.ink) + " " + p.problem);
    for (size_t i = 0; i < painted.size(); ++i)
    {
        for (size_t j = i + 1; j < painted.size(); ++j)
            if (painted[i].ink.intersects(painted[j].ink))
                problems.add(painted[i].what + " runs into " + painted[j].what + " at " + where(painted[i].ink));
        for (const auto& leaf : leaves)
            if (painted[i].ink.intersects(leaf.shown) && ! (painted[i].what.startsWith("link row")))
                problems.add(painted[i].what + " lies under " + nameOf(leaf.c) + " at " + where(leaf.shown));
    }
    for (size_t i = 0; i < leaves.size(); ++i)
        for (size_t j = i + 1; j < leaves.size(); ++j)
            if (! related(leaves[i].c, leaves[j].c) && leaves[i].shown.reduced(0.5f).intersects(leaves[j].shown.reduced(0.5f)))
                problems.add(nameOf(leaves[i].c) + " overlaps " + nameOf(leaves[j].c) + " at " + where(leaves[i].shown));
    return problems;
}
} // namespace taztest
