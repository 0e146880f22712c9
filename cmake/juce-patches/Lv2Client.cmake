# juce_audio_plugin_client/LV2/juce_LV2_Client.cpp (JUCE 7.0.5): see README.md.

# 3. State string. MemoryBlock::fromBase64Encoding sets the block's size to the number before
#    the dot before it reads the text, so a damaged number ("-1.", "4294967295.") asks for
#    gigabytes and throws std::bad_alloc through the host. store() writes the decoded size in
#    digits, which the text after the dot must be able to hold (six bits a character).
vantor_juce_replace([=[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
]=] [=[
        String text (static_cast<const char*> (data), (size_t) size);
        const auto dot = text.indexOfChar ('.');
        const auto digits = text.substring (0, dot);

        if (dot <= 0 || dot > 10 || ! digits.containsOnly ("0123456789")
            || digits.getLargeIntValue() > (int64) (text.length() - dot - 1) * 6 / 8)
            return LV2_STATE_ERR_UNKNOWN;

        MemoryBlock block;
        block.fromBase64Encoding (text);
]=])
