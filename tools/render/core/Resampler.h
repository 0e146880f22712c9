#pragma once
// Sample-rate conversion of a whole signal by a Kaiser-windowed sinc, band-limited to the
// lower of the two rates' Nyquist frequencies (with a 5 % guard band), so downsampling
// does not alias. Stop band below -80 dB.
#include <vector>

namespace vantor::render
{
// The signal at toRate: round(length * toRate / fromRate) samples, the same timing
// (sample 0 stays at time 0).
std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate);
} // namespace vantor::render
