// Tazzolo's VST3 and LV2 bundles in the framework's hosts (our console host's library), the
// window open and used as a user uses it: the pointer and the keyboard through the X server,
// while the host plays audio through the plug-in. Every kind of session edit made in the
// window reaches the host as a notice that the plug-in's state changed, so the host marks
// the project modified; the state the host loads does not.
#include <gtest/gtest.h>

#include "HostStates.h"
#include "PluginLoader.h"
#include "vantor_test/GuiTest.h"
#include "vantor_test/MessagePump.h"
#include "vantor_test/Process.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstring>
#include <functional>

namespace
{
// What a host hears from a plug-in.
struct HostEar : juce::AudioProcessorListener
{
    int notices = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& d) override
    {
        notices += d.nonParameterStateChanged ? 1 : 0;
    }
};

juce::MemoryBlock processorBlob(const juce::String& sessionXml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(sessionXml), blob);
    return blob;
}

juce::ValueTree sessionOf(const juce::MemoryBlock& blob)
{
    if (auto session = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize()))
        return juce::ValueTree::fromXml(*session);
    return {};
}

// A format: how its host's state wraps a processor blob (HostStates.h), and unwraps it.
struct Format
{
    const char* name;
    const char* module;
    std::function<juce::MemoryBlock(juce::AudioPluginInstance&, const juce::MemoryBlock&)> wrap;
    std::function<juce::MemoryBlock(const juce::MemoryBlock&)> unwrap;
};

juce::MemoryBlock vst3Wrap(juce::AudioPluginInstance&, const juce::MemoryBlock& blob)
{
    return taztest::vst3Wrap(blob);
}

// The LV2 preset this very instance saves, holding the blob instead.
juce::MemoryBlock lv2Wrap(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    juce::MemoryBlock fresh;
    plugin.getStateInformation(fresh);
    return taztest::lv2Wrap(fresh.toString(), blob);
}

std::vector<Format> formats()
{
    std::vector<Format> f { { "VST3", TAZZOLO_VST3_MODULE, vst3Wrap, taztest::vst3Unwrap } };
#ifdef TAZZOLO_LV2_BUNDLE
    f.push_back({ "LV2", TAZZOLO_LV2_BUNDLE, lv2Wrap, taztest::lv2Unwrap });
#endif
    return f;
}

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

// The host's message loop while it plays: a block of audio through the plug-in between
// messages (an LV2 plug-in tells its host from inside its audio callback).
bool playUntil(juce::AudioPluginInstance& plugin, const std::function<bool()>& done, int timeoutMs)
{
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        block.clear();
        plugin.processBlock(block, midi);
        if (done())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(2);
    }
}

class TazzoloInAHost : public testing::TestWithParam<Format>
{
};

struct HostWindow : juce::DocumentWindow
{
    HostWindow() : DocumentWindow("Tazzolo", juce::Colours::black, 0) { setUsingNativeTitleBar(true); }
};

// The pointer and the keys, through the X server, as a user's would come.
void xdotool(const juce::StringArray& args)
{
    juce::StringArray command { "xdotool" };
    command.addArray(args);
    const auto r = vantor::test::runTool(command, 10000);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}
} // namespace

TEST_P(TazzoloInAHost, EditsMadeInTheWindowMarkTheProjectModified)
{
    const auto& format = GetParam();
    if (vantor::test::runTool({ "xdotool", "version" }).exitCode != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
    vantor::test::tolerateXErrors();
    vantor::host::PluginLoader loader;
    auto plugin = loader.load(format.module);
    ASSERT_NE(plugin, nullptr);
    HostEar ear;
    plugin->addListener(&ear);

    // The project's session: the full window, on its first page. Loading it is no edit.
    const auto state = format.wrap(*plugin, processorBlob("<TAZZOLO min=\"0\"/>"));
    plugin->setStateInformation(state.getData(), (int) state.getSize());
    plugin->prepareToPlay(48000.0, 512);
    playUntil(*plugin, [] { return false; }, 200);
    EXPECT_EQ(ear.notices, 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    HostWindow window;
    window.setContentNonOwned(editor.get(), true);
    window.setTopLeftPosition(40, 40);
    window.setVisible(true);
    ASSERT_TRUE(playUntil(*plugin, [&] { return editor->getWidth() == 500 && editor->isShowing(); }, 5000));
    playUntil(*plugin, [] { return false; }, 300); // the plug-in's view is attached and painted

    const auto at = [&editor](int x, int y) {
        const auto p = editor->localPointToGlobal(juce::Point<int>(x, y));
        return juce::StringArray { "mousemove", "--sync", juce::String(p.x), juce::String(p.y), "click", "1" };
    };
    const auto heard = [&](int before) { return playUntil(*plugin, [&] { return ear.notices > before; }, 4000); };
    struct Edit
    {
        const char* what;
        std::vector<juce::StringArray> steps; // xdotool commands, in order
    };
    // Places of the 500 x 640 window: tabs 80 wide along y 69, the focus page's buttons,
    // the to-do input and its "Add", the notes editor.
    const Edit edits[] = {
        { "coffee counted", { at(220, 467) } },
        { "timer started", { at(187, 407) } },
        { "to-do added", { at(368, 69), at(120, 148), { "type", "--delay", "30", "restring" }, at(454, 148) } },
        { "note typed", { at(288, 69), at(250, 300), { "type", "--delay", "30", "kick too boomy" } } },
    };
    // A first click on a bare part of the header, as a user's first click into a plug-in's
    // window (an embedded window may take it only to become active).
    xdotool(at(120, 40));
    playUntil(*plugin, [] { return false; }, 100);
    ASSERT_EQ(ear.notices, 0);

    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.what);
        const int before = ear.notices;
        for (const auto& step : e.steps)
        {
            xdotool(step);
            playUntil(*plugin, [] { return false; }, 60); // the window takes the click before the next one
        }
        EXPECT_TRUE(heard(before)) << "no notice from the host";
    }

    // What the host saves afterwards holds the edits that were told.
    plugin->releaseResources();
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto session = sessionOf(format.unwrap(saved));
    ASSERT_TRUE(session.isValid());
    EXPECT_EQ((int) session["coffee"], 1);
    EXPECT_TRUE((bool) session["running"]);
    EXPECT_EQ(session.getChildWithName("TODOS").getChild(0)["text"].toString(), "restring");
    EXPECT_EQ(session["notes"].toString(), "kick too boomy");

    window.clearContentComponent();
    editor = nullptr;
    plugin->removeListener(&ear);
    vantor::test::pumpMessages(100);
}

INSTANTIATE_TEST_SUITE_P(Formats, TazzoloInAHost, testing::ValuesIn(formats()),
                         [](const testing::TestParamInfo<Format>& p) { return std::string(p.param.name); });
