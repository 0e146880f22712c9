#pragma once
// The bundles this build made, one row per product.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vantor::wrapper
{
struct Bundle
{
    std::string name;
    std::string vst3;   // the module inside the .vst3 bundle
    std::string lv2;    // the LV2 binary, or empty when LV2 is not built
    std::string lv2Uri;
};

inline const std::vector<Bundle>& bundles()
{
    static const std::vector<Bundle> all {
#include "WrapperBundles.inc"
    };
    return all;
}

inline void PrintTo(const Bundle& b, std::ostream* os) { *os << b.name; }

inline std::string bundleName(const testing::TestParamInfo<Bundle>& info) { return info.param.name; }
} // namespace vantor::wrapper
