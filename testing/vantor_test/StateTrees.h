#pragma once
// Stored parameter trees built from a real one (a newer build's, a damaged one) or from
// another product's IDs, and the checks of what a processor's state check takes from them.
#include "HostileBlobs.h"
#include "ProcessorState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor::test
{
inline std::unique_ptr<juce::XmlElement> savedXml(juce::AudioProcessor& p)
{
    const auto blob = stateOf(p);
    return juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
}

inline std::string text(const juce::XmlElement& e)
{
    return e.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()).toStdString();
}

// `state` with more children, given as XML text, after its own.
inline std::string withChildren(const juce::XmlElement& state, const std::string& children)
{
    auto s = text(state);
    const auto close = s.rfind("</");
    return close == std::string::npos ? s : s.substr(0, close) + children + s.substr(close);
}

// `state` with the value of the entry `id` replaced.
inline std::string withValue(const juce::XmlElement& state, const char* id, const char* value)
{
    juce::XmlElement copy(state);
    if (auto* e = copy.getChildByAttribute("id", id))
        e->setAttribute("value", value);
    return text(copy);
}

inline std::string withRoot(const juce::XmlElement& state, const char* tag)
{
    juce::XmlElement copy(state);
    copy.setTagName(tag);
    return text(copy);
}

// A parameter tree as the framework writes one, of the given IDs, every value 1.
inline std::string parameterTree(const std::vector<const char*>& ids)
{
    std::string s = "<PARAMS>";
    for (const char* id : ids)
        s += std::string("<PARAM id=\"") + id + "\" value=\"1\"/>";
    return s + "</PARAMS>";
}

struct StateCase
{
    const char* what;
    std::string xml;
    bool loads; // the values of the source's own state; otherwise nothing changes
};

using MakeProcessor = std::function<std::unique_ptr<juce::AudioProcessor>()>;

// Every parameter's plain value, snapped as the parameter snaps it: a switch or a list
// keeps whatever raw value a host set until a different value arrives.
inline std::vector<float> settledValues(juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            v.push_back(ranged->convertFrom0to1(ranged->getValue()));
    return v;
}

// Each case loaded into a new processor whose parameters were moved first: a state that
// loads gives the values of `source` (the cases are built from its saved state), a
// refused one leaves the processor's state as it was.
inline void expectStateCases(juce::AudioProcessor& source, const MakeProcessor& make, const std::vector<StateCase>& cases)
{
    const auto sourceValues = settledValues(source);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = make();
        randomiseParameters(*p, 11);
        const auto before = stateOf(*p);
        loadState(*p, wrapXmlText(c.xml));
        if (c.loads)
            EXPECT_EQ(settledValues(*p), sourceValues);
        else
            EXPECT_EQ(stateOf(*p), before);
    }
}

// A newer build's state carries entries this build does not know. They must neither become
// parameters nor take a parameter's place, and they are saved again once each, so the newer
// build gets them back from a session that passed through this one.
inline void expectUnknownEntriesCarriedAlong(const MakeProcessor& make)
{
    auto source = make();
    randomiseParameters(*source, 21);
    const std::string unknown = R"(<PARAM id="newknob" value="3"/><EDITOR zoom="2"/>)";
    auto p = make();
    const auto count = p->getParameters().size();
    loadState(*p, wrapXmlText(withChildren(*savedXml(*source), unknown)));
    ASSERT_EQ(settledValues(*p), settledValues(*source));
    EXPECT_EQ(p->getParameters().size(), count);

    // A knob moved after loading reaches the saved state: its entry is still the parameter's.
    auto* moved = p->getParameters()[0];
    moved->setValueNotifyingHost(moved->getValue() > 0.5f ? 0.1f : 0.9f);
    const auto saved = savedXml(*p);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getNumChildElements(), count + 2);
    for (auto* param : p->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(param);
        ASSERT_NE(withId, nullptr);
        int entries = 0;
        for (auto* e : saved->getChildWithTagNameIterator("PARAM"))
            entries += e->getStringAttribute("id") == withId->paramID ? 1 : 0;
        EXPECT_EQ(entries, 1) << withId->paramID;
    }
    auto* knob = saved->getChildByAttribute("id", "newknob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getStringAttribute("value"), "3");
    EXPECT_NE(saved->getChildByName("EDITOR"), nullptr);

    // Loaded again, the state gives the same values and saves as it was: nothing grows.
    auto again = make();
    loadState(*again, stateOf(*p));
    EXPECT_EQ(settledValues(*again), settledValues(*p));
    EXPECT_EQ(text(*savedXml(*again)), text(*saved));
}
} // namespace vantor::test
