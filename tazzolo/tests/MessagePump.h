#pragma once
// Runs the message loop of a test binary for a while, so timers and async messages are
// delivered as they are in the standalone shell.
#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its Linux event loop (what runDispatchLoop repeats).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace taztest
{
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}
} // namespace taztest
