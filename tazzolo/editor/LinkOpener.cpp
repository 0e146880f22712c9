#include "editor/LinkOpener.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace taz
{
namespace
{
// Openers run on after we start them; each is kept until it has exited so that it is
// waited for instead of lingering as a zombie. Message thread only.
class RunningOpeners
{
public:
    void start(const juce::StringArray& argv)
    {
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [](const std::unique_ptr<juce::ChildProcess>& p) { return ! p->isRunning(); }),
                      running.end());
        auto p = std::make_unique<juce::ChildProcess>();
        if (p->start(argv, 0))
            running.push_back(std::move(p));
    }

private:
    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};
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

void launchDetached(const juce::StringArray& argv)
{
    static RunningOpeners openers;
    openers.start(argv);
}

void openLink(const juce::String& url, const ProcessLauncher& launch)
{
    if (isWebLink(url) && launch)
        launch(juce::StringArray { "xdg-open", url });
}
} // namespace taz
