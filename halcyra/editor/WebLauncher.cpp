#include "WebLauncher.h"

#include <chrono>
#include <memory>
#include <thread>

namespace halcyra
{
namespace
{
// Waits for a started opener in the background so that its exit is collected at once
// instead of leaving a zombie; the wait costs one sleeping thread while it runs.
void startOpener(const juce::StringArray& args)
{
    auto process = std::make_shared<juce::ChildProcess>();
    if (! process->start(args, 0))
        return;
    std::thread([process] {
        while (process->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }).detach();
}
} // namespace

bool isLaunchableWebAddress(const juce::String& url)
{
    if (! (url.startsWith("https://") || url.startsWith("http://")))
        return false;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    const auto host = url.fromFirstOccurrenceOf("://", false, false).upToFirstOccurrenceOf("/", false, false);
    return host.isNotEmpty();
}

void openInDesktopBrowser(const juce::String& url)
{
    if (! isLaunchableWebAddress(url))
        return;
    startOpener({ "xdg-open", url });
}
} // namespace halcyra
