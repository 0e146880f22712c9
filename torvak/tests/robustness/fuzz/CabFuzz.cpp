// Fuzz target: any bytes as the user's cabinet file, read by engines at two rates (one read
// as it is, one resampled). The response is 1 to 1024 finite taps, the built-in one when the
// file gives none (and then the file is reported refused), and the convolution stays finite.
#include "engine/BasseEngine.h"

#include "vantor_test/FuzzChecks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile file { ".wav" };
    BasseEngine at48, at44;

    Rig()
    {
        at48.prepare(48000.0, 64, 2);
        at44.prepare(44100.0, 64, 2);
    }

    void check(BasseEngine& e)
    {
        e.loadCabIR(file.getFile());
        const auto& taps = e.getCabIrTaps();
        VANTOR_FUZZ_CHECK(! taps.empty() && taps.size() <= (size_t) BasseEngine::kMaxCabTaps);
        VANTOR_FUZZ_CHECK(e.hasUserCabIr() || taps.size() == (size_t) BasseEngine::kSynthCabTaps);
        VANTOR_FUZZ_CHECK(e.hasUserCabIr() == (e.getCabFileStatus() == BasseEngine::CabFile::used));
        for (float t : taps)
            VANTOR_FUZZ_CHECK(std::isfinite(t));
        for (int i = 0; i < 4; ++i)
            VANTOR_FUZZ_CHECK(std::isfinite(e.cabConv(i & 1, i == 0 ? 1.0f : -0.5f)));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    // Written plainly: the framework's file writer syncs to disk, which would cost more than
    // the reading under test.
    std::FILE* f = std::fopen(rig.file.getFile().getFullPathName().toRawUTF8(), "wb");
    VANTOR_FUZZ_CHECK(f != nullptr);
    VANTOR_FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
    rig.check(rig.at48);
    rig.check(rig.at44);
    return 0;
}
