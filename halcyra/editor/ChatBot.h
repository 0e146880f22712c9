#pragma once
// What the chat bot says: its screen name, stock replies and promotions, and the
// address a click on a promotion opens.
#include <juce_core/juce_core.h>

#include <array>

namespace halcyra
{
inline constexpr const char* kBotName = "xXVantorxAudioXx";

// The maker's store, opened by a click on a promotion. Every store link uses this.
extern const juce::String kStoreAddress;

extern const std::array<const char*, 93> kReplies;
// Each promotion ends with (or holds) the maker's web address.
extern const std::array<juce::String, 11> kPromos;

// Whether a log line should open the store when clicked.
bool lineOpensStore(const juce::String& line);
} // namespace halcyra
