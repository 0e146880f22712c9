#pragma once
// The standalone program of every product: the framework's standalone shell (its window
// with the Options menu, the audio settings, the muted-input notice, the window position
// and the state kept in ~/.config/<Name>.settings), started with two checks of its own
// first. Without an X display the program says so and ends, where the framework would
// crash opening its window. A settings file the shell's readers would crash on
// (StandaloneSettings.h) is set aside, and the program starts on its defaults and says so,
// on stderr and in a message in its window. Each product's standalone target compiles
// StandaloneApp.cpp with its own name (JucePlugin_Name); the editors show the icon.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace vantor
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    // The command the program is installed as, for messages: "torvak".
    juce::String commandName();
    // The settings the shell gets: the file, once it is known to be safe to read.
    juce::PropertySet* openSettings();
    void tellSettingsWereSetAside();
    juce::StandaloneFilterWindow* createWindow(juce::PropertySet* settings, bool ownSettings);

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    // Why the settings file was set aside, and where it went; empty when it was not.
    juce::String settingsProblem;
    juce::File settingsAside;
    bool settingsKeptInMemory = false;
};
} // namespace vantor
