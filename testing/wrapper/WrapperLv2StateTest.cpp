// An LV2 state string whose size prefix (the decoded size before the dot) is damaged, as a
// corrupted session can hold it: the restore is refused with an error status and the
// state stays as it was, without a crash or a huge allocation. The plug-in's own string
// still restores.
#include <gtest/gtest.h>

#include "WrapperBundles.h"
#include "WrapperChild.h"
#include "WrapperLv2.h"

namespace vantor::wrapper
{
namespace
{
struct StringCase
{
    const char* what;
    bool accepted;
    std::string (*make)(const std::string& prefix, const std::string& payload);
};

// The most bytes `payload` can decode to, plus one.
std::string oneTooMany(const std::string& payload) { return std::to_string(payload.size() * 6 / 8 + 1); }

const std::vector<StringCase>& stringCases()
{
    static const std::vector<StringCase> cases {
        { "its own string", true, [](const std::string& n, const std::string& p) { return n + "." + p; } },
        { "size -1", false, [](const std::string&, const std::string& p) { return "-1." + p; } },
        { "size 4294967295", false, [](const std::string&, const std::string& p) { return "4294967295." + p; } },
        { "size 2147483647", false, [](const std::string&, const std::string& p) { return "2147483647." + p; } },
        { "size of 20 digits", false, [](const std::string&, const std::string& p) { return "18446744073709551615." + p; } },
        { "size beyond the text", false, [](const std::string&, const std::string& p) { return oneTooMany(p) + "." + p; } },
        { "size with a sign", false, [](const std::string& n, const std::string& p) { return "+" + n + "." + p; } },
        { "no size", false, [](const std::string&, const std::string& p) { return "." + p; } },
        { "no dot", false, [](const std::string& n, const std::string& p) { return n + p; } },
        { "empty", false, [](const std::string&, const std::string&) { return std::string(); } },
    };
    return cases;
}

std::string runStringCase(const Bundle& bundle, const StringCase& c)
{
    Lv2Plugin plugin(bundle.lv2, bundle.lv2Uri);
    if (! plugin.error().empty())
        return plugin.error();
    const auto before = plugin.save();
    const auto dot = before.find('.');
    if (dot == std::string::npos || dot == 0)
        return "its own state string has no size prefix: " + before.substr(0, 40);

    const auto status = plugin.restore(c.make(before.substr(0, dot), before.substr(dot + 1)));
    const auto after = plugin.save();
    if (c.accepted)
        return status == LV2_STATE_SUCCESS && after == before ? "" : "its own string did not restore";
    if (status == LV2_STATE_SUCCESS)
        return "accepted";
    return after == before ? "" : "refused, but the state changed";
}

class WrapperLv2State : public ::testing::TestWithParam<Bundle>
{
};

TEST_P(WrapperLv2State, DamagedSizePrefixesAreRefused)
{
    if (GetParam().lv2.empty())
        GTEST_SKIP() << "LV2 is not built";
    for (const auto& c : stringCases())
        EXPECT_EQ(runInChild([&] { return runStringCase(GetParam(), c); }), "ok") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Products, WrapperLv2State, ::testing::ValuesIn(bundles()), bundleName);
} // namespace
} // namespace vantor::wrapper
