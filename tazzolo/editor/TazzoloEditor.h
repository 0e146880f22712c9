#pragma once
// Tazzolo's window. A full view (header, six tabs, the current page and a quote strip) and a
// compact timer strip; module switches decide which tabs and extras exist, six themes restyle
// it all. Every control reads and writes the processor's session tree, and the window follows
// a newly loaded tree (see changeListenerCallback).
//
// Data members are public, named as the rest of the system names them, so tests can reach
// the window's parts as a user would see them.
#include "editor/LinkOpener.h"
#include "editor/TazzoloLookAndFeel.h"
#include "editor/TazzoloRows.h"
#include "engine/MeterBallistics.h"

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

    std::vector<float> tunerBuf;
    float tunerFreq = 0.0f;
    float tunerCents = 0.0f;
    int tunerNote = -1;
    bool tunerValid = false;
    int tunerTicks = 0;

    juce::TextEditor notesEditor;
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

    juce::Component board;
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
    void layoutBoard(int W);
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
    void paintBoard(juce::Graphics&);
    void paintTheory(juce::Graphics&);
    void paintQuote(juce::Graphics&);
    float pulse() const;
    int phaseLength() const;

    taz::SharedLooks& looks;
    juce::TooltipWindow tooltips { this, 600 };
    std::vector<std::unique_ptr<juce::Component>> retired;
    // Column and place in it of each card row, as the board was when it was built.
    std::vector<juce::Point<int>> cardSlots;
    // The tree the controls were last filled from; a different one means a state was loaded.
    juce::ValueTree shownState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloEditor)
};
