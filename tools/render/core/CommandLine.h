#pragma once
// The render tool's command line, as every product's renderer reads it:
//   vantor-render PRODUCT IN.wav OUT.wav [options]
//   vantor-render PRODUCT (--list-params | --list-presets | --help)
#include "WavFile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor::render
{
struct Options
{
    std::string product;
    std::string input, output;
    std::optional<std::string> preset;
    std::vector<std::pair<std::string, std::string>> params; // ID, value text, in the order given
    std::string statePath, saveStatePath, sidechainPath;
    std::optional<int> rate;
    std::optional<SampleFormat> bits;
    int block = 512;
    std::optional<double> tail;
    bool listParams = false, listPresets = false, help = false, quiet = false;

    bool renders() const noexcept { return ! input.empty(); }
};

constexpr int kMinBlock = 1;
constexpr int kMaxBlock = 16384;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
constexpr double kMaxTailSeconds = 3600.0;

// args: everything after the program name, the product first. Throws UsageError.
Options parseCommandLine(const std::vector<std::string>& args);

// The names of the products, in the order the help lists them.
const std::vector<std::string>& productNames();

// The help text: usage, every option, an example. productLines adds what one product has.
std::string helpText(const std::string& product = {}, const std::string& productLines = {},
                     const std::string& example = {});
} // namespace vantor::render
