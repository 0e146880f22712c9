#pragma once
// Tazzolo's standalone keeps the whole session through a crash or a kill. Edits (lists,
// notes, timer buttons, themes, a loaded state...) are written soon; the session clock
// ("worked" and the countdown, moved once a second by the processor's tick inside a
// ClockTick) only every kClockMs.
#include "plugin/TazzoloIds.h"
#include "vantor/StandaloneAutosave.h"

class TazzoloAutosave : public vantor::StandaloneAutosave
{
public:
    TazzoloAutosave(juce::ValueTree& stateToWatch, Writer writerToUse)
        : StandaloneAutosave(stateToWatch, std::move(writerToUse), { taz::pWorked, taz::pLeft })
    {
    }
};
