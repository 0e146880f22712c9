// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one,
// opened in the window: a new window on the loaded session, and a window already open when
// the session arrives, both views and every page painted, the clock ticking through it.
// Whatever loads, nothing crashes, and no input holds the window for more than
// kSecondsPerInput (a freeze aborts with the input that caused it).
#include "editor/TazzoloEditor.h"
#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

#include "vantor_test/FuzzChecks.h"
#include "vantor_test/GuiTest.h"
#include "vantor_test/MessagePump.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
constexpr int kSecondsPerInput = 20;

// Ends the process when one input runs past its time: a window that froze never returns.
class Watchdog
{
public:
    Watchdog() : thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            quit = true;
        }
        cv.notify_all();
        thread.join();
    }

    void arm(size_t inputSize)
    {
        std::lock_guard<std::mutex> lock(m);
        size = inputSize;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerInput);
        armed = true;
        cv.notify_all();
    }

    void disarm()
    {
        std::lock_guard<std::mutex> lock(m);
        armed = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m);
        while (! quit)
        {
            if (! armed)
            {
                cv.wait(lock);
                continue;
            }
            if (cv.wait_until(lock, deadline) == std::cv_status::timeout && armed && ! quit)
            {
                std::fprintf(stderr, "the window took more than %d s over an input of %zu bytes\n", kSecondsPerInput,
                             size);
                std::abort();
            }
        }
    }

    std::mutex m;
    std::condition_variable cv;
    bool armed = false, quit = false;
    size_t size = 0;
    std::chrono::steady_clock::time_point deadline;
    std::thread thread;
};

// Delivers what is waiting (the processor's change messages, repaints), then returns.
void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// A window on the processor, as the standalone shell or a host shows it.
struct Window
{
    explicit Window(TazzoloProcessor& p)
        : editor(static_cast<TazzoloEditor*>(p.createEditor())), frame("Tazzolo", juce::Colours::black, 0)
    {
        editor->stopTimer(); // the rig drives the editor's timer itself
        frame.setUsingNativeTitleBar(true);
        frame.setContentNonOwned(editor.get(), true);
        frame.setVisible(true);
    }
    ~Window() { frame.clearContentComponent(); }

    // Both views, every page, with the clock and the editor's timer moving.
    void showEverything(TazzoloProcessor& p)
    {
        for (int view = 0; view < 2; ++view)
        {
            for (int tab = 0; tab < 6; ++tab)
            {
                if (! editor->minimized)
                    editor->setTab(tab);
                // Painted as stored first (a window opens before the clock's first tick),
                // then again once the clock and the editor's timer have moved.
                VANTOR_FUZZ_CHECK(editor->createComponentSnapshot(editor->getLocalBounds()).isValid());
                editor->timerCallback();
                p.tick(p.lastTickMs + 1000.0);
                drainMessages();
                VANTOR_FUZZ_CHECK(editor->createComponentSnapshot(editor->getLocalBounds()).isValid());
                if (editor->minimized)
                    break;
            }
            editor->setMinimized(! editor->minimized);
        }
    }

    std::unique_ptr<TazzoloEditor> editor;
    juce::DocumentWindow frame;
};

struct Rig
{
    Rig()
    {
        vantor::test::tolerateXErrors();
        open.stopTimer();
        open.addCoffee(2);
        open.state.setProperty(taz::pNotes, "take 3 & 4\nbridge", nullptr);
        open.getStateInformation(baseline);
        shown.showEverything(open);
    }

    void feed(const void* data, int size)
    {
        // What a processor refuses leaves the session as it was: the windows have shown that.
        if (! taz::isOwnState(taz::readStateTree(data, size)))
            return;
        // A new window on the session the bytes give.
        {
            TazzoloProcessor p;
            p.stopTimer();
            p.setStateInformation(data, size);
            Window w(p);
            w.showEverything(p);
        }
        // The open window, following a session that arrives while it is shown.
        open.setStateInformation(baseline.getData(), (int) baseline.getSize());
        open.setStateInformation(data, size);
        shown.showEverything(open);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TazzoloProcessor open;
    Window shown { open };
    juce::MemoryBlock baseline;
    Watchdog watchdog;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    rig.watchdog.arm(size);
    rig.feed(data, (int) size);
    const auto wrapped = vantor::fuzz::wrapAsXmlText(data, size);
    rig.feed(wrapped.getData(), (int) wrapped.getSize());
    rig.watchdog.disarm();
    return 0;
}
