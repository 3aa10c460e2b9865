#include "app/TranslatedLookAndFeel.h"

#include "app/Translations.h"

void TranslatedLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                                const juce::String& filename, juce::Image* icon,
                                                const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                                bool isDirectory, bool isItemSelected, int itemIndex,
                                                juce::DirectoryContentsDisplayComponent& list)
{
    // A row that has no size or time (a folder, or a file the list could not read) keeps none.
    const auto size = fileSizeDescription.isNotEmpty() && ! isDirectory ? Translations::fileSize (file.getSize()) : fileSizeDescription;
    const auto time = fileTimeDescription.isNotEmpty() ? Translations::fileTime (file.getLastModificationTime()) : fileTimeDescription;

    LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, size, time, isDirectory, isItemSelected, itemIndex, list);
}
