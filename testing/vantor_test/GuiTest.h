#pragma once
// Helpers for tests that show real windows (label gui).
#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace vantor::test
{
// Replaces Xlib's default error handler, which ends the process, with one that lets an
// error pass, as hosts and the standalone shell do. Safe to call more than once.
inline void tolerateXErrors()
{
    static const bool installed = [] {
        juce::Desktop::getInstance(); // opens the display (and loads Xlib)
        if (void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        {
            using Handler = int (*)(void*, void*);
            using SetHandler = Handler (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
                set([](void*, void*) { return 0; });
            dlclose(xlib);
        }
        return true;
    }();
    juce::ignoreUnused(installed);
}
} // namespace vantor::test
