// The preset menu, the preset name in the top bar, and the dialogs that save, rename and
// delete the player's own presets.
#include "TorvakEditor.h"

#include "TorvakPalette.h"
#include "plugin/TorvakProcessor.h"
#include "vantor/PresetMatch.h"
#include "vantor/PresetPrompt.h"

using namespace juce;

namespace
{
// Item IDs of the preset menu: factory presets from 1, the player's from kUser.
constexpr int kUser = 1000, kSave = 3000, kRename = 4000, kDelete = 6000;

// The dialog in the board's colours: a dark plate with a neon outline over the dimmed board.
class NeonPrompt : public vantor::PresetPrompt
{
public:
    using PresetPrompt::PresetPrompt;

    void style()
    {
        for (auto* b : { &ok, &cancel })
        {
            b->setColour(TextButton::buttonColourId, Colour(0xff0c0908));
            b->setColour(TextButton::textColourOffId, torvak::kBone);
            b->setColour(ComboBox::outlineColourId, torvak::kNeon.withAlpha(0.6f));
        }
        text.setColour(TextEditor::backgroundColourId, Colour(0xff0c0908));
        text.setColour(TextEditor::textColourId, torvak::kBone);
        text.setColour(TextEditor::outlineColourId, torvak::kNeon.withAlpha(0.6f));
        text.setColour(TextEditor::focusedOutlineColourId, torvak::kNeon);
        text.setColour(TextEditor::highlightColourId, torvak::kNeon.withAlpha(0.4f));
        text.setColour(CaretComponent::caretColourId, torvak::kNeonHot);
    }

    void paint(Graphics& g) override
    {
        g.fillAll(Colours::black.withAlpha(0.6f));
        const auto p = panel().toFloat();
        g.setColour(torvak::kPlate);
        g.fillRoundedRectangle(p, 6.0f);
        g.setColour(torvak::kNeon.withAlpha(0.35f));
        g.drawRoundedRectangle(p.expanded(1.5f), 7.0f, 3.0f);
        g.setColour(torvak::kNeon);
        g.drawRoundedRectangle(p, 6.0f, 1.2f);
        g.setFont(Font(15.0f, Font::bold));
        g.drawText(titleText.toUpperCase(), panel().reduced(12, 6).removeFromTop(20), Justification::centredLeft);
        g.setColour(torvak::kBone);
        g.setFont(Font(13.0f));
        g.drawFittedText(messageText, messageArea(), Justification::topLeft, 3);
        g.setColour(torvak::kNeonHot);
        g.drawFittedText(problem, problemArea(), Justification::centredLeft, 1);
    }
};
} // namespace

void TorvakEditor::rescanPresets()
{
    const auto& factory = TorvakProcessor::factoryPresets();
    const String previous = presetBase >= 0 ? presetList[(size_t) presetBase].name : String();
    userFiles = processorRef.userPresets().list();
    presetList.clear();
    for (const auto& preset : factory)
        presetList.push_back(vantor::toValues(preset));
    for (const auto& f : userFiles)
        if (f.readable())
            presetList.push_back(f.preset);
    presetMatch = std::make_unique<vantor::PresetMatch>(processorRef, presetList);
    // The base stays the preset of that name (it may have moved in the list, or gone).
    presetBase = -1;
    for (size_t i = 0; i < presetList.size() && previous.isNotEmpty(); ++i)
        if (presetList[i].name == previous)
            presetBase = (int) i;
}

PopupMenu TorvakEditor::presetMenu() const
{
    PopupMenu menu, rename, remove;
    const auto& factory = TorvakProcessor::factoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        menu.addItem((int) i + 1, factory[i].name, true, (int) i == presetBase);
    if (! userFiles.empty())
        menu.addSectionHeader("MY PRESETS");
    int listed = (int) factory.size();
    for (size_t k = 0; k < userFiles.size(); ++k)
    {
        const auto& f = userFiles[k];
        if (! f.readable())
        {
            menu.addItem(kUser + (int) k, f.file.getFileName() + " (unreadable: " + f.problem + ")", false);
            continue;
        }
        menu.addItem(kUser + (int) k, f.name, true, listed++ == presetBase);
        rename.addItem(kRename + (int) k, f.name);
        remove.addItem(kDelete + (int) k, f.name);
    }
    menu.addSeparator();
    menu.addItem(kSave, "Save preset...");
    menu.addSubMenu("Rename", rename, rename.getNumItems() > 0);
    menu.addSubMenu("Delete", remove, remove.getNumItems() > 0);
    return menu;
}

void TorvakEditor::showPresetMenu()
{
    rescanPresets();
    refreshPresetName();
    auto menu = presetMenu();

    // The menu's answer arrives later; by then the window may have gone.
    SafePointer<TorvakEditor> self(this);
    const auto options = PopupMenu::Options().withTargetComponent(&presetsButton).withDeletionCheck(*this);
    menu.showMenuAsync(options, [self](int result) {
        if (result > 0 && self != nullptr)
            self->presetMenuChosen(result);
    });
}

void TorvakEditor::presetMenuChosen(int result)
{
    const auto& factory = TorvakProcessor::factoryPresets();
    const auto user = [this](int k) -> const vantor::UserPresetFile* {
        return k >= 0 && (size_t) k < userFiles.size() && userFiles[(size_t) k].readable() ? &userFiles[(size_t) k] : nullptr;
    };
    SafePointer<TorvakEditor> self(this);
    // Every change to the folder is followed by a new reading of it and of the name shown.
    const auto thenRescan = [self](Result r) {
        if (self != nullptr && r.wasOk())
        {
            self->rescanPresets();
            self->refreshStatus();
        }
        return r.wasOk() ? String() : r.getErrorMessage();
    };

    if (result >= 1 && result <= (int) factory.size())
        processorRef.applyPreset(result - 1);
    else if (auto* f = user(result - kUser))
        processorRef.applyUserPreset(f->name);
    else if (result == kSave)
        openPrompt(std::make_unique<NeonPrompt>(
            "Save preset", "Keep this sound under a name of your own.", "SAVE",
            presetBase >= (int) factory.size() ? presetList[(size_t) presetBase].name : String(), true,
            [self, thenRescan](const String& name) {
                if (self == nullptr)
                    return String();
                const auto saved = self->processorRef.saveUserPreset(name);
                if (saved.wasOk())
                    self->presetBase = -1; // named anew by the next refresh
                return thenRescan(saved);
            }));
    else if (auto* renamed = user(result - kRename))
        openPrompt(std::make_unique<NeonPrompt>("Rename preset", "New name for \"" + renamed->name + "\":", "RENAME",
                                                renamed->name, true,
                                                [self, thenRescan, from = renamed->name](const String& name) {
                                                    return self == nullptr ? String()
                                                                           : thenRescan(self->processorRef.renameUserPreset(from, name));
                                                }));
    else if (auto* removed = user(result - kDelete))
        openPrompt(std::make_unique<NeonPrompt>("Delete preset", "Delete \"" + removed->name + "\" for good?", "DELETE",
                                                String(), false, [self, thenRescan, name = removed->name](const String&) {
                                                    return self == nullptr ? String()
                                                                           : thenRescan(self->processorRef.deleteUserPreset(name));
                                                }));
    refreshStatus();
}

void TorvakEditor::openPrompt(std::unique_ptr<vantor::PresetPrompt> newPrompt)
{
    prompt = std::move(newPrompt);
    if (auto* neon = dynamic_cast<NeonPrompt*>(prompt.get()))
        neon->style();
    SafePointer<TorvakEditor> self(this);
    auto* shown = prompt.get();
    prompt->onClose = [self, shown] {
        if (self != nullptr && self->prompt.get() == shown)
            self->prompt.reset();
    };
    addAndMakeVisible(*prompt);
    prompt->setBounds(getLocalBounds());
    prompt->focus();
}

// The preset the values are exactly; after a control moves, the one they were, marked
// changed. Values no preset held while the window was open (a tweaked preset reloaded with
// its session) take the nearest preset when at most three parameters differ; otherwise the
// sound is the defaults or a custom one.
void TorvakEditor::refreshPresetName()
{
    const int exact = presetMatch->exact();
    if (exact >= 0)
        presetBase = exact;
    else if (presetBase < 0)
        if (const auto [nearest, differing] = presetMatch->nearest(); differing <= 3)
            presetBase = nearest;

    if (presetBase >= 0)
        presetName.setText(presetList[(size_t) presetBase].name + (exact < 0 ? " *" : ""));
    else
        presetName.setText(presetMatch->atDefaults() ? "Default" : "Custom");
}
