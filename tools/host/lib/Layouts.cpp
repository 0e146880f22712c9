/*
 * Turns a request for main and side-chain channel sets into a full bus layout and asks the plug-in
 * whether it takes it. buildLayout edits a copy of the current layout; acceptedLayout tries that
 * copy, then a variant with discrete channels, and layoutSupported reduces the answer to yes or
 * no. The accepted layout is returned, not applied to the plug-in.
 */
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
    // Unset and disabled differ here: unset keeps the second input bus as it is now, disabled
    // switches it off.
    if (request.sidechain && ! put(layout.inputBuses, 1, *request.sidechain))
        return std::nullopt;
    return layout;
}

std::optional<juce::AudioProcessor::BusesLayout> acceptedLayout(juce::AudioPluginInstance& plugin,
                                                                const LayoutRequest& request)
{
    auto layout = buildLayout(plugin, request);
    if (! layout)
        return std::nullopt;
    if (plugin.checkBusesLayoutSupported(*layout))
        return layout;

    bool changed = false;
    for (const bool input : { true, false })
        for (int i = 0; i < plugin.getBusCount(input); ++i)
        {
            // A reference into the layout, so the new set assigned below lands in it directly.
            auto& set = layout->getChannelSet(input, i);
            if (plugin.getBus(input, i)->getDefaultLayout().isDiscreteLayout() && ! set.isDisabled()
                && ! set.isDiscreteLayout())
            {
                // The channel count stays: stereo becomes two discrete channels.
                set = juce::AudioChannelSet::discreteChannels(set.size());
                changed = true;
            }
        }
    // Without a change this would ask again about the layout just refused.
    if (changed && plugin.checkBusesLayoutSupported(*layout))
        return layout;
    return std::nullopt;
}

bool layoutSupported(juce::AudioPluginInstance& plugin, const LayoutRequest& request)
{
    return acceptedLayout(plugin, request).has_value();
}

bool deactivationIsHostChoice(const juce::AudioPluginInstance& plugin, const LayoutRequest& request)
{
    if (plugin.getPluginDescription().pluginFormatName != juce::VST3PluginFormat::getFormatName())
        return false;
    // Disabling a bus that does not exist deactivates nothing, hence the counts: the side-chain is
    // input bus 1 and needs at least two input buses.
    return (request.mainIn.isDisabled() && plugin.getBusCount(true) > 0)
           || (request.mainOut.isDisabled() && plugin.getBusCount(false) > 0)
           || (request.sidechain && request.sidechain->isDisabled() && plugin.getBusCount(true) > 1);
}

juce::String describeLayout(const LayoutRequest& request)
{
    auto s = "in " + channelSetName(request.mainIn) + ", out " + channelSetName(request.mainOut);
    if (request.sidechain)
        s << ", side-chain " << channelSetName(*request.sidechain);
    return s;
}
} // namespace vantor::host
