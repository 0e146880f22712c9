#pragma once
// A hosted plug-in's editor in a real top-level window.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor::host
{
struct EditorOptions
{
    int showMilliseconds = 1000; // message loop time before the screenshot and the close
    juce::File screenshot;       // PNG; none when empty
    int width = 0, height = 0;   // a size asked through the host; 0 keeps the editor's own
};

struct EditorResult
{
    int initialWidth = 0, initialHeight = 0; // the editor's size when it opened
    int width = 0, height = 0;               // its size when it closed
    bool screenshotSaved = false;
};

// Opens the editor, runs the message loop, optionally resizes it and saves a screenshot
// of the window, then closes the window and deletes the editor before returning.
// Throws HostError.
EditorResult showEditor(juce::AudioPluginInstance& plugin, const EditorOptions& options);
} // namespace vantor::host
