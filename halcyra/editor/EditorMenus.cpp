// The window's menus: File, Edit, Insert and People, and what each item does.
#include "HalcyraEditor.h"

#include "ChatBot.h"
#include "HalcyraPalette.h"
#include "plugin/HalcyraProcessor.h"

// The ids share one range with the preset submenu: fileMenuChosen() keeps 1 and 2 for itself and
// hands every other id to presetChosen(), so no preset may use those two.
juce::PopupMenu HalcyraEditor::buildFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "New chat");
    menu.addSubMenu("Load preset", buildPresetMenu());
    menu.addSeparator();
    menu.addItem(2, "About Vantor '03...");
    return menu;
}

// Ids 1 to 5 are the fixed actions; a colour scheme has 300 plus its index, which editMenuChosen()
// turns back by subtracting 300. The scheme in use is ticked.
juce::PopupMenu HalcyraEditor::buildEditMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Clear chat");
    menu.addItem(2, "Copy conversation");
    menu.addItem(3, "Reset all controls");
    menu.addItem(4, "Surprise me (randomize)");
    menu.addSeparator();
    menu.addItem(5, "Preferences...");
    juce::PopupMenu schemes;
    for (size_t i = 0; i < halcyra::kSchemes.size(); ++i)
        schemes.addItem(300 + (int) i, halcyra::kSchemes[i].name, true, scheme == (int) i);
    menu.addSubMenu("Colour scheme", schemes);
    return menu;
}

// Mood ids start at 1 because a dismissed menu returns 0; insertMenuChosen() takes the 1 off
// again, so id 3 applies face 2. It accepts ids 1 to 6 only, so a longer mood list needs that
// range widened too.
juce::PopupMenu HalcyraEditor::buildInsertMenu()
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < halcyra::kMoodNames.size(); ++i)
        menu.addItem(1 + (int) i, juce::String("mood  ") + halcyra::kMoodNames[i]);
    menu.addSeparator();
    menu.addItem(99, "play Snake");
    return menu;
}

juce::PopupMenu HalcyraEditor::buildPeopleMenu()
{
    juce::PopupMenu menu;
    // Disabled, so it serves as a heading and id 1 never reaches peopleMenuChosen().
    menu.addItem(1, juce::String(halcyra::kBotName) + "  -  Online", false);
    menu.addSeparator();
    menu.addItem(2, "Poke");
    menu.addItem(3, "Get info");
    return menu;
}

void HalcyraEditor::fileMenuChosen(int id)
{
    if (id == 1)
        restartConversation("new chat ~ drop a sound on me k? <3");
    else if (id == 2)
        bot.say("sup im xXVantorxAudioXx, ur lil dreamcore memory machine. feed me sound n i make it a memory <3");
    else
        presetChosen(id);
}

void HalcyraEditor::editMenuChosen(int id)
{
    switch (id)
    {
        case 1:
            restartConversation("cleared ~ fresh memory, brb <3");
            break;
        case 2:
            // Copied before the bot speaks, so its remark is not part of the copied text.
            juce::SystemClipboard::copyTextToClipboard(conversationText());
            bot.say("copied our convo, keep it forever <3");
            break;
        case 3:
            processor.applyPreset(0);
            bot.say("reset everything, clean slate ~");
            break;
        case 4:
        {
            auto& random = juce::Random::getSystemRandom();
            // nextFloat() stays below 1, so haze and float land between 0 and just under 100
            // percent, static under 60.
            setParamPct("haze", 100.0f * random.nextFloat());
            setParamPct("float", 100.0f * random.nextFloat());
            setParamPct("static", 60.0f * random.nextFloat());
            bot.say("rolled the dice, try this one ~");
            break;
        }
        case 5:
            openPreferences();
            break;
        default:
            if (id >= 300 && id < 300 + (int) halcyra::kSchemes.size())
                pickScheme(id - 300);
            break;
    }
}

void HalcyraEditor::insertMenuChosen(int id)
{
    if (id >= 1 && id <= 6)
        applyMood(id - 1);
    else if (id == 99)
        launchSnake();
}

void HalcyraEditor::peopleMenuChosen(int id)
{
    if (id == 2)
        bot.say("ow!! ok ok i'm here, whatchu wanna make ~");
    else if (id == 3)
        bot.say("been online since '03. i turn sounds into memories <3");
}

// Opens the menu beside its label and returns at once; the choice arrives later through the member
// function given as chosen. The menu draws with win95, a member of this window, which is one
// reason the destructor dismisses open menus.
void HalcyraEditor::showMenu(juce::PopupMenu menu, int labelIndex, void (HalcyraEditor::*chosen)(int))
{
    menu.setLookAndFeel(&win95);
    const auto target = localAreaToGlobal(menuRects[(size_t) labelIndex].getSmallestIntegerContainer());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target),
                       [safe = juce::Component::SafePointer<HalcyraEditor>(this), chosen](int result) {
                           // The window may have closed in the meantime, which empties the
                           // SafePointer; a result of 0 means nothing was chosen.
                           if (safe == nullptr || result == 0)
                               return;
                           (safe.getComponent()->*chosen)(result);
                       });
}

// The numbers index menuRects, so they follow the order of kMenuLabels.
void HalcyraEditor::openFileMenu() { showMenu(buildFileMenu(), 0, &HalcyraEditor::fileMenuChosen); }
void HalcyraEditor::openEditMenu() { showMenu(buildEditMenu(), 1, &HalcyraEditor::editMenuChosen); }
void HalcyraEditor::openInsertMenu() { showMenu(buildInsertMenu(), 2, &HalcyraEditor::insertMenuChosen); }
void HalcyraEditor::openPeopleMenu() { showMenu(buildPeopleMenu(), 3, &HalcyraEditor::peopleMenuChosen); }
