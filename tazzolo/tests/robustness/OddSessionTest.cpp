// The window on sessions of odd values: numbers out of range, not numbers at all, huge
// texts and lists. Loading keeps such values for their readers (the processor's tests);
// here the window, its clock and every page cope with them. Under the sanitizer build a
// conversion of such a value that the language leaves undefined fails the test.
#include "editor/EditorHarness.h"
#include "vantor_test/HostileBlobs.h"

#include <gtest/gtest.h>

namespace
{
std::string lists(int todos, int columns)
{
    std::string s = "<TODOS>";
    for (int i = 0; i < todos; ++i)
        s += "<item text=\"todo " + std::to_string(i) + "\" done=\"" + std::to_string(i % 3) + "\"/>";
    s += "</TODOS><LINKS><link label=\"\" url=\"javascript:alert(1)\"/><link label=\"x\" url=\"\"/></LINKS><KANBAN>";
    for (int c = 0; c < columns; ++c)
        s += "<col name=\"col " + std::to_string(c) + "\"><card text=\"\"/><card/></col>";
    return s + "</KANBAN>";
}
} // namespace

TEST(TazzoloOddSessions, TheWindowItsClockAndEveryPageCopeWithOddValues)
{
    const std::string sessions[] = {
        R"(<TAZZOLO worked="0.5" left="0" worklen="1" breaklen="1" trim="-99.99" notesSize="0" theme="5.9" mode="1.5" running="yes" follow="2" min="0"/>)",
        R"(<TAZZOLO worked="1e300" left="1e99" worklen="99999999999" breaklen="-1e300" trim="1e300" notesSize="1e9" theme="99999999999" mode="7" pomos="2147483647" coffee="-3" running="1" min="0"/>)",
        R"(<TAZZOLO worked="-5" left="-2147483648" worklen="0" breaklen="-60" trim="-inf" notesSize="-5" theme="-7" mode="-1" tea="2147483647" running="1" follow="1" min="0"/>)",
        "<TAZZOLO track=\"" + std::string(10000, 't') + "\" notes=\"" + std::string(4000, 'n') + "\" min=\"0\" mode=\"2\" running=\"1\" left=\"1\">"
            + lists(1000, 40) + "</TAZZOLO>",
        R"(<TAZZOLO min="1" worked="1e300" left="-1e300" running="1" mode="1" enTrim="1" enVU="1" trim="1e300"/>)",
    };
    for (const auto& xml : sessions)
    {
        SCOPED_TRACE(xml.substr(0, 80));
        const auto blob = vantor::test::wrapXmlText(xml);
        taztest::OpenEditor w([&](TazzoloProcessor& p) { p.setStateInformation(blob.getData(), (int) blob.getSize()); });
        auto& e = w.e();
        for (int tab = 0; tab < 6; ++tab)
        {
            e.setTab(tab);
            e.timerCallback();
            w.processor->tick(w.processor->lastTickMs + 1000.0);
            w.deliverChanges();
            EXPECT_TRUE(e.createComponentSnapshot(e.getLocalBounds()).isValid());
        }
        e.setMinimized(! e.minimized);
        e.timerCallback();
        EXPECT_TRUE(e.createComponentSnapshot(e.getLocalBounds()).isValid());
    }
}
