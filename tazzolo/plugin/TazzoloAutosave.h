#pragma once
// Tazzolo's standalone keeps the whole session through a crash or a kill. Edits (lists,
// notes, timer buttons, themes, a loaded state...) are written soon; the session clock
// ("worked" and the countdown, moved once a second by the processor's tick inside a
// ClockTick) only every kClockMs.
//
// The shell's "Reset to default state" deletes the processor and forgets its saved
// session in one click. A processor that goes while the shell lives therefore leaves a copy
// of its session in the shell's settings (stashSession), and the next one takes it
// (takeStashedSession) for its window to offer back.
#include "plugin/TazzoloIds.h"
#include "vantor/StandaloneAutosave.h"

class TazzoloAutosave : public vantor::StandaloneAutosave
{
public:
    TazzoloAutosave(juce::ValueTree& stateToWatch, Writer writerToUse)
        : StandaloneAutosave(stateToWatch, std::move(writerToUse), { taz::pWorked, taz::pLeft })
    {
    }

    static constexpr const char* kStashKey = "tazzoloSessionBeforeReset";

    static void stashSession(const juce::ValueTree& session)
    {
        if (auto* settings = shellSettings())
            if (auto xml = session.createXml())
                settings->setValue(kStashKey, xml->toString(juce::XmlElement::TextFormat().singleLine()));
    }

    // The stashed session (once: it is removed from the settings), or an invalid tree.
    static juce::ValueTree takeStashedSession()
    {
        auto* settings = shellSettings();
        if (settings == nullptr || ! settings->containsKey(kStashKey))
            return {};
        const auto text = settings->getValue(kStashKey);
        settings->removeValue(kStashKey);
        if (auto xml = juce::parseXML(text))
            return juce::ValueTree::fromXml(*xml);
        return {};
    }

private:
    static juce::PropertySet* shellSettings()
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        return holder != nullptr ? holder->settings.get() : nullptr;
    }
};
