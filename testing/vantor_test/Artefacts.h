#pragma once
// Screenshots and renders that a test keeps for people to look at. They go to
// $VANTOR_ARTEFACTS (the test script sets it to build/artefacts), never into the source tree.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor::test
{
inline juce::File artefactDir()
{
    auto env = juce::SystemStats::getEnvironmentVariable("VANTOR_ARTEFACTS", {});
    juce::File d = env.isNotEmpty() ? juce::File(env)
                                    : juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("vantor-artefacts");
    d.createDirectory();
    return d;
}

inline bool savePng(const juce::Image& img, const juce::String& name)
{
    auto f = artefactDir().getChildFile(name + ".png");
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(img, out);
}

// Paints a component (and its children) offscreen at its current size.
inline juce::Image snapshot(juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, scale);
}
} // namespace vantor::test
