// The presets in the File menu: the factory ones, the player's own, and the dialogs that
// save, rename and delete the player's presets, drawn as the period's little dialog boxes.
#include "HalcyraEditor.h"

#include "plugin/HalcyraProcessor.h"
#include "vantor/PresetMatch.h"
#include "vantor/PresetPrompt.h"

namespace
{
// Menu item IDs; the factory presets keep theirs (200 + index).
constexpr int kFactory = 200, kUser = 1000, kSave = 3000, kRename = 4000, kDelete = 6000;

// Dresses the base class's prompt in the scheme's colours and paints it; the buttons, the text
// box, the wording and the problem line all come from vantor::PresetPrompt.
class Win95Prompt : public vantor::PresetPrompt
{
public:
    Win95Prompt(const halcyra::Scheme& s, const juce::String& title, const juce::String& message,
                const juce::String& okText, const juce::String& initial, bool withText, Action onOk)
        : PresetPrompt(title, message, okText, initial, withText, std::move(onOk)), scheme(s)
    {
        // The scheme goes in first, because the colours copied into the text box below are read
        // from laf. setColour stores values, so a later change of laf would not reach the text
        // box.
        laf.setScheme(scheme);
        for (juce::Component* c : { (juce::Component*) &ok, (juce::Component*) &cancel, (juce::Component*) &text })
            c->setLookAndFeel(&laf);
        text.setColour(juce::TextEditor::backgroundColourId, laf.field);
        text.setColour(juce::TextEditor::textColourId, laf.text);
        text.setColour(juce::TextEditor::outlineColourId, laf.darkEdge);
        text.setColour(juce::TextEditor::focusedOutlineColourId, laf.darkEdge);
        text.setFont(win95Font(12.0f, false));
    }

    ~Win95Prompt() override
    {
        // laf belongs to this class and is destroyed before the base class's controls. JUCE
        // requires that no component still uses a look-and-feel when it goes away, so the three
        // let go of it here.
        for (juce::Component* c : { (juce::Component*) &ok, (juce::Component*) &cancel, (juce::Component*) &text })
            c->setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override
    {
        const auto r = panel().toFloat();
        g.setColour(laf.face);
        g.fillRect(r);
        // Two nested one-pixel bevels make the raised edge: the outer one runs from light to extra
        // dark, the inner one from the face colour to dark.
        bevelEdges(g, r, laf.lightEdge, laf.darkEdge.darker(0.4f));
        bevelEdges(g, r.reduced(1.0f), laf.face, laf.darkEdge);
        const juce::Rectangle<float> title(r.getX() + 3.0f, r.getY() + 3.0f, r.getWidth() - 6.0f, 18.0f);
        // Both ends of the gradient share the same y, so it runs purely left to right, with the
        // scheme's second title colour at the middle.
        juce::ColourGradient bar(juce::Colour(scheme.titleA), title.getX(), 0.0f, juce::Colour(scheme.titleC),
                                 title.getRight(), 0.0f, false);
        bar.addColour(0.5, juce::Colour(scheme.titleB));
        g.setGradientFill(bar);
        g.fillRect(title);
        g.setColour(juce::Colours::white);
        g.setFont(win95Font(12.0f, true));
        g.drawText(titleText, title.toNearestInt().withTrimmedLeft(6), juce::Justification::centredLeft, false);
        g.setColour(laf.text);
        g.setFont(win95Font(12.0f, false));
        g.drawFittedText(messageText, messageArea().translated(0, 4), juce::Justification::topLeft, 3);
        g.setColour(juce::Colour(0xffc00000));
        g.drawFittedText(problem, problemArea(), juce::Justification::centredLeft, 1);
    }

private:
    halcyra::Scheme scheme;
    PreferencesLAF laf;
};
} // namespace

// Item IDs carry positions in userFiles, which is refreshed here, and presetChosen looks them up
// in that same list. The third file (k = 2) gives 1002 to apply, 4002 to rename and 6002 to
// delete. The ranges stay apart as long as the list holds no more than 2000 files.
juce::PopupMenu HalcyraEditor::buildPresetMenu()
{
    userFiles = processor.userPresets().list();
    std::vector<vantor::PresetValues> sounds;
    const auto& factory = HalcyraProcessor::factoryPresets();
    for (const auto& preset : factory)
        sounds.push_back(vantor::toValues(preset));
    // Unreadable files have no sound to compare, so positions in sounds run over the factory
    // presets and then the readable files only.
    for (const auto& f : userFiles)
        if (f.readable())
            sounds.push_back(f.preset);
    const int current = vantor::PresetMatch(processor, sounds).exact();

    juce::PopupMenu menu, rename, remove;
    for (size_t i = 0; i < factory.size(); ++i)
        menu.addItem(kFactory + (int) i, factory[i].name, true, current == (int) i);
    if (! userFiles.empty())
        menu.addSectionHeader("My presets");
    // Follows the position in sounds, which falls behind k after an unreadable file. With 10
    // factory presets and files A, broken, C, A is 10 and C is 11, although C has k = 2.
    int listed = (int) factory.size();
    for (size_t k = 0; k < userFiles.size(); ++k)
    {
        const auto& f = userFiles[k];
        if (! f.readable())
        {
            // Shown disabled with its reason, and left out of Rename and Delete. It still uses up
            // its k, so the files after it keep IDs that match userFiles.
            menu.addItem(kUser + (int) k, f.file.getFileName() + " (unreadable: " + f.problem + ")", false);
            continue;
        }
        menu.addItem(kUser + (int) k, f.name, true, listed++ == current);
        rename.addItem(kRename + (int) k, f.name);
        remove.addItem(kDelete + (int) k, f.name);
    }
    menu.addSeparator();
    menu.addItem(kSave, "Save preset...");
    menu.addSubMenu("Rename", rename, rename.getNumItems() > 0);
    menu.addSubMenu("Delete", remove, remove.getNumItems() > 0);
    return menu;
}

// Returns true once the ID is recognised, which for the prompts is before the player has confirmed
// anything. An ID outside the menu's ranges, such as the 0 JUCE gives for a dismissed menu,
// returns false.
bool HalcyraEditor::presetChosen(int id)
{
    const auto& factory = HalcyraProcessor::factoryPresets();
    const auto user = [this](int k) -> const vantor::UserPresetFile* {
        // An ID from another range gives a k that is negative or past the end, and so nullptr;
        // that is what lets the chain below try the ranges in turn.
        return k >= 0 && (size_t) k < userFiles.size() && userFiles[(size_t) k].readable() ? &userFiles[(size_t) k] : nullptr;
    };
    // The prompts' actions run later, when the editor may be gone; this pointer then reads as
    // null.
    juce::Component::SafePointer<HalcyraEditor> self(this);
    // Turns a result into the action's answer: empty for success, otherwise the error message. The
    // bot speaks only on success.
    const auto said = [self](juce::Result r, const juce::String& line) {
        if (r.wasOk() && self != nullptr)
            self->bot.say(line);
        return r.wasOk() ? juce::String() : r.getErrorMessage();
    };

    if (id >= kFactory && id < kFactory + (int) factory.size())
        processor.applyPreset(id - kFactory);
    else if (auto* f = user(id - kUser))
        processor.applyUserPreset(f->name);
    else if (id == kSave)
        openPrompt("Save preset", "Name this sound:", "Save", {}, true, [self, said](const juce::String& name) {
            return self == nullptr ? juce::String()
                                   : said(self->processor.saveUserPreset(name), "saved it 4 u <3 " + name.trim());
        });
    else if (auto* renamed = user(id - kRename))
        openPrompt("Rename preset", "New name for \"" + renamed->name + "\":", "Rename", renamed->name, true,
                   [self, said, from = renamed->name](const juce::String& name) {
                       // The old name was copied into the closure because renamed points into
                       // userFiles, which the next buildPresetMenu replaces.
                       return self == nullptr ? juce::String()
                                              : said(self->processor.renameUserPreset(from, name), "renamed ~ " + name.trim());
                   });
    else if (auto* removed = user(id - kDelete))
        openPrompt("Delete preset", "Delete \"" + removed->name + "\"? This cannot be undone.", "Delete", {}, false,
                   [self, said, name = removed->name](const juce::String&) {
                       return self == nullptr ? juce::String()
                                              : said(self->processor.deleteUserPreset(name), "gone 4ever... " + name);
                   });
    else
        return false;
    return true;
}

void HalcyraEditor::openPrompt(const juce::String& title, const juce::String& message, const juce::String& okText,
                               const juce::String& initial, bool withText, vantor::PresetPrompt::Action action)
{
    // Assigning here destroys a prompt that is still open, so the editor holds one at a time.
    prompt = std::make_unique<Win95Prompt>(halcyra::schemeAt(scheme), title, message, okText, initial, withText,
                                           std::move(action));
    juce::Component::SafePointer<HalcyraEditor> self(this);
    auto* shown = prompt.get();
    prompt->onClose = [self, shown] {
        if (self != nullptr && self->prompt.get() == shown)
        {
            self->prompt.reset();
            self->input.grabKeyboardFocus();
        }
    };
    addAndMakeVisible(*prompt);
    prompt->setBounds(getLocalBounds());
    // Focus comes last, since JUCE gives the keyboard only to a component that is already showing.
    prompt->focus();
}
