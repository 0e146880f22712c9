// vantor-host: a console host for VST3 and LV2 plug-ins.
#include "Commands.h"

#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    // The main thread is the message thread: plug-ins are created, driven and shown on it.
    juce::ScopedJuceInitialiser_GUI juceInit;
    return vantor::host::cli::run(args);
}
