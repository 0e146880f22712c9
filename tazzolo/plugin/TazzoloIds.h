#pragma once
// Names of the session tree, shared by the processor and the editor. Each identifier is
// built once at start-up, so look-ups never intern a string again.
#include <juce_data_structures/juce_data_structures.h>

namespace taz
{
// Root node and its properties.
inline const juce::Identifier kState { "TAZZOLO" };

inline const juce::Identifier pWorked { "worked" };
inline const juce::Identifier pRunning { "running" };
inline const juce::Identifier pMode { "mode" };
inline const juce::Identifier pLeft { "left" };
inline const juce::Identifier pWorkLen { "worklen" };
inline const juce::Identifier pBreakLen { "breaklen" };
inline const juce::Identifier pPomos { "pomos" };
inline const juce::Identifier pCoffee { "coffee" };
inline const juce::Identifier pTea { "tea" };
inline const juce::Identifier pNotes { "notes" };
inline const juce::Identifier pTrack { "track" };
inline const juce::Identifier pTheme { "theme" };
inline const juce::Identifier pTrim { "trim" };
inline const juce::Identifier pMin { "min" };
inline const juce::Identifier pEnBoard { "enBoard" };
inline const juce::Identifier pEnTheory { "enTheory" };
inline const juce::Identifier pEnNotes { "enNotes" };
inline const juce::Identifier pEnTodo { "enTodo" };
inline const juce::Identifier pEnInspo { "enInspo" };
inline const juce::Identifier pEnCoffee { "enCoffee" };
inline const juce::Identifier pEnVU { "enVU" };
inline const juce::Identifier pEnTrim { "enTrim" };
inline const juce::Identifier pEnTuner { "enTuner" };
inline const juce::Identifier pEnChime { "enChime" };
inline const juce::Identifier pFollow { "follow" };
inline const juce::Identifier pNotesSize { "notesSize" };

// List children of the root and the properties of their entries.
inline const juce::Identifier tTodos { "TODOS" };
inline const juce::Identifier tItem { "item" };
inline const juce::Identifier pText { "text" };
inline const juce::Identifier pDone { "done" };

inline const juce::Identifier tLinks { "LINKS" };
inline const juce::Identifier tLink { "link" };
inline const juce::Identifier pLabel { "label" };
inline const juce::Identifier pUrl { "url" };

inline const juce::Identifier tKanban { "KANBAN" };
inline const juce::Identifier tCol { "col" };
inline const juce::Identifier pName { "name" };
inline const juce::Identifier tCard { "card" };

// Timer phases stored in "mode".
enum Mode
{
    kModeReady = 0,
    kModeFocus = 1,
    kModeBreak = 2
};

// Transitions left in TazzoloProcessor::phaseEvent for the editor.
enum PhaseEvent
{
    kNoEvent = 0,
    kFocusEnded = 1,
    kBreakEnded = 2
};

// Chime notes at the transitions (MIDI, 69 = 440 Hz).
inline constexpr int kChimeFocusEnded = 81;
inline constexpr int kChimeBreakEnded = 76;
} // namespace taz
