#pragma once
// Reads a window's pixels back from the X server, child windows included: a hosted
// plug-in's editor draws into its own native window, which a framework snapshot of the
// host's components would not see.
#include <cstdint>
#include <vector>

namespace vantor::host
{
struct CapturedPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb; // row by row, opaque
};

// `window` is the X11 window id. False when there is no display or the window is not viewable.
bool captureX11Window(unsigned long window, CapturedPixels& out);

// The framework installs its forgiving X error handler only in its own application
// class, which a console host does not use; without one, Xlib's default handler ends the
// process on the first harmless error (a window-manager atom missing under Xvfb). Call
// before opening windows.
void installX11ErrorHandler();
} // namespace vantor::host
