#pragma once
// The progress bar of a render on a terminal. It stays hidden for the first second, so
// quick renders print nothing but their summary, then redraws at most ten times a second
// on one line and clears that line when the render ends.
#include <functional>
#include <string>

namespace vantor::render
{
class ProgressBar
{
public:
    using Sink = std::function<void(const std::string&)>;
    using Clock = std::function<double()>; // seconds, steady

    // enabled: whether the sink is a terminal (and the user did not ask for quiet).
    ProgressBar(bool enabled, double totalAudioSeconds, Sink sink, Clock clock, double delaySeconds = 1.0);

    // audioSecondsDone of the total have been rendered.
    void update(double audioSecondsDone);
    // Clears the bar's line if it was ever drawn.
    void finish();

    bool wasShown() const noexcept { return shown; }

    // One line of the bar, without the carriage return: the bar, percent, seconds done of
    // the total and the speed so far.
    static std::string format(double done, double total, double elapsedSeconds, int width = 30);

    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

private:
    bool enabled;
    double total;
    Sink sink;
    Clock clock;
    double delay, start, lastDraw = -1.0;
    bool shown = false;
    size_t lastLength = 0;
};

// Seconds on the steady clock.
double steadySeconds();
} // namespace vantor::render
