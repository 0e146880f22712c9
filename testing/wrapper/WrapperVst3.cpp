/*
 * Loads a VST3 module with dlopen and drives its audio component directly through the SDK's
 * interfaces. The constructor goes from library to factory to component to processor, and the
 * destructor unwinds that; a failed step leaves a message in problem and the pointers not yet
 * reached null. State crosses into the module through a reference-counted in-memory stream, while
 * separate helpers split a saved state at its trailer and rebuild it, with a false size if asked.
 * Callers check error() first, and process() needs a start() that returned true.
 */
#include "WrapperVst3.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>

using namespace Steinberg;

namespace vantor::wrapper
{
namespace
{
// A host's state stream over a byte vector; without ISizeableStream when asked.
class ByteStream : public IBStream, public ISizeableStream
{
public:
    ByteStream(Bytes initial, bool canTellSize) : bytes(std::move(initial)), sizeable(canTellSize) {}
    virtual ~ByteStream() = default;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IBStream*>(this);
            return kResultOk;
        }
        // With sizeable false the interface is denied although the class implements it, so the
        // caller has to manage without a size.
        if (sizeable && FUnknownPrivate::iidEqual(iid, ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<ISizeableStream*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override
    {
        // Kept in a local because refs is gone once the object has deleted itself.
        const auto left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // A negative count reads nothing and one past the end is cut short: 10 bytes at position
        // 8, asked for 5, give 2. The result is still kResultOk, so only numBytesRead shows the
        // end.
        const auto n = (int32) std::min<int64>(std::max<int32>(numBytes, 0), (int64) bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, (size_t) n);
        pos += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        // Grows but never shrinks: writing 3 bytes at position 4 of 10 keeps the tail, at position
        // 9 it extends the vector to 12.
        bytes.resize((size_t) std::max<int64>((int64) bytes.size(), pos + numBytes));
        std::copy(b, b + numBytes, bytes.begin() + pos);
        pos += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 offset, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? pos : (int64) bytes.size();
        // The position just past the last byte is valid; a refused seek leaves pos alone.
        if (base + offset < 0 || base + offset > (int64) bytes.size())
            return kInvalidArgument;
        pos = base + offset;
        if (result != nullptr)
            *result = pos;
        return kResultTrue;
    }
    tresult PLUGIN_API tell(int64* result) override
    {
        *result = pos;
        return kResultOk;
    }
    tresult PLUGIN_API getStreamSize(int64& size) override
    {
        size = (int64) bytes.size();
        return kResultOk;
    }
    tresult PLUGIN_API setStreamSize(int64 size) override
    {
        bytes.resize((size_t) size);
        return kResultOk;
    }

    const Bytes& contents() const { return bytes; }

private:
    Bytes bytes;
    int64 pos = 0;
    bool sizeable;
    // The creator holds the first reference, so it calls release() and never delete.
    std::atomic<uint32> refs { 1 };
};

// A non-null result carries a reference that the caller must release.
template <typename Interface>
Interface* queryFrom(FUnknown* from)
{
    void* out = nullptr;
    if (from == nullptr || from->queryInterface(Interface::iid, &out) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(out);
}

constexpr char kMarker[] = "JUCEPrivateData";
// Without the terminating zero: 15 bytes.
constexpr size_t kMarkerSize = sizeof(kMarker) - 1;

void appendLittleEndian(Bytes& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back((std::uint8_t) (value >> (8 * i)));
}
} // namespace

Vst3Plugin::Vst3Plugin(const std::string& modulePath)
{
    library = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        problem = std::string("dlopen: ") + dlerror();
        return;
    }
    using EntryFn = bool (*)(void*);
    using FactoryFn = IPluginFactory* (*) ();
    auto entry = reinterpret_cast<EntryFn>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFn>(dlsym(library, "GetPluginFactory"));
    // Evaluated left to right, so the module's entry has run before its factory is requested.
    if (entry == nullptr || getFactory == nullptr || ! entry(library) || (factory = getFactory()) == nullptr)
    {
        problem = "no module entry or factory";
        return;
    }

    // Stops at the first audio effect class that can be instantiated; if creation fails, the next
    // class is tried.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* made = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent::iid, &made) == kResultOk)
            component = static_cast<Vst::IComponent*>(made);
    }
    if (component == nullptr || component->initialize(nullptr) != kResultOk)
    {
        problem = "no audio component";
        return;
    }
    processor = queryFrom<Vst::IAudioProcessor>(component);
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
}

Vst3Plugin::~Vst3Plugin()
{
    // Processing stops before deactivation, and every interface is released before the library
    // closes, because their code lives in it.
    if (processing)
    {
        processor->setProcessing(false);
        component->setActive(false);
    }
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    if (factory != nullptr)
        factory->release();
    if (library != nullptr)
    {
        if (auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit")))
            exit();
        dlclose(library);
    }
}

tresult Vst3Plugin::setState(const Bytes& state, bool sizeable)
{
    // On the heap because the stream deletes itself; if the component kept a reference, it
    // outlives this call.
    auto* stream = new ByteStream(state, sizeable);
    const auto result = component->setState(stream);
    stream->release();
    return result;
}

Bytes Vst3Plugin::getState()
{
    auto* stream = new ByteStream({}, true);
    Bytes out;
    // Copied before the release below, which may destroy the stream that owns these bytes.
    if (component->getState(stream) == kResultOk)
        out = stream->contents();
    stream->release();
    return out;
}

bool Vst3Plugin::start(double sampleRate, int maxSamplesPerBlock)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate };
    // Setup has to precede activation. The flag also tells the destructor whether there is
    // anything to stop.
    processing = processor != nullptr && processor->setupProcessing(setup) == kResultOk
                 && component->setActive(true) == kResultOk;
    if (processing)
        processor->setProcessing(true);
    return processing;
}

tresult Vst3Plugin::process(float* const* in, float* const* out, int numSamples)
{
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = const_cast<float**>(in);
    output.channelBuffers32 = const_cast<float**>(out);

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // Passed on unchecked, so a test can send a count that is negative or above the declared
    // maximum.
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    return processor->process(data);
}

bool Vst3StateParts::split(const Bytes& state, Vst3StateParts& out)
{
    // The 16 covers the zero word and the size field, so the subtractions below cannot wrap.
    if (state.size() < kMarkerSize + 16 || std::memcmp(state.data() + state.size() - kMarkerSize, kMarker, kMarkerSize) != 0)
        return false;
    const auto sizeAt = state.size() - kMarkerSize - 8;
    std::uint64_t privateSize = 0;
    for (int i = 7; i >= 0; --i)
        privateSize = (privateSize << 8) | state[sizeAt + (size_t) i];
    // Compared without adding, so a size near 2^64 cannot overflow. For 100 bytes sizeAt is 77 and
    // the limit 69; a size of 20 puts the private data at 57 and leaves 49 bytes of processor
    // state.
    if (privateSize > sizeAt - 8)
        return false;
    const auto privateAt = sizeAt - (size_t) privateSize;
    out.processorState.assign(state.begin(), state.begin() + (std::ptrdiff_t) (privateAt - 8));
    out.privateData.assign(state.begin() + (std::ptrdiff_t) privateAt, state.begin() + (std::ptrdiff_t) sizeAt);
    return true;
}

Bytes Vst3StateParts::join() const { return joinWithSize(privateData.size()); }

Bytes Vst3StateParts::joinWithSize(std::uint64_t claimedSize) const
{
    Bytes out = processorState;
    appendLittleEndian(out, 0);
    out.insert(out.end(), privateData.begin(), privateData.end());
    // Only this field takes the claimed size; the private data above is written whole whatever it
    // says.
    appendLittleEndian(out, claimedSize);
    out.insert(out.end(), kMarker, kMarker + kMarkerSize);
    return out;
}

Bytes vst3PrivateData(bool bypassed)
{
    // The marker text doubles as the tree's type name.
    juce::ValueTree tree(kMarker);
    tree.setProperty("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream stream;
    tree.writeToStream(stream);
    const auto* b = static_cast<const std::uint8_t*>(stream.getData());
    return Bytes(b, b + stream.getDataSize());
}
} // namespace vantor::wrapper
