#pragma once
// Torvak's standalone keeps its sound through a crash or a kill: a knob move or a preset
// is written soon. Parameter moves reach the state tree (its PARAM children's "value")
// through the parameter tree's own flush timer on the message thread.
#include "vantor/StandaloneAutosave.h"

class TorvakAutosave : public vantor::StandaloneAutosave
{
public:
    TorvakAutosave(juce::ValueTree& stateToWatch, Writer writerToUse)
        : StandaloneAutosave(stateToWatch, std::move(writerToUse))
    {
    }
};
