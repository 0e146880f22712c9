// What the editor costs: a full board repaint at scale 1 and 2 in the software renderer
// (30 of them a second; PEDALS repaints only its neon on a tick, measured too), and one
// build of the cached textures (once per layout change).
#include "editor/TorvakEditor.h"
#include "plugin/TorvakProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A tick repaints the whole board; knob faces are redrawn only when they changed (all at
// once after a preset, say), otherwise their cached images are copied.
void repaintBoard(benchmark::State& state, int view, bool knobsChanged = false, bool onlyTickArea = false)
{
    const float scale = (float) state.range(0);
    TorvakProcessor processor;
    TorvakEditor editor(processor);
    editor.stopTimer();
    editor.setView(view);
    editor.setSize(juce::roundToInt((float) editor.getWidth() * scale), juce::roundToInt((float) editor.getHeight() * scale));

    juce::Image frame(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        editor.timerCallback(); // advance the animation as the window does
        if (knobsChanged)
            for (auto* child : editor.getChildren())
                for (auto* knob : child->getChildren())
                    if (dynamic_cast<juce::Slider*>(knob) != nullptr)
                        knob->repaint();
        juce::Graphics g(frame);
        if (onlyTickArea)
        {
            // What the window redraws on a tick: the areas the editor invalidates.
            auto area = editor.tickArea();
            area.transformAll(editor.getChildComponent(0)->getTransform());
            g.reduceClipRegion(area.getBounds().isEmpty() ? juce::RectangleList<int>() : area);
        }
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(frame.getPixelData());
    }
    state.counters["width"] = editor.getWidth();
}

void BM_RepaintFront(benchmark::State& state) { repaintBoard(state, 0); }
void BM_RepaintConsole(benchmark::State& state) { repaintBoard(state, 1); }
void BM_RepaintConsoleAllKnobsChanged(benchmark::State& state) { repaintBoard(state, 1, true); }
void BM_RepaintPedals(benchmark::State& state) { repaintBoard(state, TorvakEditor::kPedals); }
void BM_RepaintPedalsAllKnobsChanged(benchmark::State& state) { repaintBoard(state, TorvakEditor::kPedals, true); }
// PEDALS repaints only its neon on a tick: the idle cost of an open window.
void BM_TickPedals(benchmark::State& state) { repaintBoard(state, TorvakEditor::kPedals, false, true); }

void BM_BuildTextures(benchmark::State& state)
{
    TorvakProcessor processor;
    TorvakEditor editor(processor);
    editor.stopTimer();
    editor.setView((int) state.range(0));
    for (auto _ : state)
        editor.buildTextures();
}
} // namespace

BENCHMARK(BM_RepaintFront)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintConsole)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintConsoleAllKnobsChanged)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPedals)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPedalsAllKnobsChanged)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickPedals)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTextures)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
