// Built into each product's standalone program (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP),
// in place of the framework's own application class, which this follows otherwise.
#include "vantor/StandaloneApp.h"
#include "vantor/StandaloneSettings.h"

#include <cstdlib>
#include <iostream>

#include <dlfcn.h>

namespace vantor
{
namespace
{
// Why no window can open here, or empty when the X display answers. The framework opens
// ":0.0" when DISPLAY is unset and carries on without a display when it cannot (then
// crashes making the window), so this asks X itself, as the framework would.
juce::String displayProblem()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set";

    // Loaded at run time, so a missing library becomes a message here. RTLD_LOCAL keeps its
    // symbols from resolving anything loaded later.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return "the X client library libX11.so.6 is missing";
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*)(void*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    // Only a probe: a display that opens is closed at once. Both functions are looked up before
    // either is called, so no connection is opened that could not be closed.
    juce::String problem;
    if (open == nullptr || close == nullptr)
        problem = "libX11.so.6 has no XOpenDisplay";
    else if (auto* display = open(name))
        close(display);
    else
        problem = "cannot open DISPLAY " + juce::String(name).quoted();
    // Last, because open and close point into the library; the message is a string of our own and
    // outlives it.
    dlclose(x11);
    return problem;
}

void printLine(const juce::String& line) { std::cerr << line << std::endl; }
} // namespace

// The options must be set before openSettings, which asks them for the file's path and later opens
// that file.
StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    appProperties.setStorageParameters(options);
}

// The macro's bytes are read as UTF-8, so a name with letters beyond ASCII comes through whole.
const juce::String StandaloneApp::getApplicationName() { return juce::CharPointer_UTF8(JucePlugin_Name); }
const juce::String StandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
juce::String StandaloneApp::commandName() { return getApplicationName().toLowerCase(); }

void StandaloneApp::initialise(const juce::String&)
{
    if (const auto problem = displayProblem(); problem.isNotEmpty())
    {
        printLine(commandName() + ": no X display (" + problem + "); this program needs a graphical desktop");
        // quit only asks the message loop to end, hence the return below. shutdown still runs,
        // with no window and no settings opened, and 1 becomes the exit status.
        setApplicationReturnValue(1);
        quit();
        return;
    }

    auto* settings = openSettings();
    // The flag doubles as ownership: true exactly when openSettings made a new set, which the
    // window must then delete. Otherwise appProperties owns the settings, and a second delete
    // would crash.
    mainWindow.reset(createWindow(settings, settingsKeptInMemory));
    mainWindow->setVisible(true);
    // After the window is made and shown, since the message attaches to it.
    if (settingsProblem.isNotEmpty())
        tellSettingsWereSetAside();
}

juce::PropertySet* StandaloneApp::openSettings()
{
    // Works out the path without reading the file; getUserSettings is what reads it, so it must
    // not be called before the check.
    const auto file = appProperties.getStorageParameters().getDefaultFile();
    settingsProblem = settingsFileProblem(file);
    if (settingsProblem.isEmpty())
        return appProperties.getUserSettings();

    settingsAside = setSettingsAside(file);
    juce::String fate = settingsAside.exists() ? "it was kept as " + settingsAside.getFullPathName()
                                               : "it could not be kept";
    // A file that is still there must not be read: the settings then live in memory only.
    settingsKeptInMemory = file.exists();
    if (settingsKeptInMemory)
        fate = "it could not be moved, so nothing is saved this time";
    printLine(commandName() + ": could not read the settings file " + file.getFullPathName() + " (" + settingsProblem
              + "); " + fate + "; starting with the default settings");
    // Three outcomes: moved, or not moved but deleted, and the path is free, so appProperties
    // starts an empty file there; still in place, and a set in memory is used, leaving
    // appProperties unopened.
    return settingsKeptInMemory ? new juce::PropertySet() : appProperties.getUserSettings();
}

// Shown without blocking. When the old file was deleted instead of moved, neither addition applies
// and the first sentence stands alone.
void StandaloneApp::tellSettingsWereSetAside()
{
    auto message = getApplicationName() + " could not read its settings (" + settingsProblem
                   + ") and started with the default settings.";
    if (settingsAside.exists())
        message << "\n\nThe old file was kept as:\n" << settingsAside.getFullPathName();
    else if (settingsKeptInMemory)
        message << "\n\nIt could not move the file aside, so it will not save its settings this time.";
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(getApplicationName() + " settings")
                                     .withMessage(message)
                                     .withButton("OK")
                                     .withAssociatedComponent(mainWindow.get()),
                                 nullptr);
}

juce::StandaloneFilterWindow* StandaloneApp::createWindow(juce::PropertySet* settings, bool ownSettings)
{
#ifdef JucePlugin_PreferredChannelConfigurations
    juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> constrain(channels, juce::numElementsInArray(channels));
#else
    // Empty means no constraint on the channel layout.
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> constrain;
#endif
    return new juce::StandaloneFilterWindow(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId), settings,
        ownSettings, {}, nullptr, constrain);
}

void StandaloneApp::shutdown()
{
    // The window goes first: on its way out it still writes its position and audio setup into the
    // settings, which the next line saves to disk. With settings in memory that line has nothing
    // to write.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    // Saved before any wait for dialogs, so the state is stored even if the quit is held up. The
    // window is null when the display check failed.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // True when a modal component was open. Its dismissal needs the message loop, so the request
    // is repeated 100 ms later, and again until none is left.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100, [] {
            // Looked up afresh instead of capturing this, as the application may be gone when the
            // timer fires.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}
} // namespace vantor

// The framework's entry point calls this by name, so it stays outside the namespace; the caller
// owns the object.
juce::JUCEApplicationBase* juce_CreateApplication() { return new vantor::StandaloneApp(); }
