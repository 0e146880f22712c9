/*
 * Builds the window's controls, lays them out and keeps them in step with the processor's session
 * tree. Callbacks write into proc.state or call the processor, whose change messages arrive in
 * changeListenerCallback; that refills the views when the tree itself was replaced. The window has
 * a full form with tabs and a compact one, and setMinimized, setTab and resized settle together
 * what is visible and where. A timer polls the processor for phase events and levels, moves the
 * animations, runs the tuner while its page is shown, and repaints.
 */
#include "editor/TazzoloEditor.h"

#include "BinaryData.h" // namespace TazzoloData
#include "vantor/ProgramIcon.h"

#include "editor/NotesFile.h"
#include "editor/TazzoloPalette.h"
#include "editor/Theory.h"
#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

namespace
{
constexpr int kTabRadioGroup = 7;
constexpr int kFullMaxW = 1100, kFullMaxH = 1300, kCompactMaxW = 760;
using taz::kCompactMinW;
using taz::kFullMinH;
using taz::kFullMinW;
// The banner and quote times are counted in seconds through kTick, but confetti speeds are per
// tick, so another rate here would also change how fast the flakes fall.
constexpr int kTickHz = 12;
constexpr float kTick = 1.0f / (float) kTickHz;
constexpr float kBannerSeconds = 7.0f;
constexpr float kQuoteSeconds = 22.0f;
constexpr int kConfettiBurst = 90;

// The modules menu: item id, text and the switch it toggles (ids 7 and 11 are separators).
struct ModuleItem
{
    int id;
    const char* text;
    // A reference, so the Identifier must outlive the table. buildSettingsMenu also relies on its
    // address to recognise the transport entry.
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

// A filled button in a theme colour, with text that reads on it.
void colourButton(juce::TextButton& b, juce::Colour background, const taz::Palette& palette)
{
    // The text colour is chosen against the adjusted fill, not the colour asked for, so the fill
    // has to be worked out first. Both button states get the same pair, so toggling does not
    // change the colours.
    const auto fill = taz::readableFill(background, palette);
    const auto text = taz::textOn(fill, palette);
    b.setColour(juce::TextButton::buttonColourId, fill);
    b.setColour(juce::TextButton::buttonOnColourId, fill);
    b.setColour(juce::TextButton::textColourOffId, text);
    b.setColour(juce::TextButton::textColourOnId, text);
}

void styleField(juce::TextEditor& t, const taz::Palette& palette)
{
    t.setColour(juce::TextEditor::backgroundColourId, palette.cream);
    t.setColour(juce::TextEditor::textColourId, palette.ink);
    t.setColour(juce::TextEditor::outlineColourId, palette.line);
    t.setColour(juce::TextEditor::focusedOutlineColourId, palette.brew);
    taz::styleSelection(t, palette);
    // Setting textColourId does not recolour text already in the field, so a theme change has to
    // apply the ink to it as well.
    t.applyColourToAllText(palette.ink, true);
}

} // namespace

namespace taz
{
// Grows with r between its two limits: 9 up to r = 60, then 0.15 r, reaching 11 at about r = 73.
float timerLabelSize(float r) noexcept
{
    return juce::jlimit(9.0f, 11.0f, 0.15f * r);
}

// Half of r, held at 22 below r = 44 and at 40 above r = 80.
float timerDigitSize(float r) noexcept
{
    return juce::jlimit(22.0f, 40.0f, 0.5f * r);
}

float vuAngle(float db) noexcept
{
    // Spreads the 23 dB from -20 to 3 evenly over 1.6, centred on zero: -20 gives -0.8, 0 dB gives
    // about 0.59 and 3 gives 0.8. Levels beyond either end stay at that end.
    return (juce::jlimit(-20.0f, 3.0f, db) + 20.0f) * 1.6f / 23.0f - 0.8f;
}

juce::String workedText(double seconds)
{
    // A stored time past 99999 hours (or a negative one) shows at the end of the range.
    const auto total = (juce::int64) juce::jlimit(0.0, 99999.0 * 3600.0 + 3599.0, seconds);
    // The cast above dropped the fraction, so 3725.9 seconds become 3725 and show as 1:02:05.
    // Hours are not padded and may take five digits, up to 99999:59:59.
    return juce::String::formatted("%d:%02d:%02d", (int) (total / 3600), (int) (total / 60 % 60), (int) (total % 60));
}
} // namespace taz

//==============================================================================
TazzoloEditor::TazzoloEditor(TazzoloProcessor& p)
    : AudioProcessorEditor(p), proc(p), tunerBuf((size_t) taz::kTunerMaxWindow, 0.0f),
      looks(*taz::SharedLooks::getInstance())
{
    // The theme comes first so that every colour given below is already the session's.
    applyTheme((int) proc.state[taz::pTheme]);
    // The controls must exist before setSize further down, because a size change calls resized,
    // which places them.
    buildControls();
    setLookAndFeel(&looks.tazzo);

    // The clock picks the first quote, so windows opened at different moments can start with
    // different ones; timerCallback counts on from there.
    quoteIndex = (int) (juce::Time::getMillisecondCounter() / 811);
    // saveNotes and loadNotes reach the file dialog and the message box only through these two
    // function members, so either can be exchanged without touching the note handling.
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
    // Noted before the first change message can be handled; otherwise changeListenerCallback would
    // take the session for a newly loaded one and refill every view.
    shownState = proc.state;
    restyle(); // colours every control and builds the three lists

    setResizable(true, true);
    setResizeLimits(kFullMinW, kFullMinH, kFullMaxW, kFullMaxH);
    setSize(taz::kFullW, taz::kFullH);

    setTab(taz::kTabFocus);
    // Folding comes after setSize because setMinimized remembers the current size as the one to
    // return to.
    if ((bool) proc.state[taz::pMin])
        setMinimized(true);

    // The standalone program's "Reset to default state" threw this session away.
    if (taz::isOwnState(proc.sessionBeforeReset))
    {
        // The undo action keeps its own copy, since undoBar.onDone clears the processor's
        // sessionBeforeReset.
        const auto before = proc.sessionBeforeReset;
        offerUndo("Session reset.", [this, before] { proc.restoreSession(before); });
    }

    startTimerHz(kTickHz);
}

TazzoloEditor::~TazzoloEditor()
{
    // Ticks are stopped first, so that none can reach a window that is being taken apart.
    stopTimer();
    // An open theme or modules menu is this window's; it must not stay on screen after it,
    // drawn by a look-and-feel that is going with it.
    juce::PopupMenu::dismissAllActiveMenus();
    proc.removeChangeListener(this);
    // The tabs were given a look-and-feel of their own, so clearing the window's does not release
    // them; each is detached by itself.
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
        t->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void TazzoloEditor::buildControls()
{
    // Tabs.
    int index = 0;
    // A tab's place in this list is the number its click passes to setTab, which compares it with
    // the kTab constants. The order must therefore match those constants and the equal list in
    // setTab.
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
    {
        t->setLookAndFeel(&looks.flatTab);
        t->setClickingTogglesState(true);
        t->setRadioGroupId(kTabRadioGroup);
        t->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        t->setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        // A copy for the click handler to capture: index keeps changing during the loop and is
        // gone when the click comes.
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
    // The tree holds the length in seconds while the setter is given minutes: a stored 1500 is 25,
    // so this button asks for 20 and its partner for 30. Breaks move by one minute instead of
    // five. No limit is applied here.
    workDownBtn.onClick = [this] { proc.setWorkLen((int) proc.state[taz::pWorkLen] / 60 - 5); };
    workUpBtn.onClick = [this] { proc.setWorkLen((int) proc.state[taz::pWorkLen] / 60 + 5); };
    breakDownBtn.onClick = [this] { proc.setBreakLen((int) proc.state[taz::pBreakLen] / 60 - 1); };
    breakUpBtn.onClick = [this] { proc.setBreakLen((int) proc.state[taz::pBreakLen] / 60 + 1); };
    for (auto* b : { &startBtn, &resetBtn, &coffeeAddBtn, &teaAddBtn })
        addAndMakeVisible(*b);
    // Added hidden, as are the other controls that belong to a single page; setTab shows them when
    // their page comes up.
    for (auto* b : { &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        addChildComponent(*b);

    // Gain trim.
    trimSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    trimSlider.setRange(-24.0, 24.0, 0.1);
    trimSlider.setDoubleClickReturnValue(true, 0.0);
    trimSlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 64, 20);
    trimSlider.setTextValueSuffix(" dB");
    trimSlider.onValueChange = [this] { proc.setTrim(trimSlider.getValue()); };
    addChildComponent(trimSlider);

    // Notes.
    notesEditor.setMultiLine(true, true);
    notesEditor.setReturnKeyStartsNewLine(true);
    // Each edit goes straight into the session, through getNotes so that the view's own run breaks
    // are not stored.
    notesEditor.onTextChange = [this] { proc.state.setProperty(taz::pNotes, notesEditor.getNotes(), nullptr); };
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
    // False here and for the two views below: the lists are members of this window, so the
    // viewports must not delete them.
    todoView.setViewedComponent(&todoList, false);
    todoView.setScrollBarsShown(true, false);
    linkView.setViewedComponent(&linkList, false);
    linkView.setScrollBarsShown(true, false);
    boardView.setViewedComponent(&board, false);
    boardView.setScrollBarsShown(true, true);
    board.onPaint = [this](juce::Graphics& g) { paintBoardColumns(g); };
    todoAddBtn.onClick = [this] { addTodo(); };
    linkAddBtn.onClick = [this] { addLink(); };
    addCardBtn.onClick = [this] { addCard(); };
    addListBtn.onClick = [this] { addList(); };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &todoView, &todoInput, &todoAddBtn, &linkView,
                                                                        &linkLabelInput, &linkUrlInput, &linkAddBtn,
                                                                        &boardView, &cardInput, &addCardBtn, &addListBtn })
        addChildComponent(c);

    // Header icons (their faces are painted in the painting unit).
    themeBtn.setTooltip("Theme");
    themeBtn.setTitle("Theme");
    themeBtn.onClick = [this] { showThemeMenu(); };
    minBtn.setTooltip("Minimize to timer");
    minBtn.setTitle("Minimize");
    // When the offer ends, the kept session is dropped, so that a window opened later does not
    // find it and offer it again. compactHeight counts the bar only while it is offering, so a
    // compact window is fitted once more to give up that space.
    undoBar.onDone = [this] {
        proc.sessionBeforeReset = {};
        if (minimized)
            fitCompactHeight();
        resized();
        repaint();
    };
    addChildComponent(undoBar);
    minBtn.onClick = [this] { setMinimized(! minimized); };
    modulesBtn.setTooltip("Modules");
    modulesBtn.setTitle("Modules");
    modulesBtn.onClick = [this] { showSettingsMenu(); };
    installIcons();
    for (auto* b : { &minBtn, &themeBtn, &modulesBtn })
        addAndMakeVisible(*b);

    // Comes last, when the editors and callbacks are set up, and puts the stored values in without
    // reporting them as edits.
    loadSessionIntoControls();
}

// The controls that show stored values rather than reading the tree when they paint.
void TazzoloEditor::loadSessionIntoControls()
{
    const auto track = proc.state[taz::pTrack].toString();
    // Sent without a notification, because onTextChange would otherwise store the placeholder as
    // the track's name.
    trackLabel.setText(track.isEmpty() ? juce::String("name this track") : taz::shownText(track),
                       juce::dontSendNotification);
    notesEditor.showNotes(proc.state[taz::pNotes].toString());
    applyNotesFont();
    trimSlider.setValue((double) proc.state[taz::pTrim], juce::dontSendNotification);
}

//==============================================================================
std::vector<std::pair<int, juce::TextButton*>> TazzoloEditor::visTabs()
{
    // The focus tab has no switch, so the list is never empty. layoutFull divides by its size, and
    // the fallback to kTabFocus depends on it too.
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
    // No notification is sent, since a click callback from here would call setTab again.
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
    for (juce::Component* c : { (juce::Component*) &boardView, (juce::Component*) &cardInput, (juce::Component*) &addCardBtn,
                                (juce::Component*) &addListBtn })
        c->setVisible(tab == taz::kTabBoard);
    for (auto* b : { &startBtn, &resetBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        b->setVisible(tab == taz::kTabFocus);
    const bool tallies = tab == taz::kTabFocus && (bool) proc.state[taz::pEnCoffee];
    coffeeAddBtn.setVisible(tallies);
    teaAddBtn.setVisible(tallies);
    // The trim slider belongs to the compact form; setMinimized and layoutCompact bring it back
    // there.
    trimSlider.setVisible(false);

    // Changing pages leaves the window's size alone, so the layout has to be asked for directly.
    resized();
    repaint();
}

int TazzoloEditor::compactHeight() const
{
    // The VU meter adds 118 and the trim row 40 to a base of 268: both give 426, the meter alone
    // 386, the trim alone 308. The trim row sits above the meter's share, at the fixed position
    // layoutCompact gives it.
    const bool vu = proc.state[taz::pEnVU], trim = proc.state[taz::pEnTrim];
    // The undo bar, while it offers something back, sits below the strip's own contents.
    return (vu ? (trim ? 426 : 386) : (trim ? 308 : 268)) + (undoBar.isOffering() ? UndoBar::kHeight : 0);
}

void TazzoloEditor::setMinimized(bool m)
{
    // A repeated call must stop here: folding an already compact window would overwrite savedW and
    // savedH with the compact size.
    if (m == minimized)
        return;
    // Stored in the session, so the constructor and followLoadedSession can bring the window back
    // in the same form.
    proc.state.setProperty(taz::pMin, m, nullptr);

    if (m)
    {
        // The flag is set before the limits and size change, because the resizing runs resized,
        // which chooses the layout by it. The full size is noted before that too, while it is
        // still the current one.
        minimized = true;
        savedW = getWidth();
        savedH = getHeight();
        const int h = compactHeight();
        // Equal lower and upper heights leave only the width adjustable in the compact form.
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
    // The same button folds the window and unfolds it again.
    minBtn.setTooltip(m ? "Expand to the full window" : "Minimize to timer");
    minBtn.setTitle(m ? "Expand" : "Minimize");
    minBtn.repaint();

    if (! m)
    {
        // setTab restores the controls of the page that was open, lays the window out and hides
        // the trim slider, so nothing below is needed for the full form.
        setTab(currentTab);
        return;
    }

    startBtn.setVisible(true);
    resetBtn.setVisible(true);
    // Only provisional: the resized call below reaches layoutCompact, which shows the slider or
    // hides it according to its switch.
    trimSlider.setVisible(true);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &coffeeAddBtn, &teaAddBtn, &todoInput, &linkLabelInput, &linkUrlInput, &cardInput, &todoAddBtn,
             &linkAddBtn, &addCardBtn, &addListBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn, &fontDownBtn,
             &fontUpBtn, &saveBtn, &loadBtn, &notesEditor, &todoView, &linkView, &boardView })
        c->setVisible(false);
    // setSize above laid the window out before these visibility changes, so the layout runs again
    // with the final set.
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
        // Splits the entries into three groups, ids 1 to 6, 8 to 10 and 12 to 13, in the order of
        // the table.
        if (item.id == 8 || item.id == 12)
            menu.addSeparator();
        // The standalone program has no transport to follow.
        const bool follow = &item.property == &taz::pFollow;
        // Shown greyed out and unticked, whatever the stored switch says; the switch itself keeps
        // its value.
        if (follow && ! proc.hasTransport())
            menu.addItem(item.id, juce::String(item.text) + " (in a host)", false, false);
        else
            menu.addItem(item.id, item.text, true, (bool) proc.state[item.property]);
    }
    return menu;
}

void TazzoloEditor::showSettingsMenu()
{
    // The menu answers later, possibly after this window has been closed; the SafePointer is null
    // by then and the answer is dropped. A result of 0 means the menu was dismissed without a
    // choice.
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
        // The VU and trim switches change how tall the compact form has to be.
        fitCompactHeight();
    }
    else
    {
        const auto tabs = visTabs();
        // The entry just switched off may be the page on show. Its tab is gone from visTabs then,
        // and the window falls back to the focus page, which cannot be switched off.
        const bool stillThere = std::any_of(tabs.begin(), tabs.end(), [this](const auto& t) { return t.first == currentTab; });
        setTab(stillThere ? currentTab : taz::kTabFocus);
    }
    repaint();
}

void TazzoloEditor::fitCompactHeight()
{
    const int h = compactHeight();
    setResizeLimits(kCompactMinW, h, kCompactMaxW, h);
    setSize(getWidth(), h);
    // setSize calls resized only when the size really changes. The direct call covers switches
    // that leave the height as it was.
    resized();
}

void TazzoloEditor::offerUndo(const juce::String& message, std::function<void()> undo)
{
    // The offer has to be made before the fitting, since compactHeight asks the bar whether it is
    // offering.
    undoBar.offer(message, std::move(undo));
    if (minimized)
        fitCompactHeight();
    resized();
    repaint();
}

juce::PopupMenu TazzoloEditor::buildThemeMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&looks.tazzo);
    const int current = proc.state[taz::pTheme];
    // Ids are the theme's index plus one because a menu result of 0 stands for no choice;
    // themeMenuChosen takes the one off again.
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
    // The palette has to be exchanged before restyle, which takes its colours from it.
    applyTheme(itemId - 1);
    buildTexture();
    restyle();
}

void TazzoloEditor::applyTheme(int index)
{
    palette = taz::paletteFor(index);
}

// Does more than colouring: the three lists are rebuilt here. The constructor depends on that for
// their first filling, and followLoadedSession for moving their rows over to a newly loaded tree.
// It can run at any time after buildControls.
void TazzoloEditor::restyle()
{
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
    {
        // The tabs not shown are quieter, yet still read (3 : 1 on the tab bar).
        t->setColour(juce::TextButton::textColourOffId, palette.ink.withAlpha(0.66f));
        t->setColour(juce::TextButton::textColourOnId, palette.ink);
    }
    trackLabel.setColour(juce::Label::textColourId, palette.ink);
    taz::styleEditableLabel(trackLabel, palette);
    for (auto* b : { &themeBtn, &minBtn })
        b->setColour(juce::TextButton::textColourOffId, palette.ink.withAlpha(0.6f));

    colourButton(resetBtn, palette.sub, palette);
    colourButton(coffeeAddBtn, palette.brew, palette);
    colourButton(teaAddBtn, palette.sage, palette);
    colourButton(todoAddBtn, palette.brew, palette);
    colourButton(linkAddBtn, palette.brew, palette);
    colourButton(addCardBtn, palette.brew, palette);
    colourButton(addListBtn, palette.sub, palette);
    for (auto* b : { &fontDownBtn, &fontUpBtn, &saveBtn, &loadBtn, &workDownBtn, &workUpBtn, &breakDownBtn, &breakUpBtn })
        colourButton(*b, palette.sub, palette);

    for (juce::TextEditor* t : { (juce::TextEditor*) &notesEditor, &todoInput, &linkLabelInput, &linkUrlInput, &cardInput })
        styleField(*t, palette);
    todoInput.setTextToShowWhenEmpty("a task...", palette.sub);
    linkLabelInput.setTextToShowWhenEmpty("label", palette.sub);
    linkUrlInput.setTextToShowWhenEmpty("https://...", palette.sub);
    cardInput.setTextToShowWhenEmpty("new card...", palette.sub);

    trimSlider.setColour(juce::Slider::thumbColourId, palette.brew);
    trimSlider.setColour(juce::Slider::trackColourId, palette.brew);
    trimSlider.setColour(juce::Slider::backgroundColourId, palette.ink.withAlpha(0.12f));
    trimSlider.setColour(juce::Slider::textBoxTextColourId, palette.ink);
    trimSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    // Its text box, also while it is being typed into, is ink on this window's paper.
    trimSlider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    trimSlider.setColour(juce::Slider::textBoxHighlightColourId, palette.brew.withAlpha(0.3f));
    trimSlider.setColour(juce::TextEditor::focusedOutlineColourId, palette.brew);
    taz::styleSelection(trimSlider, palette);
    undoBar.restyle();

    rebuildTodos();
    rebuildLinks();
    rebuildKanban();
    refreshStartButton();
    repaint();
}

void TazzoloEditor::refreshStartButton()
{
    // The caption names what a click will do, not the present state: a running timer shows PAUSE.
    const bool running = proc.state[taz::pRunning];
    startBtn.setButtonText(running ? "PAUSE" : "START");
    colourButton(startBtn, running ? palette.brew : palette.sage, palette);
}

void TazzoloEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Comparing two ValueTrees asks whether they refer to the same node, not whether their
    // contents match. Property changes inside the session therefore do not count as a load, and
    // the text fields are left alone while the user works in them.
    if (proc.state != shownState)
        followLoadedSession();
    refreshStartButton();
    repaint();
}

// A state load replaced the whole tree: every view and every row is refilled from the new
// one, so edits from here on land in it and nothing keeps writing to the old nodes.
void TazzoloEditor::followLoadedSession()
{
    // Updated first, so that a further change message for the same tree does not start another
    // refill.
    shownState = proc.state;
    applyTheme((int) proc.state[taz::pTheme]);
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
        // The form is the same, but the loaded session may have other modules switched on and so
        // need another height.
        fitCompactHeight();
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

    // The event is polled and then set back to kNoEvent, so each one starts the banner and the
    // confetti once. A new event during a banner restarts its full time.
    if (proc.phaseEvent != taz::kNoEvent)
    {
        flashKind = proc.phaseEvent;
        flashTime = kBannerSeconds;
        proc.phaseEvent = taz::kNoEvent;
        spawnConfetti();
    }
    if (flashTime > 0.0f)
        flashTime -= kTick;

    // One step of the fall for each flake: the speed grows by 0.32 per tick before it is added to
    // the height, while the sideways drift and the spin stay constant.
    for (auto& f : flakes)
    {
        f.x += f.vx;
        f.vy += 0.32f;
        f.y += f.vy;
        f.rot += f.spin;
    }
    // Flakes are at most 10 by 7, so 30 below the bottom edge they are out of sight at any angle
    // and can be removed.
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
    // Audio heard before the tuner was last hidden is no part of what plays now.
    if (tunerShown && ! tunerWasShown)
        tunerHistory.clear();
    // Set only after the comparison above, which needs the previous tick's value to notice the
    // page being opened.
    tunerWasShown = tunerShown;
    // Asked on every tick, shown or not, so that its tick count is told about the hidden times as
    // well.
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
        // Starts between 10 and 70 above the top edge, so the burst enters spread out instead of
        // as one row. With a first speed of 2 to 6 per tick the flakes arrive at different
        // moments.
        f.y = -10.0f - 60.0f * rnd.nextFloat();
        f.vx = (rnd.nextFloat() - 0.5f) * 4.0f;
        f.vy = 4.0f * rnd.nextFloat() + 2.0f;
        f.rot = twoPi * rnd.nextFloat();
        f.spin = (rnd.nextFloat() - 0.5f) * 0.5f;
        f.w = 5.0f * rnd.nextFloat() + 5.0f;
        f.h = 4.0f * rnd.nextFloat() + 3.0f;
        // nextInt(6) yields 0 to 5, so the palette must hold at least six column colours.
        f.colour = palette.columns[(size_t) rnd.nextInt(6)].getARGB();
        flakes.push_back(f);
    }
}

//==============================================================================
void TazzoloEditor::resized()
{
    // resized is also called directly when only the contents changed; the comparison keeps those
    // calls from building the texture again at the same size.
    if (texture.getWidth() != getWidth() || texture.getHeight() != getHeight())
        buildTexture();
    if (minimized)
        layoutCompact();
    else
        layoutFull();
    // Placed last, so that the bar is brought in front of whatever the chosen layout has just
    // arranged.
    layoutUndoBar();
}

void TazzoloEditor::layoutUndoBar()
{
    // Over the quote strip in the full view; below the strip's own contents when compact
    // (compactHeight makes room for it).
    undoBar.setBounds(0, getHeight() - UndoBar::kHeight, getWidth(), UndoBar::kHeight);
    undoBar.setVisible(undoBar.isOffering());
    // False leaves the keyboard focus where it is, so an offer does not interrupt typing.
    undoBar.toFront(false);
}

void TazzoloEditor::layoutCompact()
{
    const int W = getWidth();
    minBtn.setBounds(W - 30, 6, 24, 22);
    modulesBtn.setBounds(W - 58, 6, 24, 22);
    // The two buttons stand 6 on either side of the middle: the first runs from W / 2 - 104 to W /
    // 2 - 6, the second starts at W / 2 + 6.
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
    // The track name at the right and the three icons before it; a narrow window keeps the
    // name's box wide enough for its placeholder.
    const int trackW = juce::jlimit(140, 180, W - 360);
    trackLabel.setBounds(W - 14 - trackW, 12, trackW, 22);
    // The icons are chained leftwards from the name box, each 28 from the next with a width of 24,
    // so they move along when the box changes.
    minBtn.setBounds(trackLabel.getX() - 28, 12, 24, 22);
    themeBtn.setBounds(minBtn.getX() - 28, 12, 24, 22);
    modulesBtn.setBounds(themeBtn.getX() - 28, 12, 24, 22);

    // All tabs are hidden first, so that one whose module was switched off disappears; the loop
    // below shows the rest again.
    for (auto* t : { &focusTab, &boardTab, &theoryTab, &notesTab, &todoTab, &inspoTab })
        t->setVisible(false);
    const auto tabs = visTabs();
    const int count = (int) tabs.size();
    const int slot = (W - 16) / count;
    for (int i = 0; i < count; ++i)
    {
        const int x = 8 + i * slot;
        // Whole-number division can leave a few pixels over, and the last tab takes them. At W =
        // 500 with six tabs a slot is 80, five take 400 of the 484, and the last gets 84.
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

    // The pages are laid out whether they are shown or not; visibility is left to setTab.
    layoutNotesPage(W, H);
    layoutListPages(W, H);
    layoutBoard(W, H);
}

void TazzoloEditor::layoutNotesPage(int W, int H)
{
    const int T = juce::jmax(0, W - 28);
    // The height shared by the button row and the editor, never below zero, so a tiny window
    // yields empty rather than negative bounds. At H = 700 it is 524: the row takes 28 from 132
    // down, the editor starts at 168 with a height of 488 and ends at 656, 44 above the bottom.
    const int A = juce::jmax(0, juce::jmax(0, H - 170) - 6);
    const int R = juce::jmin(28, A);
    juce::Rectangle<int> row(14, 132, T, R);
    // The wanted width is a minimum; a caption that needs more room at this row height gets it.
    const auto wide = [R](const juce::TextButton& b, int wanted) {
        return juce::jmax(wanted, TazzoLNF::buttonWidthFor(b.getButtonText(), R));
    };
    fontDownBtn.setBounds(row.removeFromLeft(juce::jmin(wide(fontDownBtn, 42), T)));
    row.removeFromLeft(5);
    fontUpBtn.setBounds(row.removeFromLeft(wide(fontUpBtn, 42)));
    // Taken from the right end before the save button, so load stands outermost and save to its
    // left.
    loadBtn.setBounds(row.removeFromRight(wide(loadBtn, 54)));
    row.removeFromRight(5);
    saveBtn.setBounds(row.removeFromRight(wide(saveBtn, 54)));
    notesEditor.setBounds(14, 140 + R, T, juce::jmax(0, A - R - 8));
}

//==============================================================================
void TazzoloEditor::applyNotesFont()
{
    // A stored size out of the buttons' range is used as it is, within what can be drawn.
    const int size = juce::jlimit(taz::kMinShownNotesSize, taz::kMaxShownNotesSize, (int) proc.state[taz::pNotesSize]);
    // True makes this the font for later typing as well, not just for the text already there.
    notesEditor.applyFontToAllText(taz::tw((float) size, false), true);
}

void TazzoloEditor::changeNotesSize(int delta)
{
    // The range is applied after the step, so a stored size outside it is pulled back in by the
    // first press.
    const int size = juce::jlimit(taz::kMinNotesSize, taz::kMaxNotesSize, (int) proc.state[taz::pNotesSize] + delta);
    proc.state.setProperty(taz::pNotesSize, size, nullptr);
    applyNotesFont();
}

void TazzoloEditor::saveNotes()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    // A cancelled dialog answers with an empty File, which is ignored. The text is read when the
    // answer comes, so edits made while the dialog was open are saved too.
    notesDialog(NotesDialog::save, [safe](const juce::File& file) {
        if (safe != nullptr && file != juce::File())
            taz::writeNotesFile(file, safe->notesEditor.getNotes()); // a failed write is not reported
    });
}

void TazzoloEditor::loadNotes()
{
    juce::Component::SafePointer<TazzoloEditor> safe(this);
    notesDialog(NotesDialog::load, [safe](const juce::File& file) {
        juce::String text;
        // A cancelled dialog gives an empty File, which does not exist, and so ends here without a
        // message.
        if (safe == nullptr || ! file.existsAsFile())
            return;
        // A file that is no notes is refused, saying why; the notes stay as they are.
        if (const auto read = taz::readNotesFile(file, text); read.failed())
        {
            safe->tellUser("Load notes", read.getErrorMessage());
            return;
        }
        // Notes replaced by a file can be had back.
        const auto before = safe->proc.state[taz::pNotes].toString();
        safe->notesEditor.showNotes(text);
        // showNotes sends no change message, so the session has to be written here by hand. The
        // text is read back through getNotes to store it without run breaks.
        safe->proc.state.setProperty(taz::pNotes, safe->notesEditor.getNotes(), nullptr);
        // An undo is offered only when something was lost: not when the notes were empty, nor when
        // the file held the same text.
        if (before.isNotEmpty() && before != safe->notesEditor.getNotes())
            safe->offerUndo("Notes replaced.",
                            [safe, before] {
                                // The offer can stay open longer than this window, so the pointer
                                // is tested again when undo is chosen.
                                if (safe == nullptr)
                                    return;
                                safe->notesEditor.showNotes(before);
                                safe->proc.state.setProperty(taz::pNotes, before, nullptr);
                            });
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
    // launchAsync returns at once and the chooser has to live until the answer comes, which is why
    // it is a member and not a local.
    chooser->launchAsync(chooserFlags, [done = std::move(done)](const juce::FileChooser& fc) { done(fc.getResult()); });
}

void TazzoloEditor::mouseDown(const juce::MouseEvent& e)
{
    // The wheel is painted on the window itself, so its clicks arrive here and not in a control.
    if (currentTab == taz::kTabTheory && ! minimized)
        tapWheel(e.position);
}

void TazzoloEditor::tapWheel(juce::Point<float> position)
{
    // The tap is measured from the wheel's centre, which lies in the middle of the width and at
    // the height theoryLayout gives.
    const auto tap = taz::wheelTap(position.x - (float) getWidth() / 2.0f, position.y - theoryLayout().centreY);
    selectedKey = tap.spoke;
    // A negative note means the tap has nothing to sound; the selection above is taken over all
    // the same.
    if (tap.note >= 0)
        proc.requestChime(tap.note); // whether or not the phase chime is on
    repaint();
}

void TazzoloEditor::detectPitch()
{
    const double rate = getAudioProcessor()->getSampleRate();
    if (rate != tunerRate)
    {
        // Samples taken at the old rate would be read at the wrong pitch: 440 Hz recorded at 44100
        // and analysed as 48000 would come out near 479 Hz.
        tunerHistory.clear();
        tunerRate = rate;
    }
    const int n = proc.readTuner(tunerBuf.data(), (int) tunerBuf.size());
    tunerHistory.push(tunerBuf.data(), n);
    tunerFresh += n;
    // With too little new audio (or none: the host stopped) the last reading stands.
    const int window = taz::tunerWindowFor(rate);
    // Returning here keeps tunerFresh, so small portions add up over several calls until there is
    // enough. A full window is also needed, as after the history has been cleared.
    if (tunerFresh < taz::kTunerMinSamples || tunerHistory.size() < window)
        return;
    tunerFresh = 0;
    // The reading starts out with the present values, and the members are overwritten only when
    // analyse returns true, so a false leaves the display as it was.
    taz::PitchReading reading { tunerFreq, tunerCents, tunerNote, tunerValid };
    if (! pitchDetector.analyse(tunerHistory.newest(window), window, rate, reading))
        return;
    tunerFreq = reading.freq;
    tunerCents = reading.cents;
    tunerNote = reading.note;
    tunerValid = reading.valid;
}

void TazzoloEditor::parentHierarchyChanged()
{
    // The icon belongs to the surrounding window, which does not exist yet in the constructor, so
    // it is set when the editor is placed in a parent, and again whenever that changes.
    vantor::showProgramIcon(*this, TazzoloData::tazzolo_png, TazzoloData::tazzolo_pngSize);
}
