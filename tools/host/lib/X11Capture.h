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
} // namespace vantor::host
