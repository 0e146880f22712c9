/*
 * Draws a one-line progress display through a sink, timed by a clock, both passed in by the
 * caller. update decides whether a redraw is due and overwrites the previous line, format builds
 * the text, and finish blanks it.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace vantor::render
{
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool ProgressBar::stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

ProgressBar::ProgressBar(bool isEnabled, double totalAudioSeconds, Sink s, Clock c, double delaySeconds)
    : enabled(isEnabled), total(totalAudioSeconds), sink(std::move(s)), clock(std::move(c)), delay(delaySeconds)
{
    // Calls the member, since c has been moved from.
    start = clock();
}

std::string ProgressBar::format(double done, double totalSeconds, double elapsed, int width)
{
    // A total of zero counts as complete, which avoids dividing by it.
    const double fraction = totalSeconds > 0.0 ? std::clamp(done / totalSeconds, 0.0, 1.0) : 1.0;
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a cell. With 30 of 60 s done, 15 of 30 cells are filled.
    const int filled = (int) std::floor(fraction * width + 1e-9);
    std::string bar = "[";
    bar.append((size_t) filled, '#');
    bar.append((size_t) (width - filled), '-');
    bar += "]";
    char text[160];
    const double speed = elapsed > 0.0 ? done / elapsed : 0.0;
    std::snprintf(text, sizeof(text), " %3d%%  %.1f of %.1f s  %.1fx real time", (int) std::floor(fraction * 100.0),
                  done, totalSeconds, speed);
    return bar + text;
}

void ProgressBar::update(double done)
{
    if (! enabled)
        return;
    const double now = clock();
    const double elapsed = now - start;
    // A negative lastDraw means nothing has been drawn yet.
    if (elapsed < delay || (lastDraw >= 0.0 && now - lastDraw < 0.1))
        return;
    lastDraw = now;
    shown = true;
    auto line = format(done, total, elapsed);
    const size_t length = line.size();
    // A shorter line is padded with spaces to cover the tail of the one before.
    if (length < lastLength)
        line.append(lastLength - length, ' ');
    lastLength = length;
    sink("\r" + line);
}

void ProgressBar::finish()
{
    if (! shown)
        return;
    sink("\r" + std::string(lastLength, ' ') + "\r");
    // A second finish then writes nothing.
    shown = false;
}
} // namespace vantor::render
