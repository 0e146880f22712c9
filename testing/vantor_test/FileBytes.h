#pragma once
// A file's bytes exactly as they are on disk (empty when it cannot be read), for tests
// that compare files byte for byte.
#include <juce_core/juce_core.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vantor::test
{
inline std::string fileBytes(const juce::File& f)
{
    std::ifstream in(f.getFullPathName().toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace vantor::test
