#pragma once
// How a parameter's value reads as text, in hosts' generic editors and in value pop-ups, and
// how typed text reads back: a number with a fixed count of decimals and its unit ("420 Hz",
// "+1.5 dB", "72.5%"). Reading takes what is printed, with or without the unit.
#include <juce_core/juce_core.h>

#include <cmath>

namespace vantor
{
struct ValueText
{
    const char* unit = nullptr; // "Hz", "dB", "ms", "%"; none for a bare factor
    int decimals = 1;
    bool plusSign = false; // bipolar values show "+" above zero
};

inline juce::String formatValue(float value, const ValueText& t, int maximumLength = 0)
{
    const double scale = std::pow(10.0, t.decimals);
    double v = std::round((double) value * scale) / scale;
    if (v == 0.0)
        v = 0.0; // no "-0.0"
    auto text = juce::String(v, t.decimals);
    if (t.plusSign && v > 0.0)
        text = "+" + text;
    if (t.unit != nullptr)
        text << (juce::String(t.unit) == "%" ? "" : " ") << t.unit;
    return maximumLength > 0 ? text.substring(0, maximumLength) : text;
}

// Text that is no number (or not a finite one) gives `fallback`. "1.2 kHz" reads as 1200 Hz.
inline float parseValue(const juce::String& text, const ValueText& t, float fallback)
{
    auto s = text.trim();
    double factor = 1.0;
    if (t.unit != nullptr)
    {
        const juce::String unit(t.unit);
        if (unit == "Hz" && s.endsWithIgnoreCase("k" + unit))
        {
            factor = 1000.0;
            s = s.dropLastCharacters(unit.length() + 1);
        }
        else if (s.endsWithIgnoreCase(unit))
        {
            s = s.dropLastCharacters(unit.length());
        }
        s = s.trimEnd();
    }
    if (s.isEmpty() || ! juce::String("+-.0123456789").containsChar(s[0]))
        return fallback;
    const double v = s.getDoubleValue() * factor;
    return std::isfinite(v) ? (float) v : fallback;
}
} // namespace vantor
