// The Preferences dialog: every parameter of the layout has a control there that moves it
// and follows it, and the value boxes read in each parameter's unit.
#include "EditorHarness.h"

#include <gtest/gtest.h>

using halcyratest::OpenEditor;
using A = HalcyraEditorAccess;

namespace
{
// Moves the control to the other end of its travel (or the other state); returns the plain
// value the parameter should then have.
float moveToOtherEnd(juce::Component& control, const juce::RangedAudioParameter& param)
{
    const auto range = param.getNormalisableRange();
    const float current = param.convertFrom0to1(param.getValue());
    const float target = std::abs(current - range.end) > std::abs(current - range.start) ? range.end : range.start;
    if (auto* slider = dynamic_cast<juce::Slider*>(&control))
        slider->setValue(target, juce::sendNotificationSync);
    else if (auto* box = dynamic_cast<juce::ToggleButton*>(&control))
        box->setToggleState(! box->getToggleState(), juce::sendNotificationSync);
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(&control))
        combo->setSelectedItemIndex(target > range.start ? combo->getNumItems() - 1 : 0, juce::sendNotificationSync);
    return target;
}

// What the control shows, in the parameter's plain units.
float shown(juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*>(&control))
        return (float) slider->getValue();
    if (auto* box = dynamic_cast<juce::ToggleButton*>(&control))
        return box->getToggleState() ? 1.0f : 0.0f;
    if (auto* combo = dynamic_cast<juce::ComboBox*>(&control))
        return (float) combo->getSelectedItemIndex();
    return -1.0f;
}
} // namespace

TEST(HalcyraPreferences, EveryParameterHasAControlThatMovesItAndFollowsIt)
{
    OpenEditor w;
    auto& prefs = A::prefs(w.e());
    auto& button = A::prefsButton(w.e());
    EXPECT_FALSE(prefs.isVisible());
    button.mouseUp(halcyratest::mouseAt(button, { 10.0f, 10.0f }));
    ASSERT_TRUE(prefs.isShowing()) << "the toolbar button opens it";

    // Every parameter the processor has, so one added later without a control fails here.
    for (auto* p : w.processor->getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(p);
        ASSERT_NE(param, nullptr);
        const auto id = param->getParameterID();
        SCOPED_TRACE(id.toStdString());
        auto* control = prefs.controlFor(id);
        ASSERT_NE(control, nullptr) << "no control";
        prefs.tabs().setCurrentTabIndex(prefs.tabOf(id));
        EXPECT_TRUE(control->isShowing()) << "on its tab";
        EXPECT_EQ(control->getTitle(), param->getName(64));

        const float target = moveToOtherEnd(*control, *param);
        EXPECT_NEAR(param->convertFrom0to1(param->getValue()), target, 1e-3) << "the control moves it";

        // The host moves it back; the control follows.
        param->setValueNotifyingHost(param->getDefaultValue());
        halcyratest::pumpMessages(2);
        EXPECT_NEAR(shown(*control), param->convertFrom0to1(param->getDefaultValue()), 1e-3) << "and follows it";
    }

    // OK closes it; the Edit menu opens it again on the same tab.
    const int tab = prefs.tabs().getCurrentTabIndex();
    prefs.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(prefs.isVisible());
    A::editMenu(w.e(), 5);
    EXPECT_TRUE(prefs.isShowing());
    EXPECT_EQ(prefs.tabs().getCurrentTabIndex(), tab);
}

TEST(HalcyraPreferences, ValueBoxesReadInTheParametersUnits)
{
    struct Case
    {
        double value;
        const char* unit;
        const char* text;
    };
    const Case cases[] = {
        { 37.5, "%", "37.5%" }, { 45.0, "%", "45%" },          { 1.5, "dB", "+1.5 dB" }, { -24.0, "dB", "-24 dB" },
        { 0.0, "dB", "0 dB" },  { 22050.0, "Hz", "22050 Hz" }, { 12.0, "bits", "12 bits" }, { 2.0, "", "2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(halcyra::valueText(c.value, c.unit), c.text) << c.value << " " << c.unit;

    // The value box of a control reads back what it shows.
    OpenEditor w;
    auto* volume = dynamic_cast<juce::Slider*>(A::prefs(w.e()).controlFor("out"));
    ASSERT_NE(volume, nullptr);
    volume->setValue(-6.5, juce::sendNotificationSync);
    EXPECT_EQ(volume->getTextFromValue(volume->getValue()), "-6.5 dB");
    EXPECT_NEAR(volume->getValueFromText("+3.2 dB"), 3.2, 1e-9);
}
