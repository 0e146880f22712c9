#pragma once
// The render tool's errors: one line fit to show a user, and the exit code it ends with.
#include <stdexcept>
#include <string>

namespace vantor::render
{
enum ExitCode
{
    kExitOk = 0,
    kExitFailed = 1,      // a file could not be read or written, or the render failed
    kExitUsage = 2 // the command line asks for something that does not exist or is out of range
};

class RenderError : public std::runtime_error
{
public:
    explicit RenderError(const std::string& message, int exitCode = kExitFailed)
        : std::runtime_error(message), code(exitCode)
    {
    }
    int exitCode() const noexcept { return code; }

private:
    int code;
};

// A command line that cannot be carried out as written.
class UsageError : public RenderError
{
public:
    explicit UsageError(const std::string& message) : RenderError(message, kExitUsage) {}
};

// The C library's text for errno, for messages such as "cannot write x.wav: No space left on device".
std::string systemErrorText(int errnum);
} // namespace vantor::render
