#pragma once
// A built VST3 module driven the way a host drives it: through the module's own entry
// points and the SDK's interfaces, with nothing of the framework's hosting code between
// the test and the plug-in's wrapper. So the test hands the wrapper exactly the bytes and
// blocks it means to.
// The SDK's headers, as the framework includes them: without our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::wrapper
{
using Bytes = std::vector<std::uint8_t>;

// The loaded module (ModuleEntry on load, ModuleExit on unload) and its audio effect's
// component, initialised with its main input and output buses active.
class Vst3Plugin
{
public:
    explicit Vst3Plugin(const std::string& modulePath);
    ~Vst3Plugin();
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    // What failed while loading, or empty.
    const std::string& error() const { return problem; }

    // setState from a stream that knows its size (as most hosts' streams do) or from one
    // that does not (the wrapper then reads it in pieces).
    Steinberg::tresult setState(const Bytes& state, bool sizeable = true);
    Bytes getState();

    // setupProcessing with this largest block, then active and processing.
    bool start(double sampleRate, int maxSamplesPerBlock);
    // One process call over stereo buffers of numSamples each (numSamples may lie).
    Steinberg::tresult process(float* const* in, float* const* out, int numSamples);

private:
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool processing = false;
    std::string problem;
};

// The parts of a saved component state that the framework's VST3 wrapper appends after
// the processor's own state: eight zero bytes, its private data, the private data's size
// as a little-endian 64-bit number, and the marker.
struct Vst3StateParts
{
    Bytes processorState;
    Bytes privateData;

    static bool split(const Bytes& state, Vst3StateParts& out);
    Bytes join() const;                                    // as the wrapper writes it
    Bytes joinWithSize(std::uint64_t claimedSize) const;   // the size field replaced
};

// The private data the wrapper writes for a plug-in without a bypass parameter of its own.
Bytes vst3PrivateData(bool bypassed);
} // namespace vantor::wrapper
