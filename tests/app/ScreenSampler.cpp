/*
 * Opens a connection to an X display through library functions looked up at run time and measures
 * how much of a screen area is near black. The constructor connects only when all four functions
 * were found; otherwise the display stays null, darkShare answers 0.0 and the destructor closes
 * nothing. A null display is thus the sign of failure that the methods share.
 */
#include "app/ScreenSampler.h"

// Xlib's headers define short names as macros: they come after every other header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

/** The few calls of X11's library that a sample needs, from the library the framework loads. */
struct ScreenSampler::Library
{
    // Declared first because the pointers below are initialised from it in order, and they hold
    // only while the library stays loaded.
    juce::DynamicLibrary x11 { "libX11.so.6" };
    decltype (&XOpenDisplay) openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (x11.getFunction ("XOpenDisplay"));
    decltype (&XCloseDisplay) closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (x11.getFunction ("XCloseDisplay"));
    decltype (&XDefaultRootWindow) rootWindow = reinterpret_cast<decltype (&XDefaultRootWindow)> (x11.getFunction ("XDefaultRootWindow"));
    decltype (&XGetImage) getImage = reinterpret_cast<decltype (&XGetImage)> (x11.getFunction ("XGetImage"));

    bool isComplete() const { return openDisplay != nullptr && closeDisplay != nullptr && rootWindow != nullptr && getImage != nullptr; }
};

ScreenSampler::ScreenSampler (const juce::String& displayName) : library (std::make_unique<Library>())
{
    if (library->isComplete())
        display = library->openDisplay (displayName.toRawUTF8());
}

ScreenSampler::~ScreenSampler()
{
    if (display != nullptr)
        library->closeDisplay (static_cast<Display*> (display));
}

double ScreenSampler::darkShare (juce::Rectangle<int> area) const
{
    if (display == nullptr || area.isEmpty())
        return 0.0;

    auto* connection = static_cast<Display*> (display);
    auto* image = library->getImage (connection, library->rootWindow (connection), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                     (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0.0;

    int dark = 0, all = 0;
    // A 10 by 10 area is read at 0, 4 and 8 each way, so all becomes 9.
    for (int y = 0; y < area.getHeight(); y += 4)
        for (int x = 0; x < area.getWidth(); x += 4, ++all)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Integer mean of the three channels: 40, 40 and 39 give 39, which counts as dark,
            // while three times 40 does not.
            const auto brightness = ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) / 3;
            dark += brightness < 40 ? 1 : 0;
        }
    XDestroyImage (image);
    return all > 0 ? (double) dark / all : 0.0;
}
