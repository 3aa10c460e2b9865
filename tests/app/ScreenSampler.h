#pragma once

#include <juce_graphics/juce_graphics.h>

/** Pictures of part of an X display's screen, taken fast enough (a few milliseconds each) to see
    what shows for a moment only, such as a window drawn black before its program draws it.
    Through X11's own library on a connection of its own; not usable when the display cannot be
    reached.
*/
class ScreenSampler
{
public:
    explicit ScreenSampler (const juce::String& displayName);
    ~ScreenSampler();

    bool isOpen() const noexcept { return display != nullptr; }

    /** The share of the area's pixels (every fourth in each direction) that are near black. */
    double darkShare (juce::Rectangle<int> area) const;

private:
    struct Library;
    std::unique_ptr<Library> library;
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScreenSampler)
};
