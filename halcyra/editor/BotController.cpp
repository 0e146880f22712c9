/*
 * Turns bot messages into delayed deliveries. answerUserMessage() picks a line, say() marks the
 * bot as typing and hands a task to schedule, and when that runs, typing ends and the line goes to
 * deliver. By default schedule is scheduleOwned(), whose timers belong to the controller and stop
 * with it.
 */
#include "BotController.h"

#include "ChatBot.h"

#include <algorithm>
#include <cmath>

struct BotController::PendingTask : juce::Timer
{
    double dueMs = 0.0;
    std::function<void()> task;
    bool done = false;

    void timerCallback() override
    {
        // The framework's timers may fire a few milliseconds early; a task that is not yet
        // due waits again for the rest, so a delay is never cut short.
        const double left = dueMs - juce::Time::getMillisecondCounterHiRes();
        // With 2.3 ms left, the timer is set again for 3 ms.
        if (left > 0.0)
        {
            startTimer(juce::jmax(1, (int) std::ceil(left)));
            return;
        }
        stopTimer();
        task();
        // Set only after the task returns: a task that schedules another runs the cleanup in
        // scheduleOwned(), which would otherwise destroy this timer inside its own callback.
        done = true;
    }
};

BotController::BotController(std::function<void(const juce::String&)> deliverLine,
                             std::function<void(bool)> typingHeard)
    : randomInt([](int n) { return juce::Random::getSystemRandom().nextInt(n); }),
      schedule([this](int delayMs, std::function<void()> task) { scheduleOwned(delayMs, std::move(task)); }),
      deliver(std::move(deliverLine)),
      typingChanged(std::move(typingHeard))
{
}

// Defaulted here because destroying pendingTasks needs the complete PendingTask type.
BotController::~BotController() = default;

void BotController::scheduleOwned(int delayMs, std::function<void()> task)
{
    pendingTasks.erase(std::remove_if(pendingTasks.begin(), pendingTasks.end(), [](const auto& t) { return t->done; }),
                       pendingTasks.end());
    auto pending = std::make_unique<PendingTask>();
    pending->dueMs = juce::Time::getMillisecondCounterHiRes() + delayMs;
    pending->task = std::move(task);
    pending->startTimer(juce::jmax(1, delayMs));
    pendingTasks.push_back(std::move(pending));
}

void BotController::setTyping(bool isTyping)
{
    typing = isTyping;
    if (typingChanged)
        typingChanged(isTyping);
}

void BotController::say(const juce::String& text)
{
    setTyping(true);
    // 1500 to 3199 ms.
    const int delayMs = 1500 + randomInt(1700);
    // The weak reference matters because schedule can be replaced by one whose tasks outlive the
    // controller.
    schedule(delayMs, [self = juce::WeakReference<BotController>(this), text] {
        // The window may have closed during the delay: the line is then dropped.
        if (auto* bot = self.get())
        {
            bot->setTyping(false);
            bot->deliver(text);
        }
    });
}

juce::String BotController::randomReply()
{
    return halcyra::kReplies[(size_t) randomInt((int) halcyra::kReplies.size())];
}

void BotController::answerUserMessage()
{
    ++sentCount;
    // Messages 1 to 3 get replies, the 4th a promotion, the 8th the next.
    if (sentCount % 4 != 0)
    {
        say(randomReply());
        return;
    }

    const int numPromos = (int) halcyra::kPromos.size();
    int index = randomInt(numPromos);
    // lastPromo starts at -1, so the first draw is accepted; later repeats are drawn again, which
    // needs at least two promotions.
    while (index == lastPromo)
        index = randomInt(numPromos);
    lastPromo = index;
    say(halcyra::kPromos[(size_t) index]);
}
