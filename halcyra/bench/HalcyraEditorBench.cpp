// What the chat window costs the message thread with a long stored conversation: opening
// it, a colour scheme change and one sent message (milliseconds). "long" histories are made
// of lines of the longest length kept, one unbroken word each, as pasted addresses are.
#include "editor/Conversation.h"
#include "editor/HalcyraEditor.h"
#include "plugin/HalcyraProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

struct HalcyraEditorAccess
{
    static void pickScheme(HalcyraEditor& e, int scheme) { e.editMenuChosen(300 + scheme); }
    static void send(HalcyraEditor& e, const juce::String& text)
    {
        e.input.setText(text, false);
        e.sendMessage();
    }
    // The bot's answers are dropped: only the message itself is measured.
    static void muteBot(HalcyraEditor& e)
    {
        e.bot.schedule = [](int, std::function<void()>) {};
    }
};

namespace
{
// A stored conversation of n lines, user and bot in turn.
juce::String history(int n, bool longLines)
{
    const auto word = juce::String::repeatedString("x", halcyra::conversation::kMaxBodyChars);
    juce::StringArray lines;
    for (int i = 0; i < n; ++i)
        if (longLines)
            lines.add((i % 2 == 0 ? "U|" : "S|") + word);
        else
            lines.add(i % 2 == 0 ? "U|hey can u make this loop sound like an old tape, line " + juce::String(i)
                                 : "S|omg this is gonna sound sooo dreamy, brb makin it all washed out 4 u");
    return lines.joinIntoString("\n");
}

struct Session
{
    explicit Session(const benchmark::State& st) : stored(history((int) st.range(0), st.range(1) != 0))
    {
        processor.apvts.state.setProperty("notes", stored, nullptr);
    }
    HalcyraProcessor processor;
    juce::String stored;
    juce::Image frame { juce::Image::ARGB, 452, 344, true };
};

void paint(juce::Component& c, juce::Image& frame)
{
    juce::Graphics g(frame);
    c.paintEntireComponent(g, true);
}

// The window built and painted once, as when it is opened.
void openWindow(benchmark::State& st)
{
    Session s(st);
    for (auto _ : st)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(s.processor.createEditor());
        paint(*editor, s.frame);
        st.PauseTiming();
        editor.reset();
        s.processor.apvts.state.setProperty("notes", s.stored, nullptr);
        st.ResumeTiming();
    }
}

// Classic 95 to Dark or back, painted once.
void changeScheme(benchmark::State& st)
{
    Session s(st);
    std::unique_ptr<juce::AudioProcessorEditor> editor(s.processor.createEditor());
    auto& e = static_cast<HalcyraEditor&>(*editor);
    int scheme = 1;
    for (auto _ : st)
    {
        scheme = scheme == 1 ? 5 : 1;
        HalcyraEditorAccess::pickScheme(e, scheme);
        paint(e, s.frame);
    }
}

// One message sent into the stored history (trimmed to the kept lines on the way) and the
// log painted.
void sendMessage(benchmark::State& st)
{
    Session s(st);
    std::unique_ptr<juce::AudioProcessorEditor> editor(s.processor.createEditor());
    auto& e = static_cast<HalcyraEditor&>(*editor);
    HalcyraEditorAccess::muteBot(e);
    for (auto _ : st)
    {
        HalcyraEditorAccess::send(e, "one more pls, make it sound like a rainy bus ride");
        paint(e, s.frame);
        st.PauseTiming();
        s.processor.apvts.state.setProperty("notes", s.stored, nullptr);
        st.ResumeTiming();
    }
}

void histories(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "lines", "long" });
    for (int lines : { 100, 1000, 10000 })
        b->Args({ lines, 0 });
    b->Args({ 10000, 1 });
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(openWindow)->Apply(histories);
BENCHMARK(changeScheme)->Apply(histories);
BENCHMARK(sendMessage)->Apply(histories);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
