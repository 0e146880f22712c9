// What one frame of the window costs the message thread (it repaints fully 12 times a second),
// and what rendering its paper texture costs on a size or theme change.
#include <benchmark/benchmark.h>

#include "editor/TazzoloEditor.h"
#include "plugin/TazzoloProcessor.h"

#include <memory>

namespace
{
// A full-size window with a lived-in session, on the given page and theme.
struct Window
{
    Window(int tab, int theme)
    {
        processor.stopTimer();
        auto& s = processor.state;
        s.setProperty(taz::pMin, false, nullptr);
        s.setProperty(taz::pTheme, theme, nullptr);
        s.setProperty(taz::pMode, 1, nullptr);
        s.setProperty(taz::pLeft, 1032, nullptr);
        s.setProperty(taz::pPomos, 3, nullptr);
        editor = std::make_unique<TazzoloEditor>(processor);
        editor->stopTimer();
        editor->setTab(tab);
        editor->selectedKey = 3;
        editor->tunerValid = true;
        editor->tunerNote = 69;
        editor->tunerCents = 12.0f;
    }

    TazzoloProcessor processor;
    std::unique_ptr<TazzoloEditor> editor;
};

void fullRepaint(benchmark::State& st)
{
    Window w((int) st.range(0), (int) st.range(1));
    juce::Image frame(juce::Image::ARGB, 500, 640, true);
    for (auto _ : st)
    {
        juce::Graphics g(frame);
        w.editor->paintEntireComponent(g, true);
    }
}
BENCHMARK(fullRepaint)
    ->ArgNames({ "tab", "theme" })
    ->Args({ taz::kTabFocus, 0 })
    ->Args({ taz::kTabTheory, 0 })
    ->Args({ taz::kTabFocus, 5 })
    ->Args({ taz::kTabTheory, 5 })
    ->Unit(benchmark::kMillisecond);

// Opening the window on the notes page (made, laid out, painted once) with notes of a day's
// prose (20 kB), or with one long word as a paste can leave (16 kB, 64 kB).
void openOnNotes(benchmark::State& st)
{
    const int kind = (int) st.range(0);
    juce::String notes;
    if (kind == 0)
        for (int i = 0; notes.length() < 20000; ++i)
            notes << "take " << i << ": the bass sits behind the kick, try more attack.\n";
    else
        notes = juce::String::repeatedString("0123456789abcdef", kind == 1 ? 1024 : 4096);
    TazzoloProcessor processor;
    processor.stopTimer();
    processor.state.setProperty(taz::pMin, false, nullptr);
    processor.state.setProperty(taz::pNotes, notes, nullptr);
    juce::Image frame(juce::Image::ARGB, 500, 640, true);
    for (auto _ : st)
    {
        TazzoloEditor editor(processor);
        editor.stopTimer();
        editor.setTab(taz::kTabNotes);
        juce::Graphics g(frame);
        editor.paintEntireComponent(g, true);
    }
}
BENCHMARK(openOnNotes)->ArgName("prose0_word16k1_word64k2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void buildTexture(benchmark::State& st)
{
    Window w(taz::kTabFocus, 0);
    w.editor->setSize((int) st.range(0), (int) st.range(1));
    for (auto _ : st)
    {
        w.editor->buildTexture();
        benchmark::DoNotOptimize(w.editor->texture);
    }
}
BENCHMARK(buildTexture)->ArgNames({ "w", "h" })->Args({ 500, 640 })->Args({ 1100, 1300 })->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
