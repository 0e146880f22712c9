#pragma once
// When the chat bot speaks: every message the user sends gets an answer (a stock reply,
// every fourth time a promotion never the same twice running), and menu actions get their
// confirmations, each after its own typing delay. What it says is in ChatBot.h.
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

class BotController
{
public:
    // Uniform integer in [0, n).
    using RandomInt = std::function<int(int)>;
    // Runs the task once, on the message thread, after the delay.
    using Scheduler = std::function<void(int delayMs, std::function<void()> task)>;

    // deliver shows and stores a line the bot says; typingChanged hears when it starts and
    // stops typing.
    BotController(std::function<void(const juce::String&)> deliver, std::function<void(bool)> typingChanged);
    ~BotController();

    // The bot says the text after a typing delay of 1.5 to 3.2 s. A line still pending when
    // the controller goes is dropped.
    void say(const juce::String& text);
    // Counts one more message from the user and says the answer to it.
    void answerUserMessage();
    juce::String randomReply();

    bool isTyping() const { return typing; }

    RandomInt randomInt;
    Scheduler schedule;

private:
    struct PendingTask;
    void scheduleOwned(int delayMs, std::function<void()> task);
    void setTyping(bool isTyping);

    std::function<void(const juce::String&)> deliver;
    std::function<void(bool)> typingChanged;
    bool typing = false;
    int sentCount = 0;
    int lastPromo = -1;
    // The controller's own delayed tasks: they go with it, so nothing it scheduled is left
    // pending in the framework's timers when the window closes.
    std::vector<std::unique_ptr<PendingTask>> pendingTasks;

    JUCE_DECLARE_WEAK_REFERENCEABLE(BotController)
    JUCE_DECLARE_NON_COPYABLE(BotController)
};
