#pragma once
// The program's icon on the standalone's own window (task bars and window switchers show
// it), from the PNG the product embeds. Inside a host the window is the host's, and left
// alone.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor
{
// Call from the editor's parentHierarchyChanged, which also runs when the window gets its
// native peer. The peer's icon, not the title bar's: the window draws its bar as before.
inline void showProgramIcon(juce::AudioProcessorEditor& editor, const void* png, int pngSize)
{
    if (editor.processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    if (auto* window = editor.findParentComponentOfClass<juce::DocumentWindow>())
        if (auto* peer = window->getPeer())
            peer->setIcon(juce::ImageCache::getFromMemory(png, pngSize));
}
} // namespace vantor
