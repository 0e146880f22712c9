/*
 * Copies a window's pixels into opaque 32-bit values over a display connection opened and closed
 * within each call. The colour masks of the fetched image drive the conversion, so it is not tied
 * to one pixel format.
 */
#include "X11Capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantor::host
{
namespace
{
// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. The test for zero keeps an
// empty mask from looping forever.
int shiftOf(unsigned long mask)
{
    int s = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Scales a colour field of any width to 0..255. With mask 0xf800 the shift is 11 and max is 31, so
// a field of 16 gives 16 * 255 / 31 = 131. An empty mask would divide by zero, hence the early
// return.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto v = (pixel & mask) >> shiftOf(mask);
    const auto max = mask >> shiftOf(mask);
    return (std::uint32_t) (v * 255 / max);
}
} // namespace

void installX11ErrorHandler()
{
    static const bool installed = [] {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return true;
    }();
    (void) installed;
}

bool captureX11Window(unsigned long window, CapturedPixels& out)
{
    // Window ids are valid across the whole server, so a separate connection can read a window
    // that another one created.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;

    bool ok = false;
    XWindowAttributes attrs {};
    if (XGetWindowAttributes(display, (Window) window, &attrs) != 0 && attrs.map_state == IsViewable
        && attrs.width > 0 && attrs.height > 0)
    {
        XSync(display, False);
        if (XImage* image = XGetImage(display, (Window) window, 0, 0, (unsigned) attrs.width,
                                      (unsigned) attrs.height, AllPlanes, ZPixmap))
        {
            out.width = attrs.width;
            out.height = attrs.height;
            out.argb.resize((size_t) out.width * (size_t) out.height);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                {
                    const unsigned long p = XGetPixel(image, x, y);
                    out.argb[(size_t) y * (size_t) out.width + (size_t) x] =
                        0xff000000u | (channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8)
                        | channel(p, image->blue_mask);
                }
            // Frees the pixel data along with the image structure, so every pixel must have been
            // read by now.
            XDestroyImage(image);
            ok = true;
        }
    }
    XCloseDisplay(display);
    return ok;
}
} // namespace vantor::host
