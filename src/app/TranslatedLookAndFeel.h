#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's default look: the framework's, with the file dialogs' sizes and dates in the
    current language, which the framework writes in English past the translation function.
    The application makes it the default while its windows exist. Message thread.
*/
class TranslatedLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    TranslatedLookAndFeel() = default;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslatedLookAndFeel)
};
