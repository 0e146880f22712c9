# juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp (JUCE 7.0.5): see README.md.

# The copy lives elsewhere: its relative includes name the framework's folder, and it
# includes the patched copy of juce_VST3Common.h (Vst3Common.cmake), its only includer.
vantor_juce_replace([=[
#include "../utility/juce_CheckSettingMacros.h"
#include "../utility/juce_IncludeSystemHeaders.h"
#include "../utility/juce_IncludeModuleHeaders.h"
#include "../utility/juce_WindowsHooks.h"
#include "../utility/juce_LinuxMessageThread.h"
]=] "
#include \"${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_CheckSettingMacros.h\"
#include \"${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h\"
#include \"${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h\"
#include \"${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_WindowsHooks.h\"
#include \"${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h\"
")
vantor_juce_replace([=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=] "#include \"${vst3_common}\"
")

# 1. State trailer. The private data is read back only in the form
#    writeJucePrivateStateInformation writes it: the framework's tree reader has no limit on a
#    damaged count (a hang, or gigabytes asked for) or on nesting (a stack overflow).
vantor_juce_replace([=[
    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }
]=] [=[
    bool setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                for (const auto bypassed : { false, true })
                {
                    MemoryOutputStream written;
                    ValueTree privateData (kJucePrivateDataIdentifier);
                    privateData.setProperty ("Bypass", var (bypassed), nullptr);
                    privateData.writeToStream (written);

                    if (written.getDataSize() == (size_t) sizeInBytes
                        && std::memcmp (written.getData(), data, written.getDataSize()) == 0)
                    {
                        setBypassed (bypassed);
                        return true;
                    }
                }

                return false;
            }
        }

        return true;
    }
]=])

# The trailer's size field must leave room for itself, the marker and the zero word before
# the private data; a larger one made the offsets below wrap around. The marker is compared
# as bytes: decoding the data's last bytes as UTF-8 read past its end.
vantor_juce_replace([=[
    void setStateInformation (const void* data, int sizeAsInt)
]=] [=[
    bool setStateInformation (const void* data, int sizeAsInt)
]=])
vantor_juce_replace([=[
            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
]=] [=[
            if (std::memcmp (buffer + size - jucePrivDataIdentifierSize,
                             kJucePrivateDataIdentifier, jucePrivDataIdentifierSize) == 0)
]=])
vantor_juce_replace([=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                const auto trailerSize = jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size < trailerSize || privateDataSize > size - trailerSize)
                    return false;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0
                    && ! setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize)))
                    return false;
]=])
vantor_juce_replace([=[
        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
    }
]=] [=[
        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));

        return true;
    }
]=])

# A refused state is an error for the host, which keeps its own copy.
vantor_juce_replace([=[
    void loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return;
       #endif
        setStateInformation (data, size);
    }
]=] [=[
    bool stateRefused = false;

    void loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return;
       #endif
        stateRefused = ! setStateInformation (data, size);
    }
]=])
vantor_juce_replace([=[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
]=] [=[
            stateRefused = false;

            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return stateRefused ? kResultFalse : kResultTrue;

            if (readFromUnknownStream (state))
                return stateRefused ? kResultFalse : kResultTrue;
]=])

# 2. Blocks longer than setupProcessing's maxSamplesPerBlock: the wrapper's buffers hold that
#    many samples, so a longer block is processed in pieces of at most that many. A negative
#    count is an invalid argument.
vantor_juce_replace([=[
        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
]=] [=[
        if (data.numSamples < 0)
            return kInvalidArgument;

        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processInPieces<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processInPieces<double> (data);
]=])
vantor_juce_replace([=[
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
]=] [=[
    // The host's buses for one piece: its own channel pointers, moved on to the piece's start.
    std::array<Vst::AudioBusBuffers, 32> pieceBuses {};
    std::array<float*, 256> pieceChannels32 {};
    std::array<double*, 256> pieceChannels64 {};

    float** pieceChannels (detail::Tag<float>) { return pieceChannels32.data(); }
    double** pieceChannels (detail::Tag<double>) { return pieceChannels64.data(); }

    template <typename FloatType>
    bool pointPiecesAt (const Vst::ProcessData& data, Steinberg::int32 start)
    {
        const auto numInputs = data.inputs != nullptr ? jmax (0, data.numInputs) : 0;
        const auto numOutputs = data.outputs != nullptr ? jmax (0, data.numOutputs) : 0;
        size_t usedChannels = 0;

        if ((size_t) (numInputs + numOutputs) > pieceBuses.size())
            return false;

        for (Steinberg::int32 i = 0; i < numInputs + numOutputs; ++i)
        {
            auto& given = i < numInputs ? data.inputs[i] : data.outputs[i - numInputs];
            auto& piece = pieceBuses[(size_t) i];
            piece = given;
            auto** hostChannels = getAudioBusPointer (detail::Tag<FloatType>{}, given);

            if (hostChannels == nullptr || given.numChannels <= 0)
                continue;

            if (usedChannels + (size_t) given.numChannels > pieceChannels32.size())
                return false;

            auto** channels = pieceChannels (detail::Tag<FloatType>{}) + usedChannels;
            usedChannels += (size_t) given.numChannels;

            for (Steinberg::int32 c = 0; c < given.numChannels; ++c)
                channels[c] = hostChannels[c] != nullptr ? hostChannels[c] + start : nullptr;

            getAudioBusPointer (detail::Tag<FloatType>{}, piece) = channels;
        }

        return true;
    }

    template <typename FloatType>
    void processInPieces (Vst::ProcessData& data)
    {
        const auto pieceSize = jmax ((Steinberg::int32) 1, processSetup.maxSamplesPerBlock);

        if (data.numSamples <= pieceSize)
            return processAudio<FloatType> (data);

        auto piece = data;
        piece.inputs = pieceBuses.data();
        piece.outputs = pieceBuses.data() + (data.inputs != nullptr ? jmax (0, data.numInputs) : 0);

        if (! pointPiecesAt<FloatType> (data, 0))
        {
            // More buses or channels than the pieces have room for: silence, not stale audio.
            for (Steinberg::int32 i = 0; data.outputs != nullptr && i < data.numOutputs; ++i)
                if (auto** channels = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[i]))
                    for (Steinberg::int32 c = 0; c < data.outputs[i].numChannels; ++c)
                        if (channels[c] != nullptr)
                            FloatVectorOperations::clear (channels[c], (size_t) data.numSamples);

            return;
        }

        for (Steinberg::int32 start = 0; start < data.numSamples; start += pieceSize)
        {
            pointPiecesAt<FloatType> (data, start);
            piece.numSamples = jmin (pieceSize, data.numSamples - start);
            processAudio<FloatType> (piece);

            // The next piece starts later in time; its events were all given to the first.
            midiBuffer.clear();
            processContext.projectTimeSamples += piece.numSamples;
            processContext.continousTimeSamples += piece.numSamples;

            if ((processContext.state & Vst::ProcessContext::kTempoValid) != 0)
                processContext.projectTimeMusic += piece.numSamples * processContext.tempo
                                                   / (60.0 * processSetup.sampleRate);
        }
    }

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
]=])
