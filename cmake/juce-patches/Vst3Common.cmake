# juce_audio_processors/format_types/juce_VST3Common.h (JUCE 7.0.5): see README.md.

# 4. The VST3 wrapper's buffer mapper copied each input bus's channel mapping (a vector) on
#    every block: an allocation on the audio thread per active input bus and block.
vantor_juce_replace([=[
            const auto mapping = map[busIndex];

            if (! mapping.isClientActive())
]=] [=[
            const auto& mapping = map[busIndex];

            if (! mapping.isClientActive())
]=])
