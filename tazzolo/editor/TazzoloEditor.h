#pragma once
// Tazzolo's window. A full view (header, six tabs, the current page and a quote strip) and a
// compact timer strip; module switches decide which tabs and extras exist, six themes restyle
// it all. Every control reads and writes the processor's session tree, and the window follows
// a newly loaded tree (see changeListenerCallback).
//
// Data members are public, named as the rest of the system names them, so tests can reach
// the window's parts as a user would see them.
#include "editor/LinkOpener.h"
#include "editor/NotesView.h"
#include "editor/TazzoloLookAndFeel.h"
#include "editor/TazzoloPalette.h"
#include "editor/TazzoloRows.h"
#include "engine/MeterBallistics.h"
#include "engine/PitchDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class TazzoloProcessor;

// A cup whose top-left corner is (x, y): a body narrowing to the bottom and a handle.
void drawCup(juce::Graphics& g, float x, float y, float size, bool filled, juce::Colour colour);

namespace taz
{
// Tab indices.
enum Tab
{
    kTabFocus = 0,
    kTabBoard,
    kTabTheory,
    kTabNotes,
    kTabTodo,
    kTabInspo
};

inline constexpr int kFullW = 500, kFullH = 640, kCompactW = 300;
inline constexpr int kFullMinW = 440, kFullMinH = 580, kCompactMinW = 280;
// Kanban columns are never narrower than this: more of them scroll sideways.
inline constexpr int kMinColumnW = 128;
inline constexpr int kCardPitch = 66, kCardsTop = 32;

// What the window may show of a stored number: every value is held within these before it
// is drawn, so no stored state can ask the painter for the impossible.
inline constexpr int kMaxShownMinutes = 999;   // countdown and lengths
inline constexpr int kMaxShownCount = 99999;    // coffee, tea
inline constexpr int kMinNotesSize = 10, kMaxNotesSize = 26;  // what A- and A+ step within
inline constexpr int kMinShownNotesSize = 6, kMaxShownNotesSize = 72; // a stored size, as drawn

// The timer dial's text: sizes from the dial radius, within their limits.
float timerLabelSize(float r) noexcept;
float timerDigitSize(float r) noexcept;
// The VU needle's angle from straight up for a level in VU dB, held at the end stops.
float vuAngle(float db) noexcept;
// "%d:%02d:%02d" of whole seconds, hours not wrapping.
juce::String workedText(double seconds);
} // namespace taz

class TazzoloEditor : public juce::AudioProcessorEditor, public juce::Timer, public juce::ChangeListener
{
public:
    explicit TazzoloEditor(TazzoloProcessor&);
    ~TazzoloEditor() override;

    // One confetti piece: centre, velocity per tick, rotation, spin per tick, size, colour.
    struct Flake
    {
        float x, y, vx, vy, rot, spin, w, h;
        juce::uint32 colour;
    };

    // One text the painter drew: the string, the box it was given, its font, and how many
    // lines it may take (tests check that every box holds its text).
    struct PaintedText
    {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Font font;
        juce::Justification justification;
        int maxLines = 1;
    };

    // The THEORY page's geometry at the current size: the wheel's centre and the key panel.
    struct TheoryLayout
    {
        float centreY;
        juce::Rectangle<float> panel;
        float descTop, descHeight, titleTop, rowsTop, rowStep, hintTop;
        int descLines;
    };
    TheoryLayout theoryLayout() const;

    // Which notes dialog a request is for.
    enum class NotesDialog
    {
        save,
        load
    };
    // Shows a notes dialog and later calls back with the chosen file (a default File when
    // cancelled). The real one is the framework's asynchronous file chooser.
    using NotesDialogOpener = std::function<void(NotesDialog, std::function<void(const juce::File&)>)>;

    //==============================================================================
    // Frame.
    std::vector<std::pair<int, juce::TextButton*>> visTabs();
    void setTab(int tab);
    void setMinimized(bool m);
    int compactHeight() const;

    juce::PopupMenu buildSettingsMenu() const;
    void showSettingsMenu();
    void settingsMenuChosen(int itemId);
    juce::PopupMenu buildThemeMenu() const;
    void showThemeMenu();
    void themeMenuChosen(int itemId);

    // Loads a theme (any integer; it wraps) into this window's palette.
    void applyTheme(int index);
    void restyle();
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void spawnConfetti();

    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown(const juce::MouseEvent&) override;

    //==============================================================================
    // Lists.
    void rebuildTodos();
    void rebuildLinks();
    void rebuildKanban();
    void addTodo();
    void addLink();
    void addCard();
    void addList();
    void openLink(const juce::String& url);
    // Deletes a kanban column, offering it back.
    void deleteColumn(juce::ValueTree column);
    // Offers the last thing thrown away back (the undo bar); replaces an earlier offer.
    void offerUndo(const juce::String& message, std::function<void()> undo);

    //==============================================================================
    // Notes, wheel, tuner.
    void applyNotesFont();
    void changeNotesSize(int delta);
    void saveNotes();
    void loadNotes();
    void tapWheel(juce::Point<float> position);
    void detectPitch();

    //==============================================================================
    // Painting.
    void paint(juce::Graphics&) override;
    void buildTexture();
    void drawTimer(juce::Graphics&, float cx, float cy, float r, int left, int phaseLength, int mode, float pulse);
    void drawVU(juce::Graphics&, juce::Rectangle<float> area, float needleDb);
    void drawConfetti(juce::Graphics&);

    //==============================================================================
    TazzoloProcessor& proc;
    // This window's colours; rows and painters read them when they paint.
    taz::Palette palette = taz::paletteFor(0);
    int currentTab = taz::kTabFocus;

    juce::TextButton focusTab { "FOCUS" }, boardTab { "BOARD" }, theoryTab { "THEORY" }, notesTab { "NOTES" },
        todoTab { "TO-DO" }, inspoTab { "INSPO" };
    IconBtn minBtn, themeBtn, modulesBtn;
    juce::Label trackLabel;

    bool minimized = false;
    int savedW = taz::kFullW, savedH = taz::kFullH;

    juce::TextButton startBtn { "START" }, resetBtn { "RESET" };
    juce::TextButton coffeeAddBtn { "+" }, teaAddBtn { "+" };
    juce::TextButton workDownBtn { "-" }, workUpBtn { "+" }, breakDownBtn { "-" }, breakUpBtn { "+" };
    juce::Slider trimSlider;

    std::vector<Flake> flakes;

    // Output meter (smoothed RMS, peak holds, needle).
    taz::MeterBallistics meter;

    // What the tuner read last from the capture ring, the newest audio it has heard, and its
    // analysis (allocated once, with the window).
    std::vector<float> tunerBuf;
    taz::TunerHistory tunerHistory;
    taz::PitchDetector pitchDetector;
    int tunerFresh = 0;        // samples heard since the last analysis
    double tunerRate = 0.0;    // the rate the history was heard at
    bool tunerWasShown = false;
    float tunerFreq = 0.0f;
    float tunerCents = 0.0f;
    int tunerNote = -1;
    bool tunerValid = false;
    int tunerTicks = 0;

    taz::NotesEditor notesEditor;
    juce::TextButton fontDownBtn { "A-" }, fontUpBtn { "A+" }, saveBtn { "Save" }, loadBtn { "Load" };
    std::unique_ptr<juce::FileChooser> chooser;

    juce::Viewport todoView;
    juce::Component todoList;
    juce::TextEditor todoInput;
    juce::TextButton todoAddBtn { "Add" };

    juce::Viewport linkView;
    juce::Component linkList;
    juce::TextEditor linkLabelInput, linkUrlInput;
    juce::TextButton linkAddBtn { "Add link" };

    // The board's columns and cards scroll inside boardView, sideways too when they do not fit.
    juce::Viewport boardView;
    PaintedPane board;
    juce::TextEditor cardInput;
    juce::TextButton addCardBtn { "+ card" }, addListBtn { "+ list" };

    juce::OwnedArray<TodoRow> todoRows;
    juce::OwnedArray<LinkRow> linkRows;
    juce::OwnedArray<CardRow> cardRows;
    juce::OwnedArray<juce::Label> colLabels;
    juce::OwnedArray<juce::TextButton> colDeleteBtns;

    int quoteIndex = 0;
    float quoteTime = 0.0f;
    int selectedKey = 0;
    float flashTime = 0.0f;
    int flashKind = 0;
    juce::Image texture;
    UndoBar undoBar { palette };
    // When set, every text the painter draws is also added here.
    std::vector<PaintedText>* paintLog = nullptr;

    // Replaceable outside layers: how links reach the desktop, where notes files come from,
    // and how the user is told why one was refused (a message box).
    taz::ProcessLauncher launcher = taz::launchDetached;
    NotesDialogOpener notesDialog;
    std::function<void(const juce::String& title, const juce::String& message)> tellUser;

private:
    void buildControls();
    void installIcons();
    void layoutCompact();
    void layoutFull();
    void layoutNotesPage(int W, int H);
    void layoutListPages(int W, int H);
    void layoutBoard(int W, int H);
    void layoutUndoBar();
    void fitCompactHeight();
    int columnWidth(int columns) const;
    void refreshStartButton();
    void loadSessionIntoControls();
    void followLoadedSession();
    void openNotesChooser(NotesDialog kind, std::function<void(const juce::File&)> done);
    // Rows replaced by a rebuild are kept until the next tick: the click that caused the
    // rebuild may still be running inside one of them.
    template <typename T>
    void retire(juce::OwnedArray<T>& rows);

    void paintCompact(juce::Graphics&);
    void paintFull(juce::Graphics&);
    void paintFocus(juce::Graphics&);
    void paintBoardColumns(juce::Graphics&);
    void paintTheory(juce::Graphics&);
    void paintQuote(juce::Graphics&);
    void paintHeader(juce::Graphics&);
    void say(juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, juce::Colour,
             juce::Justification, int maxLines = 1);
    void say(juce::Graphics&, const juce::String&, float x, float y, float w, float h, const juce::Font&, juce::Colour,
             juce::Justification);
    float pulse() const;
    int phaseLength() const;

    taz::SharedLooks& looks;
    juce::Point<float> paintOrigin; // where the graphics being painted sit in the window
    juce::TooltipWindow tooltips { this, 600 };
    std::vector<std::unique_ptr<juce::Component>> retired;
    // Column and place in it of each card row, as the board was when it was built.
    std::vector<juce::Point<int>> cardSlots;
    // The tree the controls were last filled from; a different one means a state was loaded.
    juce::ValueTree shownState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloEditor)
};
