/*
 * Completes a typed link, checks it and hands it to the desktop's opener. openLink runs the steps
 * in order: withScheme completes a bare host, isWebLink filters the result, and the launcher it
 * was given receives xdg-open and the address as separate arguments. launchDetached is a launcher
 * of that shape: it resolves the program on PATH, forks twice and learns through a pipe whether
 * exec worked. No state is kept between calls, and each failure comes back as a juce::Result with
 * its reason.
 */
#include "editor/LinkOpener.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace taz
{
namespace
{
bool isHostChar(juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '-' || c == '.';
}

// "name.tld", "name.tld:port" or "localhost[:port]": what a bare address starts with.
bool isBareHost(const juce::String& host)
{
    // Without a colon, name is the whole text and port is empty, so the port test below asks for
    // the colon itself: "example.org" passes while "example.org:" is refused.
    const auto name = host.upToFirstOccurrenceOf(":", false, false);
    const auto port = host.fromFirstOccurrenceOf(":", false, false);
    if (name.isEmpty() || name.startsWithChar('.') || name.startsWithChar('-') || name.endsWithChar('.'))
        return false;
    // isLetterOrDigit may accept letters beyond ASCII; the test against 0x80 is what keeps a bare
    // host to ASCII.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isHostChar(*p) || *p >= 0x80)
            return false;
    if (host.containsChar(':') && (port.isEmpty() || ! port.containsOnly("0123456789")))
        return false;
    return name.containsChar('.') || name.equalsIgnoreCase("localhost");
}

// An executable of this name in one of PATH's folders, or an empty string.
std::string onPath(const juce::String& program)
{
    if (program.containsChar('/'))
        return ::access(program.toRawUTF8(), X_OK) == 0 ? program.toStdString() : std::string();
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& dir : juce::StringArray::fromTokens(path, ":", ""))
    {
        // An empty PATH entry means the current folder; without the "." the candidate would lie in
        // the root folder.
        const auto candidate = (dir.isEmpty() ? juce::String(".") : dir) + "/" + program;
        if (::access(candidate.toRawUTF8(), X_OK) == 0)
            return candidate.toStdString();
    }
    return {};
}
} // namespace

bool isWebLink(const juce::String& url)
{
    const auto rest = url.startsWithIgnoreCase("https://") ? url.substring(8)
                      : url.startsWithIgnoreCase("http://") ? url.substring(7)
                                                            : juce::String();
    if (rest.isEmpty())
        return false;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace(c))
            return false;
    }
    // The host ends at the first slash, query or fragment; an address must name one.
    const int hostEnd = rest.indexOfAnyOf("/?#");
    return (hostEnd < 0 ? rest : rest.substring(0, hostEnd)).isNotEmpty();
}

juce::String withScheme(const juce::String& typed)
{
    const auto t = typed.trim();
    if (t.contains("://"))
        return t;
    const int hostEnd = t.indexOfAnyOf("/?#");
    return isBareHost(hostEnd < 0 ? t : t.substring(0, hostEnd)) ? "https://" + t : t;
}

juce::Result launchDetached(const juce::StringArray& argv)
{
    if (argv.isEmpty())
        return juce::Result::fail("nothing to start");
    const auto program = onPath(argv[0]);
    if (program.empty())
        return juce::Result::fail("the program \"" + argv[0] + "\" was not found");

    // Everything the children need is made before forking: between fork and exec only
    // async-signal-safe calls are allowed (this may be a host's many-threaded process).
    std::vector<std::string> args;
    for (const auto& a : argv)
        args.push_back(a.toStdString());
    // The pointers are taken only once args is complete: a growing vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<char*> cargs;
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return juce::Result::fail(std::strerror(errno));

    const pid_t child = ::fork();
    if (child == 0)
    {
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            // Nothing of ours (the display connection, the host's files) goes with it.
            ::setsid();
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0)
                for (int fd = 0; fd < 3; ++fd)
                    ::dup2(devnull, fd);
            ::close_range(3, (unsigned) report[1] - 1, 0);
            ::close_range((unsigned) report[1] + 1, ~0U, 0);
            ::execv(program.c_str(), cargs.data());
            // Saved at once, since the write may change errno.
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    ::close(report[1]);
    if (child < 0)
    {
        ::close(report[0]);
        return juce::Result::fail(std::strerror(errno));
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated. After any other failure status
    // keeps its 0 and the pipe alone decides.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }

    // The pipe closes without a word when the program starts (exec closes it), or carries
    // the reason it could not.
    int error = 0;
    ssize_t got;
    // Zero bytes mean end of file. That arrives only when no process holds the writing end any
    // more, which is why the parent closed its own copy first.
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
    {
    }
    ::close(report[0]);
    if (got == (ssize_t) sizeof error)
        return juce::Result::fail(std::strerror(error));
    // Covers a failed second fork: no opener exists to write to the pipe, so the middle child
    // reports it by exiting with 1.
    if (! WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return juce::Result::fail("it could not be started");
    return juce::Result::ok();
}

juce::Result openLink(const juce::String& url, const ProcessLauncher& launch)
{
    const auto address = withScheme(url);
    if (! isWebLink(address))
        return juce::Result::fail("\"" + url.substring(0, 200) + "\" is not a web address: only http and https links open.");
    if (! launch)
        return juce::Result::fail("There is no way to open links here.");
    if (const auto started = launch(juce::StringArray { "xdg-open", address }); started.failed())
        return juce::Result::fail("The desktop's link opener (xdg-open) could not be started: " + started.getErrorMessage()
                                  + ".");
    return juce::Result::ok();
}
} // namespace taz
