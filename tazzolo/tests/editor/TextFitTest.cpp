// No text cut or covered: every page of the window, in every theme, at its default and its
// smallest size, with its longest fixed texts (every quote, every key of the wheel, both
// banners, a tuner reading), measured with the font each text is drawn in. Pictures of every
// page in a light and the dark theme at both sizes go to the test artefacts.
#include <gtest/gtest.h>

#include "TextAudit.h"
#include "editor/Theory.h"

using taztest::OpenEditor;

namespace
{
struct Size
{
    const char* name;
    int w, h;
};
constexpr Size kFullSizes[] { { "default", taz::kFullW, taz::kFullH }, { "smallest", taz::kFullMinW, taz::kFullMinH } };

const char* const kPages[] { "focus", "board", "theory", "notes", "todo", "inspo" };

// What a page shows at its fullest: the banner on the timer page, a reading and a selected
// key on the theory page.
void showEverything(TazzoloEditor& e, int tab)
{
    e.setTab(tab);
    e.flashKind = taz::kFocusEnded;
    e.flashTime = tab == taz::kTabFocus ? 5.0f : 0.0f;
    e.selectedKey = 7; // Db: the longest pop loop
    e.tunerValid = true;
    e.tunerNote = 61; // C#4
    e.tunerCents = -49.0f;
}

void expectNone(const juce::StringArray& problems, const juce::String& where)
{
    EXPECT_TRUE(problems.isEmpty()) << where << ":\n" << problems.joinIntoString("\n");
}
} // namespace

TEST(TazzoloText, EveryPageFitsAndReadsInEveryThemeAtItsDefaultAndSmallestSize)
{
    for (int theme = 0; theme < (int) taz::kThemes.size(); ++theme)
    {
        const juce::String themeName = juce::String(taz::kThemes[(size_t) theme].name).toLowerCase();
        const bool keep = theme == 0 || theme == 5;
        OpenEditor w([theme](TazzoloProcessor& p) { taztest::furnish(p, theme); });
        auto& e = w.e();

        for (const int width : { taz::kCompactW, taz::kCompactMinW })
        {
            e.setSize(width, e.getHeight());
            expectNone(taztest::textProblems(e), themeName + " compact " + juce::String(width));
            if (keep)
                vantor::test::savePng(w.shot(), "tazzolo-compact-" + themeName + "-" + juce::String(width));
        }

        w.expand();
        for (const auto& size : kFullSizes)
        {
            e.setSize(size.w, size.h);
            for (int tab = 0; tab < 6; ++tab)
            {
                showEverything(e, tab);
                expectNone(taztest::textProblems(e), themeName + " " + size.name + " " + kPages[tab]);
                if (keep)
                    vantor::test::savePng(w.shot(), juce::String("tazzolo-") + kPages[tab] + "-" + themeName + "-" + size.name);
            }
        }
    }
}

TEST(TazzoloText, EveryQuoteKeyBannerAndUndoOfferFitsTheSmallestWindow)
{
    OpenEditor w([](TazzoloProcessor& p) { taztest::furnish(p, 0); });
    w.expand();
    auto& e = w.e();
    e.setSize(taz::kFullMinW, taz::kFullMinH);

    showEverything(e, taz::kTabFocus);
    for (int q = 0; q < (int) taz::quotes.size(); ++q)
    {
        e.quoteIndex = q;
        expectNone(taztest::textProblems(e), "quote " + juce::String(q));
    }
    e.flashKind = taz::kBreakEnded;
    expectNone(taztest::textProblems(e), "back-to-it banner");

    showEverything(e, taz::kTabTheory);
    for (int key = -1; key < 12; ++key)
    {
        e.selectedKey = key;
        expectNone(taztest::textProblems(e), "key " + juce::String(key));
    }

    // Seven lists: names and card buttons keep their room (the board scrolls sideways).
    for (int i = 0; i < 4; ++i)
        e.addListBtn.onClick();
    showEverything(e, taz::kTabBoard);
    expectNone(taztest::textProblems(e), "seven lists");

    // The undo offer, in the full window and in the narrowest strip.
    e.offerUndo("List deleted (12 cards).", [] {});
    expectNone(taztest::textProblems(e), "undo offer");
    e.setMinimized(true);
    e.setSize(taz::kCompactMinW, e.getHeight());
    expectNone(taztest::textProblems(e), "undo offer, compact");
    vantor::test::savePng(w.shot(), "tazzolo-compact-undo-kraft");
}

TEST(TazzoloText, TheTrimBoxReadsWhileItIsTypedIn)
{
    for (const int theme : { 0, 5 })
    {
        OpenEditor w([theme](TazzoloProcessor& p) { taztest::furnish(p, theme); });
        auto& e = w.e();
        auto* box = [&e]() -> juce::Label* {
            for (auto* c : e.trimSlider.getChildren())
                if (auto* l = dynamic_cast<juce::Label*>(c))
                    return l;
            return nullptr;
        }();
        ASSERT_NE(box, nullptr);
        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        const auto img = w.shot();
        const auto under = img.getPixelAt(box->getRight() - 2 + e.trimSlider.getX(), e.trimSlider.getY() + 2);
        const auto text = editor->findColour(juce::TextEditor::textColourId);
        const auto back = editor->findColour(juce::TextEditor::backgroundColourId);
        const auto ground = back.isOpaque() ? back : under.overlaidWith(back);
        EXPECT_GE(taz::contrastRatio(ground.overlaidWith(text), ground), 4.5f)
            << taz::kThemes[(size_t) theme].name << " text " << text.toDisplayString(true) << " on "
            << ground.toDisplayString(true);
        box->hideEditor(true);
    }
}
