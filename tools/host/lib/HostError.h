#pragma once
// The one error type of the host library: a message fit to show a user on one line.
#include <stdexcept>
#include <string>

#include <juce_core/juce_core.h>

namespace vantor::host
{
class HostError : public std::runtime_error
{
public:
    explicit HostError(const juce::String& message) : std::runtime_error(message.toStdString()) {}
};
} // namespace vantor::host
