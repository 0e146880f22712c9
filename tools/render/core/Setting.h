#pragma once
// One thing --param can set: a product's parameter (or, for a product without parameters,
// a value of its session), described in plain units.
#include <functional>
#include <string>
#include <vector>

namespace vantor::render
{
struct Setting
{
    enum class Kind
    {
        Number,
        Choice,
        Switch
    };

    std::string id, name;
    Kind kind = Kind::Number;
    float min = 0.0f, max = 1.0f, step = 0.0f; // Number; step 0 is continuous
    std::vector<std::string> choices;          // Choice, in index order
    float defaultValue = 0.0f;                 // plain: a number, a choice index, 0 or 1
    std::function<void(float)> apply;          // sets the plain value
    std::function<float()> current;            // reads the plain value
};

// The plain value VALUE asks for. Throws UsageError that names the range or the choices.
float parseSettingValue(const Setting& s, const std::string& text);

// Case-insensitive lookup by ID; nullptr when there is none.
const Setting* findSetting(const std::vector<Setting>& settings, const std::string& id);

std::string formatNumber(double v);                     // 0.25, 100, 22050
std::string describeRange(const Setting& s);            // "0 to 100, step 0.1", "LP | BP | HP", "off | on"
std::string formatValue(const Setting& s, float plain); // "70", "BP", "on"

// The table --list-params prints.
std::string settingsTable(const std::vector<Setting>& settings);
} // namespace vantor::render
