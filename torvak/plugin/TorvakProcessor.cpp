#include "TorvakProcessor.h"
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TorvakProcessor(); }
