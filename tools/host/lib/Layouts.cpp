#include "Layouts.h"

#include "PluginInfo.h"

namespace vantor::host
{
std::optional<juce::AudioProcessor::BusesLayout> buildLayout(const juce::AudioPluginInstance& plugin,
                                                             const LayoutRequest& request)
{
    auto layout = plugin.getBusesLayout();
    const auto put = [](juce::Array<juce::AudioChannelSet>& buses, int index, const juce::AudioChannelSet& set) {
        if (index < buses.size())
        {
            buses.getReference(index) = set;
            return true;
        }
        return set.isDisabled();
    };
    if (! put(layout.inputBuses, 0, request.mainIn) || ! put(layout.outputBuses, 0, request.mainOut))
        return std::nullopt;
    if (request.sidechain && ! put(layout.inputBuses, 1, *request.sidechain))
        return std::nullopt;
    return layout;
}

bool layoutSupported(juce::AudioPluginInstance& plugin, const LayoutRequest& request)
{
    const auto layout = buildLayout(plugin, request);
    return layout.has_value() && plugin.checkBusesLayoutSupported(*layout);
}

juce::String describeLayout(const LayoutRequest& request)
{
    auto s = "in " + channelSetName(request.mainIn) + ", out " + channelSetName(request.mainOut);
    if (request.sidechain)
        s << ", side-chain " << channelSetName(*request.sidechain);
    return s;
}
} // namespace vantor::host
