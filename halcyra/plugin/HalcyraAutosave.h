#pragma once
// Halcyra's standalone keeps the sound, the conversation, the colour scheme and the snake
// high score through a crash or a kill: any change of the state tree is written soon.
// Parameter moves reach the tree through the parameter tree's own flush timer.
#include "vantor/StandaloneAutosave.h"

class HalcyraAutosave : public vantor::StandaloneAutosave
{
public:
    HalcyraAutosave(juce::ValueTree& stateToWatch, Writer writerToUse)
        : StandaloneAutosave(stateToWatch, std::move(writerToUse))
    {
    }
};
