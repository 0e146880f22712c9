#pragma once
// Mouse events for driving a component's handlers directly, without a pointer on the screen.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor::test
{
// A mouse event on a component at a local position, as the framework would deliver it.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, pos, now, 1, false);
}
} // namespace vantor::test
