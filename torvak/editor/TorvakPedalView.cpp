#include "TorvakPedalView.h"

#include "TorvakEditor.h"
#include "TorvakPalette.h"

using namespace juce;

namespace torvak
{
namespace
{
enum class Item
{
    knob,
    lamp,
    selector,
    cab
};

// One control of a panel. Columns are 64 pixels wide; a half column centres a single knob
// under two. Rows: 0 and 1 the two knob rows, 2 the selector strip at a pedal's foot.
struct ItemSpec
{
    Item kind;
    const char* id;
    const char* caption;
    float column;
    int row;
};

struct PanelSpec
{
    const char* title;
    const char* switchId; // the stage's on switch, lit in the header; none for stages always on
    int rack;             // 0 the amp rack on top, 1 the pedal row under it
    float x, width;
    int columns;
    std::vector<ItemSpec> items;
};

// Signal order: left to right along the amp rack, then along the pedal row.
const std::vector<PanelSpec>& panelSpecs()
{
    using I = Item;
    static const std::vector<PanelSpec> specs {
        { "INPUT", nullptr, 0, 16, 88, 1, { { I::knob, "comp", "COMP TRIM", 0, 0 } } },
        { "OCTAVE", "octon", 0, 124, 136, 2, { { I::knob, "octsub", "SUB", 0, 0 }, { I::knob, "octup", "UP", 1, 0 } } },
        { "SPLIT", nullptr, 0, 280, 136, 2,
          { { I::knob, "cross", "CROSSOVER", 0, 0 }, { I::lamp, "monolow", "MONO LOW", 1, 0 } } },
        { "FUZZ", nullptr, 0, 436, 88, 1, { { I::knob, "drive", "DRIVE TRIM", 0, 0 } } },
        { "TONE", nullptr, 0, 544, 264, 4,
          { { I::knob, "body", "BODY", 0, 0 },
            { I::knob, "pres", "PRESENCE", 1, 0 },
            { I::knob, "cab", "CAB TRIM", 2, 0 },
            { I::cab, nullptr, nullptr, 3, 0 } } },
        { "GRIT", "griton", 1, 16, 136, 2,
          { { I::knob, "gritdrv", "DRIVE", 0, 0 }, { I::knob, "gritchar", "CHAR", 1, 0 }, { I::knob, "gritmix", "MIX", 0.5f, 1 } } },
        { "FILTER", "filton", 1, 180, 136, 2,
          { { I::knob, "fcutoff", "CUTOFF", 0, 0 },
            { I::knob, "freso", "RESO", 1, 0 },
            { I::knob, "fenv", "ENV", 0.5f, 1 },
            { I::selector, "fmode", nullptr, 0, 2 } } },
        { "CHORUS", "choron", 1, 344, 136, 2,
          { { I::knob, "chordep", "DEPTH", 0, 0 }, { I::knob, "chorrate", "RATE", 1, 0 }, { I::knob, "chormix", "MIX", 0.5f, 1 } } },
        { "PHASER", "phason", 1, 508, 136, 2,
          { { I::knob, "phasrate", "RATE", 0, 0 }, { I::knob, "phasdep", "DEPTH", 1, 0 }, { I::knob, "phasmix", "MIX", 0.5f, 1 } } },
        { "PUMP", nullptr, 1, 672, 136, 2,
          { { I::knob, "pump", "PUMP", 0, 0 },
            { I::lamp, "scext", "EXT SC", 1, 0 },
            { I::knob, "scatk", "ATTACK", 0, 1 },
            { I::knob, "screl", "RELEASE", 1, 1 },
            { I::selector, "div", nullptr, 0, 2 } } },
    };
    return specs;
}

// Vertical geometry of the two racks, from the knob-area top d.
float rackTop(int rack, float d) { return rack == 0 ? d + 48 : d + 208; }
float rackHeight(int rack) { return rack == 0 ? 106.0f : 196.0f; }
float headerTop(int rack) { return rack == 0 ? 5.0f : 12.0f; }
float rowTop(int rack, int row) { return rack == 0 ? 28.0f : (row == 0 ? 34.0f : row == 1 ? 100.0f : 166.0f); }

Font titleFont() { return TorvakEditor::stencil(11.5f); }
Font captionFont() { return TorvakEditor::stencil(9.5f); }

Rectangle<float> captionBox(Rectangle<int> knob)
{
    const auto b = knob.toFloat();
    return { b.getX() - 10, b.getBottom() - 2, b.getWidth() + 20, 14 };
}

// The part of a centred caption box the text covers.
Rectangle<float> textBox(const Font& font, const String& text, Rectangle<float> area)
{
    return Rectangle<float>(font.getStringWidthFloat(text), font.getHeight()).withCentre(area.getCentre());
}
} // namespace

PedalView::PedalView(AudioProcessorValueTreeState& p, Component& b, LookAndFeel& knobLook, Component& popupParent)
    : params(p), board(b)
{
    for (const auto& spec : panelSpecs())
    {
        panels.push_back({ spec.title, spec.switchId != nullptr, spec.rack, {} });
        if (spec.switchId != nullptr)
            addLamp(spec.switchId, spec.title, LampSwitch::Style::header);
        for (const auto& item : spec.items)
        {
            if (item.kind == Item::knob)
            {
                addKnob(item.id, item.caption);
                configureKnob(knobs.back()->slider, knobLook, &popupParent);
            }
            else if (item.kind == Item::lamp)
                addLamp(item.id, item.caption, LampSwitch::Style::cell);
            else if (item.kind == Item::selector)
                addSelector(item.id);
            else
                board.addChildComponent(cab);
        }
    }
}

PedalView::~PedalView()
{
    for (auto& k : knobs)
        k->slider.setLookAndFeel(nullptr);
    knobAttachments.clear();
    lampAttachments.clear();
}

void PedalView::addKnob(const char* id, const char* caption)
{
    auto knob = std::make_unique<Knob>();
    knob->caption = caption;
    board.addChildComponent(knob->slider);
    knobAttachments.push_back(std::make_unique<AudioProcessorValueTreeState::SliderAttachment>(params, id, knob->slider));
    bound.push_back({ &knob->slider, id, caption });
    knobs.push_back(std::move(knob));
}

void PedalView::addLamp(const char* id, const char* caption, LampSwitch::Style style)
{
    auto lamp = std::make_unique<LampSwitch>(caption, style);
    board.addChildComponent(*lamp);
    lampAttachments.push_back(std::make_unique<AudioProcessorValueTreeState::ButtonAttachment>(params, id, *lamp));
    bound.push_back({ lamp.get(), id, caption });
    lamps.push_back(std::move(lamp));
}

void PedalView::addSelector(const char* id)
{
    auto selector = std::make_unique<StepSelector>(*params.getParameter(id));
    board.addChildComponent(*selector);
    bound.push_back({ selector.get(), id, {} });
    selectors.push_back(std::move(selector));
}

void PedalView::setVisible(bool shouldShow)
{
    for (auto& c : bound)
        c.component->setVisible(shouldShow);
    cab.setVisible(shouldShow);
}

void PedalView::layout(float d)
{
    size_t knob = 0, lamp = 0, selector = 0, panel = 0;
    jacks.clear();
    for (const auto& spec : panelSpecs())
    {
        const float top = rackTop(spec.rack, d), h = rackHeight(spec.rack);
        const Rectangle<float> area(spec.x, top, spec.width, h);
        panels[panel++].bounds = area;
        if (spec.switchId != nullptr)
            lamps[lamp++]->setBounds(Rectangle<float>(area.getX() + 20, top + headerTop(spec.rack), area.getWidth() - 40, 18)
                                         .toNearestInt());

        const float firstColumn = area.getX() + (area.getWidth() - 64.0f * (float) spec.columns) / 2;
        for (const auto& item : spec.items)
        {
            const float x = firstColumn + 64.0f * item.column, y = top + rowTop(spec.rack, item.row);
            if (item.kind == Item::knob)
                knobs[knob++]->slider.setBounds(Rectangle<float>(x + 8, y, 48, 48).toNearestInt());
            else if (item.kind == Item::lamp)
                lamps[lamp++]->setBounds(Rectangle<float>(x + 4, y, 56, 58).toNearestInt());
            else if (item.kind == Item::cab)
                cab.setBounds(Rectangle<float>(x + 4, y, 56, 58).toNearestInt());
            else
                selectors[selector++]->setBounds(Rectangle<float>(area.getX() + 22, y, area.getWidth() - 44, 18).toNearestInt());
        }

        // The amp rack is patched along its panels' feet, the pedal row along their tops; the
        // last pedal's output leaves from its foot.
        const float jackY = spec.rack == 0 ? area.getBottom() : area.getY();
        const bool last = &spec == &panelSpecs().back();
        jacks.push_back({ area.getX() + 30, jackY });
        jacks.push_back(last ? Jack { area.getCentreX(), area.getBottom() } : Jack { area.getRight() - 30, jackY });
    }

    // Cables: into the input, a sagging or arching patch between each
    // stage's output and the next one's input, the long run from the amp rack down to the
    // pedal row, and the lead from the last pedal to the output arrow.
    // Each cable ends at the rim of its jack lamp, whose body is part of the static picture.
    std::vector<Path> runs;
    const auto rim = [](Jack j, float towards) { return Point<float>(j.x, j.y + 9 * towards); };
    const auto patch = [&](Jack from, Jack to, float bend) {
        const auto a = rim(from, bend > 0 ? 1.0f : -1.0f), b = rim(to, to.y > from.y + 1 ? -1.0f : (bend > 0 ? 1.0f : -1.0f));
        Path p;
        p.startNewSubPath(a);
        p.cubicTo(a.x, from.y + bend, b.x, to.y + (to.y > from.y + 1 ? -bend : bend), b.x, b.y);
        runs.push_back(p);
    };
    // The input comes down the left margin, past the first panel, and hooks up into its jack.
    Path in;
    const float margin = panels.front().bounds.getX() / 4;
    const auto first = rim(jacks[0], 1);
    in.startNewSubPath(margin, panels.front().bounds.getY() + 12);
    in.cubicTo(margin, jacks[0].y + 22, first.x, jacks[0].y + 22, first.x, first.y);
    runs.push_back(in);
    for (size_t i = 1; i + 1 < jacks.size(); i += 2)
    {
        const auto from = jacks[i], to = jacks[i + 1];
        if (from.y == to.y)
            patch(from, to, from.y < d + 200 ? 22.0f : -22.0f);
        else
            patch(from, to, 64.0f);
    }
    const auto last = jacks.back();
    outArrow = { last.x, last.y + 17 };
    Path out;
    out.startNewSubPath(rim(last, 1));
    out.lineTo(outArrow.x, outArrow.y);
    runs.push_back(out);

    // What the neon covers, as few rectangles as will do: a clip of many small ones costs
    // more per filled shape than the pixels it saves.
    Path all;
    Rectangle<float> band;
    for (const auto& run : runs)
    {
        all.addPath(run);
        if (&run != &runs.front() && &run != &runs.back())
            band = band.getUnion(run.getBounds());
    }
    cables.build(all);
    animated.clear();
    animated.add(band.expanded(10).getSmallestIntegerContainer());
    animated.add(runs.front().getBounds().expanded(6).getSmallestIntegerContainer());
    animated.add(runs.back().getBounds().expanded(10).getSmallestIntegerContainer());
}

void PedalView::paintStatic(Graphics& g) const
{
    for (const auto& p : panels)
    {
        draw::rackPanel(g, p.bounds.getX(), p.bounds.getY(), p.bounds.getWidth(), p.bounds.getHeight());
        if (! p.hasSwitch)
        {
            g.setFont(titleFont());
            g.setColour(kBone.withAlpha(0.9f));
            draw::centredText(g, p.title, { p.bounds.getX(), p.bounds.getY() + headerTop(p.rack), p.bounds.getWidth(), 18 });
        }
    }

    g.setFont(captionFont());
    for (const auto& k : knobs)
    {
        const auto box = captionBox(k->slider.getBounds());
        g.setColour(Colours::black.withAlpha(0.6f));
        draw::centredText(g, k->caption, box);
        g.setColour(kBone.withAlpha(0.92f));
        draw::centredText(g, k->caption, box.translated(0, -1));
    }

    for (const auto& j : jacks)
        draw::jackLampBody(g, j.x, j.y);

    Path arrow;
    arrow.addTriangle(outArrow.x - 7, outArrow.y - 1, outArrow.x + 7, outArrow.y - 1, outArrow.x, outArrow.y + 12);
    g.setColour(kNeon);
    g.fillPath(arrow);
    g.setColour(kBone.withAlpha(0.8f));
    g.setFont(TorvakEditor::stencil(9));
    g.drawText("OUT", draw::intRect(outArrow.x + 12, outArrow.y - 6, 40, 11), Justification::centredLeft, false);
}

void PedalView::paintAnimated(Graphics& g, float breath, float flicker, float lampPhase) const
{
    cables.fill(g, breath, flicker);

    // The pulsing ring and centre of every lamp are drawn once at the screen's scale and
    // then only copied at each lamp's brightness; drawing 40 small shapes a frame cost more
    // than the rest of the view's neon.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (k != spriteScale)
    {
        spriteScale = k;
        const int size = (int) std::ceil(18.0f * k);
        for (auto* sprite : { &ringSprite, &centreSprite })
        {
            *sprite = Image(Image::ARGB, size, size, true);
            Graphics sg(*sprite);
            sg.addTransform(AffineTransform::scale(k));
            if (sprite == &ringSprite)
                draw::jackLampRing(sg, 9, 9, 1.0f);
            else
                draw::jackLampCentre(sg, 9, 9, 1.0f);
        }
    }

    Graphics::ScopedSaveState keep(g);
    g.setImageResamplingQuality(Graphics::lowResamplingQuality); // whole screen pixels, no resampling
    // The pulse runs from the input along the chain to the output.
    for (size_t i = 0; i < jacks.size(); ++i)
    {
        const float pulse = draw::jackLampPulse(lampPhase + 0.05f * (float) i);
        const auto at = AffineTransform::scale(1.0f / k).translated(jacks[i].x - 9, jacks[i].y - 9);
        g.setOpacity(0.55f * pulse);
        g.drawImageTransformed(ringSprite, at);
        g.setOpacity(0.5f * pulse + 0.5f);
        g.drawImageTransformed(centreSprite, at);
    }
}

std::vector<std::pair<String, Rectangle<float>>> PedalView::captionAreas() const
{
    std::vector<std::pair<String, Rectangle<float>>> areas;
    for (const auto& p : panels)
        if (! p.hasSwitch)
            areas.emplace_back(p.title, textBox(titleFont(), p.title,
                                                { p.bounds.getX(), p.bounds.getY() + headerTop(p.rack), p.bounds.getWidth(), 18 }));
    for (const auto& k : knobs)
        areas.emplace_back(k->caption, textBox(captionFont(), k->caption, captionBox(k->slider.getBounds())));
    return areas;
}
} // namespace torvak
