#pragma once
// Runs a test binary's message loop for a while, so timers and async messages are
// delivered as they are in a host or the standalone shell. (Modal loops are compiled
// out, so MessageManager::runDispatchLoopUntil is not available.)
#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The framework's own step of its Linux event loop (what runDispatchLoop repeats).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace vantor::test
{
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// Pumps until the condition holds or the time runs out; returns whether it held.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}
} // namespace vantor::test
