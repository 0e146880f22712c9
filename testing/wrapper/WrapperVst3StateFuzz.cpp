// Fuzz target: any bytes as a saved VST3 component state, handed to every product's built
// module through its own setState, as a host restoring a project does. A state the module
// refuses leaves its state exactly as it was; whatever it accepts saves again. A crash,
// hang, huge allocation or sanitizer report is a finding.
#include "WrapperBundles.h"
#include "WrapperVst3.h"
#include "vantor_test/FuzzChecks.h"

#include <memory>

namespace
{
struct Loaded
{
    std::unique_ptr<vantor::wrapper::Vst3Plugin> plugin;
    vantor::wrapper::Bytes baseline;
};

std::vector<Loaded>& modules()
{
    static std::vector<Loaded> all = [] {
        std::vector<Loaded> out;
        for (const auto& b : vantor::wrapper::bundles())
        {
            Loaded l { std::make_unique<vantor::wrapper::Vst3Plugin>(b.vst3), {} };
            VANTOR_FUZZ_CHECK(l.plugin->error().empty());
            l.baseline = l.plugin->getState();
            out.push_back(std::move(l));
        }
        return out;
    }();
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vantor::wrapper::Bytes state(data, data + size);
    for (auto& m : modules())
    {
        m.plugin->setState(m.baseline);
        const auto before = m.plugin->getState();
        const auto result = m.plugin->setState(state, (size & 1) == 0);
        const auto after = m.plugin->getState();
        VANTOR_FUZZ_CHECK(result == Steinberg::kResultTrue || after == before);
        VANTOR_FUZZ_CHECK(! after.empty());
    }
    return 0;
}
