#include "editor/TazzoloEditor.h"

#include "BinaryData.h" // namespace TazzoloData
#include "vantor/ProgramIcon.h"

#include "editor/NotesFile.h"
#include "editor/TazzoloPalette.h"
#include "editor/Theory.h"
#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

namespace
{
constexpr int kTabRadioGroup = 7;
constexpr int kFullMinW = 440, kFullMinH = 580, kFullMaxW = 1100, kFullMaxH = 1300;
constexpr int kCompactMinW = 280, kCompactMaxW = 760;
constexpr int kTickHz = 12;
constexpr float kTick = 1.0f / (float) kTickHz;
constexpr float kBannerSeconds = 7.0f;
constexpr float kQuoteSeconds = 22.0f;
constexpr int kConfettiBurst = 90;
constexpr int kRowHeight = 38;

// The modules menu: item id, text and the switch it toggles (ids 7 and 11 are separators).
struct ModuleItem
{
    int id;
    const char* text;
    const juce::Identifier& property;
};
const std::array<ModuleItem, 11>& moduleItems()
{
    static const std::array<ModuleItem, 11> items { {
        { 1, "Kanban board", taz::pEnBoard },
        { 2, "Circle of fifths", taz::pEnTheory },
        { 3, "Session notes", taz::pEnNotes },
        { 4, "To-do list", taz::pEnTodo },
        { 5, "Inspo links", taz::pEnInspo },
        { 6, "Coffee / tea log", taz::pEnCoffee },
        { 8, "VU meter", taz::pEnVU },
        { 9, "Gain trim", taz::pEnTrim },
        { 10, "Tuner", taz::pEnTuner },
        { 12, "Phase chime", taz::pEnChime },
        { 13, "Follow transport", taz::pFollow },
    } };
    return items;
}

void colourButton(juce::TextButton& b, juce::Colour background)
{
    b.setColour(juce::TextButton::buttonColourId, background);
    b.setColour(juce::TextButton::buttonOnColourId, background);
    b.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    b.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
}

void styleField(juce::TextEditor& t)
{
    t.setColour(juce::TextEditor::backgroundColourId, taz::kCream);
    t.setColour(juce::TextEditor::textColourId, taz::kInk);
    t.setColour(juce::TextEditor::outlineColourId, taz::kLine);
    t.setColour(juce::TextEditor::focusedOutlineColourId, taz::kBrew);
    t.setColour(juce::TextEditor::highlightColourId, taz::kBrew.withAlpha(0.3f));
    t.setColour(juce::TextEditor::highlightedTextColourId, taz::kInk);
    t.setColour(juce::CaretComponent::caretColourId, taz::kInk);
    t.applyColourToAllText(taz::kInk, true);
}

std::vector<juce::ValueTree> columnsOf(const juce::ValueTree& kanban)
{
    std::vector<juce::ValueTree> cols;
    for (auto c : kanban)
        if (c.hasType(taz::tCol))
            cols.push_back(c);
    return cols;
}

int indexIn(const std::vector<juce::ValueTree>& cols, const juce::ValueTree& col)
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == col)
            return (int) i;
    return -1;
}
} // namespace

namespace taz
{
float timerLabelSize(float r) noexcept
{
    return juce::jlimit(9.0f, 11.0f, 0.15f * r);
}

float timerDigitSize(float r) noexcept
{
    return juce::jlimit(22.0f, 40.0f, 0.5f * r);
}

float vuAngle(float db) noexcept
{
    return (juce::jlimit(-20.0f, 3.0f, db) + 20.0f) * 1.6f / 23.0f - 0.8f;
}

juce::String workedText(double seconds)
{
    // A stored time past 99999 hours (or a negative one) shows at the end of the range.
    const auto total = (juce::int64) juce::jlimit(0.0, 99999.0 * 3600.0 + 3599.0, seconds);
    return juce::String::formatted("%d:%02d:%02d", (int) (total / 3600), (int) (total / 60 % 60), (int) (total % 60));
}
} // namespace taz

//==============================================================================
TazzoloEditor::TazzoloEditor(TazzoloProcessor& p)
    : AudioProcessorEditor(p), proc(p), tunerBuf((size_t) taz::kTunerWindow, 0.0f),
      looks(*taz::SharedLooks::getInstance())
{
    // The theme comes first so that every colour given below is already the session's.
    taz::applyTheme((int) proc.state[taz::pTheme]);
    buildControls();
    setLookAndFeel(&looks.tazzo);

    quoteIndex = (int) (juce::Time::getMillisecondCounter() / 811);
    notesDialog = [this](NotesDialog kind, std::function<void(const juce::File&)> done) {
        openNotesChooser(kind, std::move(done));
    };
    tellUser = [this](const juce::String& title, const juce::String& message) {
        // Drawn in the window's own look, over it.
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle(title)
                                         .withMessage(message)
                                         .withButton("OK")
                                         .withAssociatedComponent(this),
                                     nullptr);
    };

    proc.addChangeListener(this);
    shownState = proc.state;
    restyle(); // colours every control and builds the three lists

    setResizable(true, true);
    setResizeLimits(kFullMinW, kFullMinH, kFullMaxW, kFullMaxH);
    setSize(taz::kFullW, taz::kFullH);

    setTab(taz::kTabFocus);
    if ((bool) proc.state[taz::pMin])
        setMinimized(true);

    startTimerHz(kTickHz);
}

TazzoloEditor::~TazzoloEditor()
{
    stopTimer();
    // An open theme or modules menu is this window's; it must not stay on screen after it,
    // drawn by a look-and-feel that is going with it.
    juce::PopupMenu::dismissAllActiveMenus();
    proc.removeChangeListener(this);
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
        t->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void TazzoloEditor::buildControls()
{
    // Tabs.
    int index = 0;
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
    {
        t->setLookAndFeel(&looks.flatTab);
        t->setClickingTogglesState(true);
        t->setRadioGroupId(kTabRadioGroup);
        t->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        t->setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        const int tab = index++;
        t->onClick = [this, tab] { setTab(tab); };
        addAndMakeVisible(*t);
    }

    // Track name.
    trackLabel.setEditable(true, false, false);
    trackLabel.setFont(taz::tw(13.0f, false));
    trackLabel.setJustificationType(juce::Justification::centred);
    trackLabel.onTextChange = [this] { proc.state.setProperty(taz::pTrack, trackLabel.getText(), nullptr); };
    addAndMakeVisible(trackLabel);

    // Timer and tallies.
    startBtn.onClick = [this] { proc.startPause(); };
    resetBtn.onClick = [this] { proc.resetPomodoro(); };
    coffeeAddBtn.onClick = [this] { proc.addCoffee(1); };
    teaAddBtn.onClick = [this] { proc.addTea(1); };
    workDownBtn.onClick = [this] { proc.setWorkLen((int) proc.state[taz::pWorkLen] / 60 - 5); };
    workUpBtn.onClick = [this] { proc.setWorkLen((int) proc.state[taz::pWorkLen] / 60 + 5); };
    breakDownBtn.onClick = [this] { proc.setBreakLen((int) proc.state[taz::pBreakLen] / 60 - 1); };
    breakUpBtn.onClick = [this] { proc.setBreakLen((int) proc.state[taz::pBreakLen] / 60 + 1); };
    for (auto* b : { &startBtn, &resetBtn, &coffeeAddBtn, &teaAddBtn })
        addAndMakeVisible(*b);
    for (auto* b : { &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        addChildComponent(*b);

    // Gain trim.
    trimSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    trimSlider.setRange(-24.0, 24.0, 0.1);
    trimSlider.setDoubleClickReturnValue(true, 0.0);
    trimSlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 52, 20);
    trimSlider.setTextValueSuffix(" dB");
    trimSlider.onValueChange = [this] { proc.setTrim(trimSlider.getValue()); };
    addChildComponent(trimSlider);

    // Notes.
    notesEditor.setMultiLine(true, true);
    notesEditor.setReturnKeyStartsNewLine(true);
    notesEditor.onTextChange = [this] { proc.state.setProperty(taz::pNotes, notesEditor.getText(), nullptr); };
    addChildComponent(notesEditor);
    fontDownBtn.onClick = [this] { changeNotesSize(-1); };
    fontUpBtn.onClick = [this] { changeNotesSize(+1); };
    saveBtn.onClick = [this] { saveNotes(); };
    loadBtn.onClick = [this] { loadNotes(); };
    for (auto* b : { &fontDownBtn, &fontUpBtn, &saveBtn, &loadBtn })
        addChildComponent(*b);

    // Lists.
    for (auto* t : { &todoInput, &linkLabelInput, &linkUrlInput, &cardInput })
    {
        t->setFont(taz::tw(13.0f, false));
        t->setJustification(juce::Justification::centredLeft); // one line, centred in its field
    }
    todoView.setViewedComponent(&todoList, false);
    todoView.setScrollBarsShown(true, false);
    linkView.setViewedComponent(&linkList, false);
    linkView.setScrollBarsShown(true, false);
    board.setInterceptsMouseClicks(false, true);
    todoAddBtn.onClick = [this] { addTodo(); };
    linkAddBtn.onClick = [this] { addLink(); };
    addCardBtn.onClick = [this] { addCard(); };
    addListBtn.onClick = [this] { addList(); };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &todoView, &todoInput, &todoAddBtn, &linkView,
                                                                        &linkLabelInput, &linkUrlInput, &linkAddBtn,
                                                                        &board, &cardInput, &addCardBtn, &addListBtn })
        addChildComponent(c);

    // Header icons (their faces are painted in the painting unit).
    themeBtn.setTooltip("Theme");
    themeBtn.setTitle("Theme");
    themeBtn.onClick = [this] { showThemeMenu(); };
    minBtn.setTooltip("Minimize to timer");
    minBtn.setTitle("Minimize");
    minBtn.onClick = [this] { setMinimized(! minimized); };
    modulesBtn.setTooltip("Modules");
    modulesBtn.setTitle("Modules");
    modulesBtn.onClick = [this] { showSettingsMenu(); };
    installIcons();
    for (auto* b : { &minBtn, &themeBtn, &modulesBtn })
        addAndMakeVisible(*b);

    loadSessionIntoControls();
}

// The controls that show stored values rather than reading the tree when they paint.
void TazzoloEditor::loadSessionIntoControls()
{
    const auto track = proc.state[taz::pTrack].toString();
    trackLabel.setText(track.isEmpty() ? juce::String("name this track") : track, juce::dontSendNotification);
    notesEditor.setText(proc.state[taz::pNotes].toString(), false);
    applyNotesFont();
    trimSlider.setValue((double) proc.state[taz::pTrim], juce::dontSendNotification);
}

//==============================================================================
std::vector<std::pair<int, juce::TextButton*>> TazzoloEditor::visTabs()
{
    std::vector<std::pair<int, juce::TextButton*>> tabs { { taz::kTabFocus, &focusTab } };
    const std::pair<const juce::Identifier*, std::pair<int, juce::TextButton*>> optional[] {
        { &taz::pEnBoard, { taz::kTabBoard, &boardTab } },    { &taz::pEnTheory, { taz::kTabTheory, &theoryTab } },
        { &taz::pEnNotes, { taz::kTabNotes, &notesTab } },    { &taz::pEnTodo, { taz::kTabTodo, &todoTab } },
        { &taz::pEnInspo, { taz::kTabInspo, &inspoTab } },
    };
    for (const auto& o : optional)
        if ((bool) proc.state[*o.first])
            tabs.push_back(o.second);
    return tabs;
}

void TazzoloEditor::setTab(int tab)
{
    currentTab = tab;
    // The radio group shows the page being shown, also when the page changes without a click.
    int index = 0;
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
        t->setToggleState(index++ == tab, juce::dontSendNotification);

    for (juce::Component* c : { (juce::Component*) &notesEditor, (juce::Component*) &fontDownBtn,
                                (juce::Component*) &fontUpBtn, (juce::Component*) &saveBtn, (juce::Component*) &loadBtn })
        c->setVisible(tab == taz::kTabNotes);
    for (juce::Component* c : { (juce::Component*) &todoView, (juce::Component*) &todoInput, (juce::Component*) &todoAddBtn })
        c->setVisible(tab == taz::kTabTodo);
    for (juce::Component* c : { (juce::Component*) &linkView, (juce::Component*) &linkLabelInput,
                                (juce::Component*) &linkUrlInput, (juce::Component*) &linkAddBtn })
        c->setVisible(tab == taz::kTabInspo);
    for (juce::Component* c : { (juce::Component*) &board, (juce::Component*) &cardInput, (juce::Component*) &addCardBtn,
                                (juce::Component*) &addListBtn })
        c->setVisible(tab == taz::kTabBoard);
    for (auto* b : { &startBtn, &resetBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        b->setVisible(tab == taz::kTabFocus);
    const bool tallies = tab == taz::kTabFocus && (bool) proc.state[taz::pEnCoffee];
    coffeeAddBtn.setVisible(tallies);
    teaAddBtn.setVisible(tallies);
    trimSlider.setVisible(false);

    resized();
    repaint();
}

int TazzoloEditor::compactHeight() const
{
    const bool vu = proc.state[taz::pEnVU], trim = proc.state[taz::pEnTrim];
    return vu ? (trim ? 426 : 386) : (trim ? 308 : 268);
}

void TazzoloEditor::setMinimized(bool m)
{
    if (m == minimized)
        return;
    proc.state.setProperty(taz::pMin, m, nullptr);

    if (m)
    {
        minimized = true;
        savedW = getWidth();
        savedH = getHeight();
        const int h = compactHeight();
        setResizeLimits(kCompactMinW, h, kCompactMaxW, h);
        setSize(taz::kCompactW, h);
    }
    else
    {
        minimized = false;
        setResizeLimits(kFullMinW, kFullMinH, kFullMaxW, kFullMaxH);
        setSize(savedW, savedH);
    }

    for (juce::Component* c : { (juce::Component*) &focusTab, (juce::Component*) &boardTab,
                                (juce::Component*) &theoryTab, (juce::Component*) &notesTab, (juce::Component*) &todoTab,
                                (juce::Component*) &inspoTab, (juce::Component*) &themeBtn, (juce::Component*) &trackLabel })
        c->setVisible(! m);
    minBtn.repaint();

    if (! m)
    {
        setTab(currentTab);
        return;
    }

    startBtn.setVisible(true);
    resetBtn.setVisible(true);
    trimSlider.setVisible(true);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &coffeeAddBtn, &teaAddBtn, &todoInput, &linkLabelInput, &linkUrlInput, &cardInput, &todoAddBtn,
             &linkAddBtn, &addCardBtn, &addListBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn, &fontDownBtn,
             &fontUpBtn, &saveBtn, &loadBtn, &notesEditor, &todoView, &linkView, &board })
        c->setVisible(false);
    resized();
    repaint();
}

//==============================================================================
juce::PopupMenu TazzoloEditor::buildSettingsMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&looks.tazzo); // menus on paper, like the window
    menu.addSectionHeader("Modules");
    for (const auto& item : moduleItems())
    {
        if (item.id == 8 || item.id == 12)
            menu.addSeparator();
        menu.addItem(item.id, item.text, true, (bool) proc.state[item.property]);
    }
    return menu;
}

void TazzoloEditor::showSettingsMenu()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    buildSettingsMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&modulesBtn), [safe](int result) {
        if (safe != nullptr && result != 0)
            safe->settingsMenuChosen(result);
    });
}

void TazzoloEditor::settingsMenuChosen(int itemId)
{
    const auto* item = std::find_if(moduleItems().begin(), moduleItems().end(),
                                    [itemId](const ModuleItem& i) { return i.id == itemId; });
    if (item == moduleItems().end())
        return;
    proc.state.setProperty(item->property, ! (bool) proc.state[item->property], nullptr);

    if (minimized)
    {
        const int h = compactHeight();
        setResizeLimits(kCompactMinW, h, kCompactMaxW, h);
        setSize(getWidth(), h);
        resized();
    }
    else
    {
        const auto tabs = visTabs();
        const bool stillThere = std::any_of(tabs.begin(), tabs.end(), [this](const auto& t) { return t.first == currentTab; });
        setTab(stillThere ? currentTab : taz::kTabFocus);
    }
    repaint();
}

juce::PopupMenu TazzoloEditor::buildThemeMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&looks.tazzo);
    const int current = proc.state[taz::pTheme];
    for (int i = 0; i < (int) taz::kThemes.size(); ++i)
        menu.addItem(i + 1, taz::kThemes[(size_t) i].name, true, i == current);
    return menu;
}

void TazzoloEditor::showThemeMenu()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    buildThemeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&themeBtn), [safe](int result) {
        if (safe != nullptr && result != 0)
            safe->themeMenuChosen(result);
    });
}

void TazzoloEditor::themeMenuChosen(int itemId)
{
    if (itemId < 1 || itemId > (int) taz::kThemes.size())
        return;
    proc.state.setProperty(taz::pTheme, itemId - 1, nullptr);
    taz::applyTheme(itemId - 1);
    buildTexture();
    restyle();
}

void TazzoloEditor::restyle()
{
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
    {
        t->setColour(juce::TextButton::textColourOffId, taz::kInk.withAlpha(0.55f));
        t->setColour(juce::TextButton::textColourOnId, taz::kInk);
    }
    trackLabel.setColour(juce::Label::textColourId, taz::kInk);
    taz::styleEditableLabel(trackLabel);
    for (auto* b : { &themeBtn, &minBtn })
        b->setColour(juce::TextButton::textColourOffId, taz::kInk.withAlpha(0.6f));

    colourButton(resetBtn, taz::kSub);
    colourButton(coffeeAddBtn, taz::kBrew);
    colourButton(teaAddBtn, taz::kSage);
    colourButton(todoAddBtn, taz::kBrew);
    colourButton(linkAddBtn, taz::kBrew);
    colourButton(addCardBtn, taz::kBrew);
    colourButton(addListBtn, taz::kSub);
    for (auto* b : { &fontDownBtn, &fontUpBtn, &saveBtn, &loadBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        colourButton(*b, taz::kSub);

    for (auto* t : { &notesEditor, &todoInput, &linkLabelInput, &linkUrlInput, &cardInput })
        styleField(*t);
    todoInput.setTextToShowWhenEmpty("a task...", taz::kSub);
    linkLabelInput.setTextToShowWhenEmpty("label", taz::kSub);
    linkUrlInput.setTextToShowWhenEmpty("https://...", taz::kSub);
    cardInput.setTextToShowWhenEmpty("new card...", taz::kSub);

    trimSlider.setColour(juce::Slider::thumbColourId, taz::kBrew);
    trimSlider.setColour(juce::Slider::trackColourId, taz::kBrew);
    trimSlider.setColour(juce::Slider::backgroundColourId, taz::kInk.withAlpha(0.12f));
    trimSlider.setColour(juce::Slider::textBoxTextColourId, taz::kInk);
    trimSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    rebuildTodos();
    rebuildLinks();
    rebuildKanban();
    refreshStartButton();
    repaint();
}

void TazzoloEditor::refreshStartButton()
{
    const bool running = proc.state[taz::pRunning];
    startBtn.setButtonText(running ? "PAUSE" : "START");
    colourButton(startBtn, running ? taz::kBrew : taz::kSage);
}

void TazzoloEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (proc.state != shownState)
        followLoadedSession();
    refreshStartButton();
    repaint();
}

// A state load replaced the whole tree: every view and every row is refilled from the new
// one, so edits from here on land in it and nothing keeps writing to the old nodes.
void TazzoloEditor::followLoadedSession()
{
    shownState = proc.state;
    taz::applyTheme((int) proc.state[taz::pTheme]);
    buildTexture();
    loadSessionIntoControls();
    restyle();

    const bool wantMin = proc.state[taz::pMin];
    if (wantMin != minimized)
    {
        setMinimized(wantMin);
    }
    else if (minimized)
    {
        const int h = compactHeight();
        setResizeLimits(kCompactMinW, h, kCompactMaxW, h);
        setSize(getWidth(), h);
        resized();
    }
    else
    {
        const auto tabs = visTabs();
        const bool stillThere = std::any_of(tabs.begin(), tabs.end(), [this](const auto& t) { return t.first == currentTab; });
        setTab(stillThere ? currentTab : taz::kTabFocus);
    }
}

//==============================================================================
void TazzoloEditor::timerCallback()
{
    retired.clear();

    if (proc.phaseEvent != taz::kNoEvent)
    {
        flashKind = proc.phaseEvent;
        flashTime = kBannerSeconds;
        proc.phaseEvent = taz::kNoEvent;
        spawnConfetti();
    }
    if (flashTime > 0.0f)
        flashTime -= kTick;

    for (auto& f : flakes)
    {
        f.x += f.vx;
        f.vy += 0.32f;
        f.y += f.vy;
        f.rot += f.spin;
    }
    const float floor = (float) getHeight() + 30.0f;
    flakes.erase(std::remove_if(flakes.begin(), flakes.end(), [floor](const Flake& f) { return f.y > floor; }),
                 flakes.end());

    quoteTime += kTick;
    if (quoteTime > kQuoteSeconds)
    {
        ++quoteIndex;
        quoteTime = 0.0f;
    }

    meter.tick(proc.peakL.load(), proc.peakR.load(), proc.rmsL.load(), proc.rmsR.load());

    const bool tunerShown = ! minimized && currentTab == taz::kTabTheory && (bool) proc.state[taz::pEnTuner];
    if (taz::tunerTickDue(tunerTicks, tunerShown))
        detectPitch();

    repaint();
}

void TazzoloEditor::spawnConfetti()
{
    auto& rnd = juce::Random::getSystemRandom();
    const float w = (float) getWidth();
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    for (int i = 0; i < kConfettiBurst; ++i)
    {
        Flake f;
        f.x = rnd.nextFloat() * w;
        f.y = -10.0f - 60.0f * rnd.nextFloat();
        f.vx = (rnd.nextFloat() - 0.5f) * 4.0f;
        f.vy = 4.0f * rnd.nextFloat() + 2.0f;
        f.rot = twoPi * rnd.nextFloat();
        f.spin = (rnd.nextFloat() - 0.5f) * 0.5f;
        f.w = 5.0f * rnd.nextFloat() + 5.0f;
        f.h = 4.0f * rnd.nextFloat() + 3.0f;
        f.colour = taz::kColPalette[(size_t) rnd.nextInt(6)].getARGB();
        flakes.push_back(f);
    }
}

//==============================================================================
void TazzoloEditor::resized()
{
    if (texture.getWidth() != getWidth() || texture.getHeight() != getHeight())
        buildTexture();
    if (minimized)
        layoutCompact();
    else
        layoutFull();
}

void TazzoloEditor::layoutCompact()
{
    const int W = getWidth();
    minBtn.setBounds(W - 30, 6, 24, 22);
    modulesBtn.setBounds(W - 58, 6, 24, 22);
    startBtn.setBounds(W / 2 - 104, 214, 98, 28);
    resetBtn.setBounds(W / 2 + 6, 214, 98, 28);
    const bool trim = proc.state[taz::pEnTrim];
    trimSlider.setVisible(trim);
    if (trim)
        trimSlider.setBounds(62, 254, W - 82, 22);
}

void TazzoloEditor::layoutFull()
{
    const int W = getWidth(), H = getHeight();
    trackLabel.setBounds(W - 194, 12, 180, 22);
    modulesBtn.setBounds(W - 278, 12, 24, 22);
    themeBtn.setBounds(W - 250, 12, 24, 22);
    minBtn.setBounds(W - 222, 12, 24, 22);

    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
        t->setVisible(false);
    const auto tabs = visTabs();
    const int count = (int) tabs.size();
    const int slot = (W - 16) / count;
    for (int i = 0; i < count; ++i)
    {
        const int x = 8 + i * slot;
        tabs[(size_t) i].second->setBounds(x, 55, i == count - 1 ? W - 16 - i * slot : slot, 28);
        tabs[(size_t) i].second->setVisible(true);
    }

    workDownBtn.setBounds(W / 2 - 132, 358, 22, 22);
    workUpBtn.setBounds(W / 2 - 78, 358, 22, 22);
    breakDownBtn.setBounds(W / 2 + 68, 358, 22, 22);
    breakUpBtn.setBounds(W / 2 + 118, 358, 22, 22);
    startBtn.setBounds(W / 2 - 118, 392, 110, 30);
    resetBtn.setBounds(W / 2 + 8, 392, 110, 30);
    const int C = (W - 60) / 2;
    coffeeAddBtn.setBounds(C - 14, 453, 28, 28);
    teaAddBtn.setBounds(2 * C - 2, 453, 28, 28);

    layoutNotesPage(W, H);
    layoutListPages(W, H);
    layoutBoard(W);
}

void TazzoloEditor::layoutNotesPage(int W, int H)
{
    const int T = juce::jmax(0, W - 28);
    const int A = juce::jmax(0, juce::jmax(0, H - 170) - 6);
    const int R = juce::jmin(28, A);
    juce::Rectangle<int> row(14, 132, T, R);
    fontDownBtn.setBounds(row.removeFromLeft(juce::jmin(42, T)));
    row.removeFromLeft(5);
    fontUpBtn.setBounds(row.removeFromLeft(42));
    loadBtn.setBounds(row.removeFromRight(54));
    row.removeFromRight(5);
    saveBtn.setBounds(row.removeFromRight(54));
    notesEditor.setBounds(14, 140 + R, T, juce::jmax(0, A - R - 8));
}

void TazzoloEditor::layoutListPages(int W, int H)
{
    const int T = juce::jmax(0, W - 28);
    const int A = juce::jmax(0, juce::jmax(0, H - 170) - 6);
    const int R2 = juce::jmin(32, A);
    const juce::Rectangle<int> view(14, 140 + R2, T, juce::jmax(0, A - R2 - 8));

    const int addW = juce::jmin(64, T);
    todoAddBtn.setBounds(14 + T - addW, 132, addW, R2);
    todoInput.setBounds(14, 132, juce::jmax(0, T - addW - 8), R2);

    const int linkW = juce::jmin(84, T);
    const int M = juce::jmax(0, T - linkW - 8);
    linkAddBtn.setBounds(14 + T - linkW, 132, linkW, R2);
    linkLabelInput.setBounds(14, 132, M / 3, R2);
    linkUrlInput.setBounds(20 + M / 3, 132, juce::jmax(0, M - M / 3 - 6), R2);

    const auto placeRows = [&view](juce::Viewport& v, juce::Component& list, int rows, auto& owned) {
        v.setBounds(view);
        const int listW = juce::jmax(0, view.getWidth() - 8);
        list.setSize(listW, juce::jmax(kRowHeight * rows, view.getHeight()));
        for (int i = 0; i < owned.size(); ++i)
            owned[i]->setBounds(0, kRowHeight * i, listW, kRowHeight);
    };
    placeRows(todoView, todoList, todoRows.size(), todoRows);
    placeRows(linkView, linkList, linkRows.size(), linkRows);
}

void TazzoloEditor::layoutBoard(int W)
{
    const int L1 = juce::jmin(60, W - 24);
    addListBtn.setBounds(W - 12 - L1, 96, L1, 28);
    const int g = juce::jmin(6, W - 24 - L1);
    const int rest = W - 24 - L1 - g;
    const int L2 = juce::jmin(56, rest);
    addCardBtn.setBounds(12 + rest - L2, 96, L2, 28);
    cardInput.setBounds(12, 96, juce::jmax(0, rest - L2 - 8), 28);

    board.setBounds(getLocalBounds());
    const int n = juce::jmax(1, colLabels.size());
    const int cw = (W - 16) / n;
    for (int i = 0; i < colLabels.size(); ++i)
    {
        const int x = 14 + i * cw;
        colLabels[i]->setBounds(x + 14, 131, cw - 44, 18);
        colDeleteBtns[i]->setBounds(x + cw - 30, 130, 20, 20);
    }
    for (int i = 0; i < cardRows.size() && i < (int) cardSlots.size(); ++i)
    {
        const auto slot = cardSlots[(size_t) i];
        cardRows[i]->setBounds(14 + slot.x * cw, 160 + 66 * slot.y, cw - 12, 60);
    }
}

//==============================================================================
template <typename T>
void TazzoloEditor::retire(juce::OwnedArray<T>& rows)
{
    while (! rows.isEmpty())
    {
        std::unique_ptr<juce::Component> c(rows.removeAndReturn(rows.size() - 1));
        c->setVisible(false);
        if (auto* parent = c->getParentComponent())
            parent->removeChildComponent(c.get());
        retired.push_back(std::move(c));
    }
}

void TazzoloEditor::rebuildTodos()
{
    retire(todoRows);
    for (auto item : proc.getOrMake(taz::tTodos))
    {
        if (! item.hasType(taz::tItem))
            continue;
        auto* row = todoRows.add(new TodoRow(item, [this] { rebuildTodos(); }));
        todoList.addAndMakeVisible(row);
    }
    resized();
}

void TazzoloEditor::rebuildLinks()
{
    retire(linkRows);
    for (auto link : proc.getOrMake(taz::tLinks))
    {
        if (! link.hasType(taz::tLink))
            continue;
        auto* row = linkRows.add(new LinkRow(link, [this] { rebuildLinks(); }));
        row->openUrl = [this](const juce::String& url) { openLink(url); };
        linkList.addAndMakeVisible(row);
    }
    resized();
}

void TazzoloEditor::rebuildKanban()
{
    retire(cardRows);
    retire(colLabels);
    retire(colDeleteBtns);
    cardSlots.clear();

    const auto kanban = proc.getOrMake(taz::tKanban);
    const auto cols = columnsOf(kanban);
    for (size_t i = 0; i < cols.size(); ++i)
    {
        auto col = cols[i];
        const auto colour = taz::kColPalette[i % taz::kColPalette.size()];

        auto* name = colLabels.add(new juce::Label());
        name->setText(col[taz::pName].toString(), juce::dontSendNotification);
        name->setEditable(true, false, false);
        name->setJustificationType(juce::Justification::centred);
        name->setColour(juce::Label::textColourId, juce::Colours::white);
        name->setColour(juce::Label::textWhenEditingColourId, taz::kInk);
        name->setFont(taz::tw(11.0f, false));
        taz::styleEditableLabel(*name);
        name->onTextChange = [col, name]() mutable { col.setProperty(taz::pName, name->getText(), nullptr); };
        board.addAndMakeVisible(name);

        auto* del = colDeleteBtns.add(new juce::TextButton("x"));
        taz::styleFlatButton(*del, juce::Colours::white.withAlpha(0.85f));
        del->onClick = [this, col]() mutable {
            auto kan = proc.getOrMake(taz::tKanban);
            if (columnsOf(kan).size() > 1 && col.getParent() == kan)
            {
                kan.removeChild(col, nullptr);
                rebuildKanban();
            }
        };
        board.addAndMakeVisible(del);

        int place = 0;
        for (auto card : col)
        {
            if (! card.hasType(taz::tCard))
                continue;
            cardSlots.push_back({ (int) i, place++ });
            const auto onMove = [this, card](int offset) mutable {
                auto kan = proc.getOrMake(taz::tKanban);
                const auto all = columnsOf(kan);
                auto from = card.getParent();
                const int at = indexIn(all, from);
                const int target = at + offset;
                if (at < 0 || target < 0 || target >= (int) all.size())
                    return;
                from.removeChild(card, nullptr);
                juce::ValueTree(all[(size_t) target]).appendChild(card, nullptr);
                rebuildKanban();
            };
            const auto onDelete = [this, card]() mutable {
                card.getParent().removeChild(card, nullptr);
                rebuildKanban();
            };
            auto* row = cardRows.add(new CardRow(card, colour, onMove, onDelete));
            board.addAndMakeVisible(row);
        }
    }
    resized();
}

void TazzoloEditor::addTodo()
{
    const auto t = todoInput.getText().trim();
    if (t.isEmpty())
        return;
    juce::ValueTree item(taz::tItem);
    item.setProperty(taz::pText, t, nullptr);
    item.setProperty(taz::pDone, false, nullptr);
    proc.getOrMake(taz::tTodos).appendChild(item, nullptr);
    todoInput.clear();
    rebuildTodos();
}

void TazzoloEditor::addLink()
{
    const auto u = linkUrlInput.getText().trim();
    if (u.isEmpty())
        return;
    juce::ValueTree link(taz::tLink);
    link.setProperty(taz::pLabel, linkLabelInput.getText().trim(), nullptr);
    link.setProperty(taz::pUrl, u, nullptr);
    proc.getOrMake(taz::tLinks).appendChild(link, nullptr);
    linkLabelInput.clear();
    linkUrlInput.clear();
    rebuildLinks();
}

void TazzoloEditor::addCard()
{
    const auto t = cardInput.getText().trim();
    if (t.isEmpty())
        return;
    const auto cols = columnsOf(proc.getOrMake(taz::tKanban));
    if (! cols.empty())
    {
        juce::ValueTree card(taz::tCard);
        card.setProperty(taz::pText, t, nullptr);
        juce::ValueTree(cols.front()).appendChild(card, nullptr);
    }
    cardInput.clear();
    rebuildKanban();
}

void TazzoloEditor::addList()
{
    juce::ValueTree col(taz::tCol);
    col.setProperty(taz::pName, "New list", nullptr);
    proc.getOrMake(taz::tKanban).appendChild(col, nullptr);
    rebuildKanban();
}

void TazzoloEditor::openLink(const juce::String& url)
{
    taz::openLink(url, launcher);
}

//==============================================================================
void TazzoloEditor::applyNotesFont()
{
    notesEditor.applyFontToAllText(taz::tw((float) (int) proc.state[taz::pNotesSize], false), true);
}

void TazzoloEditor::changeNotesSize(int delta)
{
    const int size = juce::jlimit(10, 26, (int) proc.state[taz::pNotesSize] + delta);
    proc.state.setProperty(taz::pNotesSize, size, nullptr);
    applyNotesFont();
}

void TazzoloEditor::saveNotes()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    notesDialog(NotesDialog::save, [safe](const juce::File& file) {
        if (safe != nullptr && file != juce::File())
            taz::writeNotesFile(file, safe->notesEditor.getText()); // a failed write is not reported
    });
}

void TazzoloEditor::loadNotes()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    notesDialog(NotesDialog::load, [safe](const juce::File& file) {
        juce::String text;
        if (safe == nullptr || ! file.existsAsFile())
            return;
        // A file that is no notes is refused, saying why; the notes stay as they are.
        if (const auto read = taz::readNotesFile(file, text); read.failed())
        {
            safe->tellUser("Load notes", read.getErrorMessage());
            return;
        }
        safe->notesEditor.setText(text, false);
        safe->proc.state.setProperty(taz::pNotes, safe->notesEditor.getText(), nullptr);
    });
}

void TazzoloEditor::openNotesChooser(NotesDialog kind, std::function<void(const juce::File&)> done)
{
    // The desktop folder, or the home folder where a desktop has none (a dialog opened on a
    // missing folder would save into nowhere).
    auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    if (! desktop.isDirectory())
        desktop = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const bool save = kind == NotesDialog::save;
    // A new dialog replaces (and closes) any that is still open.
    chooser = std::make_unique<juce::FileChooser>(save ? "Save notes" : "Load notes",
                                                  save ? desktop.getChildFile("tazzolo-notes.txt") : desktop, "*.txt");
    const int chooserFlags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(chooserFlags, [done = std::move(done)](const juce::FileChooser& fc) { done(fc.getResult()); });
}

void TazzoloEditor::mouseDown(const juce::MouseEvent& e)
{
    if (currentTab == taz::kTabTheory && ! minimized)
        tapWheel(e.position);
}

void TazzoloEditor::tapWheel(juce::Point<float> position)
{
    const auto tap = taz::wheelTap(position.x - (float) getWidth() / 2.0f, position.y - taz::kWheelCentreY);
    selectedKey = tap.spoke;
    if (tap.note >= 0)
        proc.requestChime(tap.note); // whether or not the phase chime is on
    repaint();
}

void TazzoloEditor::detectPitch()
{
    const int n = proc.readTuner(tunerBuf.data(), (int) tunerBuf.size());
    taz::PitchReading reading { tunerFreq, tunerCents, tunerNote, tunerValid };
    if (! taz::detectPitch(tunerBuf.data(), n, getAudioProcessor()->getSampleRate(), reading))
        return;
    tunerFreq = reading.freq;
    tunerCents = reading.cents;
    tunerNote = reading.note;
    tunerValid = reading.valid;
}

void TazzoloEditor::parentHierarchyChanged()
{
    vantor::showProgramIcon(*this, TazzoloData::tazzolo_png, TazzoloData::tazzolo_pngSize);
}
