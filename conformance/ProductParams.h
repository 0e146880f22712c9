#pragma once
// Test suites run once per product: the products as test parameters, each run named after
// its product.
#include "ConformanceSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::conformance
{
inline std::vector<const Product*> productPointers()
{
    std::vector<const Product*> v;
    for (const auto& p : products())
        v.push_back(&p);
    return v;
}

inline std::string productName(const testing::TestParamInfo<const Product*>& param)
{
    return param.param->name.toStdString();
}
} // namespace vantor::conformance
