#include "WebLauncher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace halcyra
{
namespace
{
// Started openers are kept until they have exited, so each one is waited for
// (reaped) instead of lingering as a zombie for the life of the program.
class OpenerProcesses
{
public:
    void start(const juce::StringArray& args)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        reapFinished();
        auto process = std::make_unique<juce::ChildProcess>();
        if (process->start(args, 0))
            running.push_back(std::move(process));
    }

private:
    void reapFinished()
    {
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [](const std::unique_ptr<juce::ChildProcess>& p) { return ! p->isRunning(); }),
                      running.end());
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};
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
    static OpenerProcesses processes;
    processes.start({ "xdg-open", url });
}
} // namespace halcyra
