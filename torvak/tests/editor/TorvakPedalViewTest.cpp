// PEDALS: that every parameter has its control, that each new control moves its parameter
// and the sound, that the stage lamps switch their stages, that the view holds together at
// every scale and mode, and that the cabinet lamp tells which cabinet is heard.
#include "EditorTestSupport.h"

#include "vantor_test/Measure.h"
#include "vantor_test/MouseEvents.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <map>

using namespace torvaktest;
using A = TorvakEditorAccess;
using juce::Rectangle;

namespace
{
// A parameter without an ID gives an empty string instead of a null dereference here.
juce::String idOf(juce::AudioProcessorParameter* p)
{
    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p);
    return withId != nullptr ? withId->paramID : juce::String();
}

// Reads the values in the parameters' own units, not in the 0 to 1 range of the host. Every
// parameter needs an ID known to the value tree, because getRawParameterValue returns null for an
// unknown one and the result is dereferenced at once.
std::map<juce::String, float> plainValues(TorvakProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        values[idOf(param)] = p.apvts.getRawParameterValue(idOf(param))->load();
    return values;
}

// Takes a value in the parameter's own units and normalises it, since setValueNotifyingHost
// expects 0 to 1. The ID must exist: the pointer from getParameter is used unchecked.
void setPlain(TorvakProcessor& p, const juce::String& id, float v)
{
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(v));
}

// A quarter of a second of a bass riff (the channels differ) through a fresh processor
// holding these values (so nothing from an earlier render lingers), with a kick-like pulse
// train on the side-chain bus.
juce::AudioBuffer<float> render(const std::map<juce::String, float>& values)
{
    TorvakProcessor p;
    // The values are in place before prepareToPlay, so whatever the processor sets up there
    // already starts from them.
    for (const auto& [id, value] : values)
        setPlain(p, id, value);
    // Two stereo inputs and one stereo output. The second input is the side-chain, which is why
    // each block below has four channels: 0 and 1 carry the riff, 2 and 3 the pulses.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(p.setBusesLayout(layout));
    const double rate = 48000.0;
    // 24 blocks of 512 are 12288 samples, or 0.256 seconds at 48 kHz.
    const int block = 512, blocks = 24;
    p.prepareToPlay(rate, block);

    juce::AudioBuffer<float> riff(2, block * blocks), out(2, block * blocks);
    vantor::test::fillBassRiff(riff, rate, 0.5f);
    riff.applyGain(1, 0, riff.getNumSamples(), 0.6f);
    riff.addFrom(1, 0, riff, 0, 0, riff.getNumSamples() - 37, -0.4f); // the channels differ
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buf(4, block);
        buf.clear();
        for (int ch = 0; ch < 2; ++ch)
            buf.copyFrom(ch, 0, riff, ch, b * block, block);
        for (int i = 0; i < block; ++i)
        {
            // The pulse position counts from the start of the render, not of the block, so a pulse
            // can run across a block border. Each lasts 600 samples (12.5 ms) and they start 9000
            // apart, so this render holds two, at 0 and at 9000.
            const int n = b * block + i;
            buf.setSample(2, i, (n % 9000) < 600 ? 0.9f : 0.0f);
            buf.setSample(3, i, buf.getSample(2, i));
        }
        p.processBlock(buf, midi);
        // processBlock works in place, so the stereo output is read back from the first two
        // channels of the same buffer.
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom(ch, b * block, buf, ch, 0, block);
    }
    return out;
}

// All controls of PEDALS in the window's coordinates, with their names.
std::vector<std::pair<juce::String, Rectangle<float>>> pedalBoxes(TorvakEditor& e)
{
    std::vector<std::pair<juce::String, Rectangle<float>>> boxes;
    for (const auto& c : A::pedals(e).controls())
        boxes.emplace_back(c.parameterID, c.component->getBounds().toFloat());
    // The cabinet lamp is added by hand because it is no parameter control. It still takes up room
    // on the board and has to take part in the overlap check.
    boxes.emplace_back("cab lamp", A::pedals(e).cabLamp().getBounds().toFloat());
    return boxes;
}
} // namespace

TEST(TorvakControlsReach, EveryParameterHasExactlyOneControlShownInSomeView)
{
    OpenEditor o(false);
    auto& e = *o.editor;
    const auto controls = e.parameterControls();

    // Which controls each view shows.
    std::map<juce::Component*, bool> shown;
    // A control counts as shown once it has been visible in at least one view. The map starts each
    // entry at false and the results are combined with or.
    for (int view : { 0, 1, TorvakEditor::kPedals })
    {
        e.setView(view);
        // isVisible reads the component's own flag, so this works without a window on screen, but
        // a visible control outside the board would not be reachable. Hence the check of its
        // parent.
        for (const auto& [c, id] : controls)
            shown[c] = shown[c] || (c->isVisible() && c->getParentComponent() == &A::board(e));
    }

    // The table comes from the parameter layout: a parameter added later without a control fails.
    int parameters = 0;
    for (auto* param : o.processor->getParameters())
    {
        const auto id = idOf(param);
        SCOPED_TRACE(id.toStdString());
        ++parameters;
        std::vector<juce::Component*> mine;
        for (const auto& [c, controlId] : controls)
            if (controlId == id)
                mine.push_back(c);
        // This has to stop the test on failure, because mine[0] is read right after it.
        ASSERT_EQ(mine.size(), 1u) << "controls for " << id;
        EXPECT_TRUE(shown[mine[0]]) << id << " is in no view";
        // A knob's value pop-up reads as the host does, with the unit.
        if (auto* knob = dynamic_cast<juce::Slider*>(mine[0]))
            EXPECT_EQ(knob->getTextFromValue(knob->getValue()), param->getCurrentValueAsText());
    }
    EXPECT_EQ(parameters, TorvakProcessor::kNumParameters);
    // Each parameter was found to have exactly one control, so equal totals leave no room for a
    // control with an unknown ID.
    EXPECT_EQ(controls.size(), (size_t) parameters) << "a control moves no parameter of ours";
}

TEST(TorvakPedals, EachControlMovesItsParameterAndTheSound)
{
    // Settings under which each control is heard: a stage's knobs with the stage on, a
    // switch with something for its stage to do.
    const std::map<juce::String, std::vector<std::pair<const char*, float>>> context {
        { "octsub", { { "octon", 1 } } },   { "octup", { { "octon", 1 } } },   { "octon", { { "octsub", 60 } } },
        { "gritdrv", { { "griton", 1 } } }, { "gritchar", { { "griton", 1 } } }, { "gritmix", { { "griton", 1 } } },
        { "fcutoff", { { "filton", 1 } } }, { "freso", { { "filton", 1 } } },   { "fenv", { { "filton", 1 } } },
        { "fmode", { { "filton", 1 } } },   { "choron", { { "chormix", 50 } } },
        { "chordep", { { "choron", 1 }, { "chormix", 50 } } }, { "chorrate", { { "choron", 1 }, { "chormix", 50 } } },
        { "chormix", { { "choron", 1 } } }, { "phason", { { "phasmix", 50 } } },
        { "phasrate", { { "phason", 1 }, { "phasmix", 50 } } }, { "phasdep", { { "phason", 1 }, { "phasmix", 50 } } },
        { "phasmix", { { "phason", 1 } } }, { "div", { { "pump", 80 } } }, { "screl", { { "pump", 80 } } },
        { "scext", { { "pump", 80 } } },    { "scatk", { { "pump", 80 }, { "scext", 1 } } },
    };

    OpenEditor o(false);
    o.editor->setView(TorvakEditor::kPedals);
    const auto controls = A::pedals(*o.editor).controls();
    // Pins the number of controls in this view, so that one dropped from the list cannot escape
    // the loop unnoticed.
    ASSERT_EQ(controls.size(), 32u);
    // Renders are costly, and many controls share a context. The key is the text of the settings,
    // such as "griton=1 ", and controls without a context share the empty key, which stands for
    // all defaults.
    std::map<juce::String, juce::AudioBuffer<float>> unmoved; // by context, rendered once
    for (const auto& control : controls)
    {
        const auto id = control.parameterID;
        SCOPED_TRACE(id.toStdString());
        // Every round starts from the defaults, so the previous control's move and context cannot
        // leak into this one.
        for (auto* param : o.processor->getParameters())
            param->setValueNotifyingHost(param->getDefaultValue());
        juce::String key;
        if (const auto it = context.find(id); it != context.end())
            for (const auto& [other, value] : it->second)
            {
                setPlain(*o.processor, other, value);
                key << other << "=" << value << " ";
            }
        // This must happen before the control is moved, or the reference would already contain the
        // change.
        if (unmoved.count(key) == 0)
            unmoved[key] = render(plainValues(*o.processor));
        const auto before = plainValues(*o.processor);
        auto* param = o.processor->apvts.getParameter(id);

        // Move the control as a player would.
        auto* c = control.component;
        // The knob goes to the far side of its range: from 0.5 to 0.15, from 0.2 to 0.85. That is
        // a move of at least 0.35 before any snapping. The slider takes plain units, hence
        // convertFrom0to1, and the synchronous notification lets its listeners run before the
        // values are read again.
        if (auto* knob = dynamic_cast<juce::Slider*>(c))
            knob->setValue(param->convertFrom0to1(param->getValue() < 0.5f ? 0.85f : 0.15f), juce::sendNotificationSync);
        else if (auto* lamp = dynamic_cast<torvak::LampSwitch*>(c))
            o.click(*lamp);
        else if (auto* selector = dynamic_cast<torvak::StepSelector*>(c))
        {
            // The step wraps around, so a selector standing on its last segment goes to the first
            // and still changes.
            const int next = (selector->getIndex() + 1) % selector->getNumSegments();
            selector->mouseDown(vantor::test::mouseAt(*selector, selector->segmentBounds(next).getCentre().toFloat()));
            EXPECT_EQ(selector->getIndex(), next);
        }
        else
            FAIL() << "unknown control";

        const auto after = plainValues(*o.processor);
        // Exact comparison is right here, because a parameter nobody touched keeps its bits.
        for (const auto& [other, value] : after)
            if (other != id)
                EXPECT_EQ(value, before.at(other)) << other << " moved too";
        // A parameter that stayed put would make both renders equal, and the failure would then
        // wrongly read as a control that is not heard.
        ASSERT_NE(after.at(id), before.at(id)) << "the parameter did not move";

        const auto moved = render(after);
        EXPECT_TRUE(vantor::test::allFinite(moved));
        // The two renders come from separate fresh processors with equal input, so a difference
        // above 0.01 of full scale, about -40 dB, is put down to the moved parameter.
        EXPECT_GT(vantor::test::maxAbsDiff(moved, unmoved[key]), 0.01f) << "not heard";
    }
}

TEST(TorvakPedals, StageLampsSwitchTheirStagesInTheWindow)
{
    OpenEditor o;
    auto& e = *o.editor;
    o.click(A::pedalsButton(e));
    ASSERT_EQ(A::view(e), TorvakEditor::kPedals);
    EXPECT_TRUE(A::pedalsButton(e).getToggleState());

    for (const auto& c : A::pedals(e).controls())
    {
        auto* lamp = dynamic_cast<torvak::LampSwitch*>(c.component);
        if (lamp == nullptr)
            continue;
        SCOPED_TRACE(c.parameterID.toStdString());
        // This points at the live value, so each load() below sees the state after the latest
        // click.
        auto* raw = o.processor->apvts.getRawParameterValue(c.parameterID);
        const bool was = raw->load() > 0.5f;
        EXPECT_EQ(lamp->getToggleState(), was);
        o.click(*lamp);
        EXPECT_EQ(raw->load() > 0.5f, ! was);
        EXPECT_EQ(lamp->getToggleState(), ! was) << "the lamp does not show it";
        // The second click tests switching back and also leaves the stage as it was found for the
        // next lamp.
        o.click(*lamp);
        EXPECT_EQ(raw->load() > 0.5f, was);
    }

    // A change from elsewhere (the host, a preset) lights the lamp too.
    setPlain(*o.processor, "phason", 1);
    for (const auto& c : A::pedals(e).controls())
        if (c.parameterID == "phason")
            EXPECT_TRUE(dynamic_cast<juce::Button*>(c.component)->getToggleState());

    // The lit PEDALS button goes back to the view it came from.
    o.click(A::pedalsButton(e));
    EXPECT_EQ(A::view(e), 0);
    // A second round trip, this time from view 1, shows that the button remembers where it came
    // from and does not simply fall back to view 0.
    o.click(A::viewButton(e));
    o.click(A::pedalsButton(e));
    o.click(A::pedalsButton(e));
    EXPECT_EQ(A::view(e), 1);
}

TEST(TorvakPedals, HoldsTogetherAtEveryScaleAndMode)
{
    OpenEditor o;
    auto& e = *o.editor;
    o.click(A::pedalsButton(e));
    for (const bool compact : { false, true })
        for (const float scale : { 0.6f, 1.0f, 2.0f })
        {
            SCOPED_TRACE(juce::String(compact ? "compact " : "") + "scale " + juce::String(scale));
            // The button toggles, so it is clicked only when the mode differs. That happens at
            // most once for the three scales of a mode.
            if (A::compact(e) != compact)
                o.click(A::compactButton(e));
            // The compact mode passes a smaller value to heightFor. The expected height is asked
            // from the view itself, so the test follows a change of its layout.
            const int W = torvak::PedalView::kWidth, H = torvak::PedalView::heightFor(compact ? 52.0f : 92.0f);
            e.setSize(juce::roundToInt((float) W * scale), juce::roundToInt((float) H * scale));
            EXPECT_FLOAT_EQ(A::scale(e), scale);
            // The board keeps its unscaled size whatever the window's size is. The boxes below can
            // therefore be compared in board units at every scale.
            EXPECT_EQ(A::board(e).getBounds(), Rectangle<int>(0, 0, W, H));
            // Knobs of the other views must be gone here, or they would lie over the pedals
            // without being in the list of boxes.
            EXPECT_EQ(A::visibleKnobs(e).size(), 0);

            // Every control and caption inside the board, none on another.
            auto boxes = pedalBoxes(e);
            for (const auto& caption : A::pedals(e).captionAreas())
                boxes.push_back(caption);
            for (const auto* b : { &A::viewButton(e), &A::pedalsButton(e), &A::compactButton(e), &A::presetsButton(e) })
                boxes.emplace_back(b->getButtonText(), b->getBounds().toFloat());
            boxes.emplace_back("preset name", A::presetName(e).getBounds().toFloat());
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                EXPECT_TRUE(Rectangle<float>(0, 0, (float) W, (float) H).contains(boxes[i].second)) << boxes[i].first;
                // Starting at i + 1 compares each pair once and no box with itself. Boxes that
                // merely share an edge do not intersect, so controls may touch.
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                        << boxes[i].first << " overlaps " << boxes[j].first;
            }
            for (const auto& c : A::pedals(e).controls())
            {
                // Unlike isVisible, isShowing also needs every parent visible and a window on
                // screen.
                EXPECT_TRUE(c.component->isShowing()) << c.parameterID;
                // On screen, whole, inside the window.
                const auto inWindow = e.getLocalArea(c.component, c.component->getLocalBounds());
                EXPECT_TRUE(e.getLocalBounds().contains(inWindow)) << c.parameterID;
            }
        }
}

TEST(TorvakPedals, CabLampNamesTheCabinetHeard)
{
    const vantor::test::ScopedHome home;
    const auto cab = BasseEngine::userCabIrFile();
    // The folder must exist before a case writes its file into it.
    cab.getParentDirectory().createDirectory();

    // The cases run in order on the same path, each replacing what the last one left: first no
    // file, then a readable WAV, then text under the WAV's name. An ASSERT inside makeFile leaves
    // only that function, and the checks after it still run.
    struct Case
    {
        const char* what;
        std::function<void()> makeFile;
        torvak::CabLamp::Kind kind;
        const char* caption;
        const char* tooltipHas;
    } cases[] {
        { "no file", [&] { cab.deleteFile(); }, torvak::CabLamp::Kind::builtIn, "BUILT-IN", "Put a cab.wav in" },
        { "a good file",
          [&] {
              // One channel of 480 samples at 48 kHz lasts 10.0 ms, the figures the tooltip has to
              // show.
              juce::AudioBuffer<float> ir(1, 480);
              vantor::test::fillNoise(ir, 0.5f, 9);
              ASSERT_TRUE(vantor::test::writeWav(cab, ir, 48000.0));
          },
          torvak::CabLamp::Kind::user, "CAB.WAV", "cab.wav: 480 samples (10.0 ms)" },
        { "a file that is no WAV", [&] { ASSERT_TRUE(cab.replaceWithText("no riff here")); },
          torvak::CabLamp::Kind::refused, "REFUSED", "cab.wav is not used" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.makeFile();
        // A new processor and editor for each case, opened after the file is in place, so no
        // cabinet state carries over from the case before.
        OpenEditor o(false);
        auto& lamp = A::pedals(*o.editor).cabLamp();
        EXPECT_EQ(lamp.getCaption(), "BUILT-IN") << "before the first prepare nothing is read";
        // The tooltip names the folder from the start, so a player can learn where the file
        // belongs before any audio runs.
        EXPECT_TRUE(lamp.getTooltip().contains(cab.getParentDirectory().getFullPathName())) << lamp.getTooltip();
        // Preparing makes the processor look at the file, and refreshStatus then brings the result
        // to the lamp. In the other order the lamp would still show the state from before. Calling
        // it directly spares the test a wait.
        o.processor->prepareToPlay(48000.0, 256);
        o.editor->refreshStatus();
        EXPECT_EQ(lamp.getKind(), c.kind);
        EXPECT_EQ(lamp.getCaption(), c.caption);
        EXPECT_TRUE(lamp.getTooltip().contains(c.tooltipHas)) << lamp.getTooltip();
        // The lamp must agree with the engine: a refused file counts as not in use, just like no
        // file at all.
        EXPECT_EQ(o.processor->getCabStatus().inUse, c.kind == torvak::CabLamp::Kind::user);
    }
}
