/*
 * Converts between what a user types and the plain float a setting takes, and prints settings back
 * as text. findSetting picks the setting by ID, then parseSettingValue branches on its kind and
 * either returns the plain value or throws UsageError. In the other direction formatValue and
 * describeRange produce the cells that settingsTable lays out in columns. Nothing here calls a
 * setting's apply or current, so parsing a value changes nothing yet.
 */
#include "Setting.h"

#include "RenderError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantor::render
{
namespace
{
std::string lower(std::string s)
{
    // std::tolower is defined only for values of unsigned char (and EOF), so the parameter type
    // keeps a UTF-8 byte from arriving as a negative number.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char) std::tolower(c); });
    return s;
}

// Accepts text only when strtod uses it up to the end: "12" passes, "12dB" and "" fail. v is
// overwritten even when the result is false.
bool parseNumber(const std::string& text, double& v)
{
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    // "inf" and "nan" parse without a range error; isfinite is what turns them away.
    return ! text.empty() && end != text.c_str() && *end == '\0' && errno != ERANGE && std::isfinite(v);
}

std::string joined(const std::vector<std::string>& items, const char* sep)
{
    std::string out;
    for (auto& i : items)
        out += (out.empty() ? "" : sep) + i;
    return out;
}
} // namespace

std::string formatNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", v);
    return text;
}

std::string describeRange(const Setting& s)
{
    switch (s.kind)
    {
        case Setting::Kind::Number:
            return formatNumber(s.min) + " to " + formatNumber(s.max)
                   + (s.step > 0.0f ? ", step " + formatNumber(s.step) : std::string());
        case Setting::Kind::Choice: return joined(s.choices, " | ");
        case Setting::Kind::Switch: return "off | on";
    }
    return {};
}

std::string formatValue(const Setting& s, float plain)
{
    switch (s.kind)
    {
        case Setting::Kind::Number: return formatNumber(plain);
        case Setting::Kind::Choice:
        {
            // Rounds to the nearest index and lifts negatives to 0. An index past the last choice
            // is printed as a number.
            const auto i = (size_t) std::max(0, (int) std::lround(plain));
            return i < s.choices.size() ? s.choices[i] : formatNumber(plain);
        }
        case Setting::Kind::Switch: return plain > 0.5f ? "on" : "off";
    }
    return {};
}

float parseSettingValue(const Setting& s, const std::string& text)
{
    const std::string what = s.id + "=" + text;
    double v = 0.0;
    switch (s.kind)
    {
        case Setting::Kind::Number:
            if (! parseNumber(text, v))
                throw UsageError(s.id + " takes a number from " + formatNumber(s.min) + " to " + formatNumber(s.max)
                                 + ", not \"" + text + "\"");
            // Compared as float because the limits are floats: the double 0.1 is slightly below
            // 0.1f, so "0.1" would otherwise miss a minimum of 0.1.
            if ((float) v < s.min || (float) v > s.max)
                throw UsageError(what + " is out of range for " + s.name + " (" + formatNumber(s.min) + " to "
                                 + formatNumber(s.max) + ")");
            return (float) v;

        case Setting::Kind::Choice:
        {
            // Names are tried before indices, so a choice whose name is itself a number is found
            // by that name.
            for (size_t i = 0; i < s.choices.size(); ++i)
                if (lower(s.choices[i]) == lower(text))
                    return (float) i;
            const int last = (int) s.choices.size() - 1;
            // Only whole numbers count as an index; "1.5" falls through to the error below.
            if (parseNumber(text, v) && v == std::floor(v))
            {
                if (v < 0 || v > last)
                    throw UsageError(what + " is out of range for " + s.name + " (0 to " + std::to_string(last)
                                     + ": " + joined(s.choices, ", ") + ")");
                return (float) v;
            }
            throw UsageError(what + " is not a choice of " + s.name + " (" + joined(s.choices, ", ") + ", or 0 to "
                             + std::to_string(last) + ")");
        }

        case Setting::Kind::Switch:
        {
            const auto t = lower(text);
            if (t == "on" || t == "true" || t == "yes" || t == "1")
                return 1.0f;
            if (t == "off" || t == "false" || t == "no" || t == "0")
                return 0.0f;
            throw UsageError(what + ": " + s.name + " is a switch (on or off)");
        }
    }
    return 0.0f;
}

const Setting* findSetting(const std::vector<Setting>& settings, const std::string& id)
{
    const auto key = lower(id);
    for (auto& s : settings)
        if (lower(s.id) == key)
            return &s;
    return nullptr;
}

std::string settingsTable(const std::vector<Setting>& settings)
{
    // The starting widths are the lengths of the three headings, so a column is at least as wide
    // as its title.
    size_t idWidth = 2, nameWidth = 4, rangeWidth = 16;
    for (auto& s : settings)
    {
        idWidth = std::max(idWidth, s.id.size());
        nameWidth = std::max(nameWidth, s.name.size());
        rangeWidth = std::max(rangeWidth, describeRange(s).size());
    }
    const auto pad = [](std::string t, size_t w) {
        t.resize(std::max(w, t.size()), ' ');
        return t;
    };
    std::string out = pad("ID", idWidth) + "  " + pad("Name", nameWidth) + "  " + pad("Range or choices", rangeWidth)
                      + "  Default\n";
    for (auto& s : settings)
        out += pad(s.id, idWidth) + "  " + pad(s.name, nameWidth) + "  " + pad(describeRange(s), rangeWidth) + "  "
               + formatValue(s, s.defaultValue) + "\n";
    return out;
}
} // namespace vantor::render
