#include "plugin_ui/AvailablePluginListWindow.h"

#include "app/AppServices.h"
#include "app/MainContentComponent.h"
#include "app/WindowPlace.h"
#include "app/WindowPlacement.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/TranslatedPluginTableModel.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/FilterGraphFormat.h"

AvailablePluginListWindow::AvailablePluginListWindow (MainContentComponent& ownerToTell, juce::AudioPluginFormatManager& formats)
    : DocumentWindow (TRANS ("Available Plugins"),
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      owner (ownerToTell)
{
    const auto onScreen = isDisplayAvailable();
    if (onScreen)
        addToDesktop();

    auto* settings = AppServices::userSettings();

    // A first scan looks in the factory folder too, beside the usual VST3 folders.
    for (auto* format : formats.getFormats())
        if (settings != nullptr && format->getName() == juce::VST3PluginFormat::getFormatName()
            && settings->getValue ("lastPluginScanPath_" + format->getName()).isEmpty())
            juce::PluginListComponent::setLastSearchPath (*settings, *format, getDefaultSearchPath (*format));

    auto& knownPlugins = AppServices::soundsPlayer()->getKnownPluginList();
    listComponent = new juce::PluginListComponent (formats, knownPlugins, getCrashRecordFile(), settings);
    tableTexts = std::make_unique<TranslatedPluginTableModel> (*listComponent, knownPlugins);
    listComponent->setSize (400, 600);
    setContentOwned (listComponent, true);
    updateTexts();

    // Wide enough for every column, so that none lies out of sight behind a horizontal scroll.
    const auto border = getContentComponentBorder();
    const auto widthForColumns = getListWidthForColumns() + border.getLeftAndRight();

    setResizable (true, false);
    setResizeLimits (300, 400, juce::jmax (800, widthForColumns), 1500);
    setTopLeftPosition (60, 60);

    // The place kept is shared with the settings window, whose width says nothing of the list's:
    // the window is never narrower than its columns when it opens. Where the screen is narrower,
    // the placement gives it what there is.
    if (settings != nullptr)
        restoreWindowPlace (*this, settings->getValue ("listWindowPos"));
    WindowPlacement::fit (*this, getBounds().withWidth (juce::jmax (getWidth(), widthForColumns)), false);

    if (onScreen)
        setVisible (true);
}

AvailablePluginListWindow::~AvailablePluginListWindow()
{
    if (auto* settings = AppServices::userSettings())
        settings->setValue ("listWindowPos", getWindowStateAsString());

    clearContentComponent();
}

void AvailablePluginListWindow::updateTexts()
{
    setName (TRANS ("Available Plugins"));

    // The framework's list names its button and columns once, and its button without the
    // translation function.
    listComponent->getOptionsButton().setButtonText (TRANS ("Options..."));
    auto& header = listComponent->getTableListBox().getHeader();
    const char* const columns[] = { NEEDS_TRANS ("Name"), NEEDS_TRANS ("Format"), NEEDS_TRANS ("Category"),
                                    NEEDS_TRANS ("Manufacturer"), NEEDS_TRANS ("Description") };
    for (int i = 0; i < header.getNumColumns (false) && i < (int) std::size (columns); ++i)
        header.setColumnName (header.getColumnIdOfIndex (i, false), TRANS (columns[i]));
}

int AvailablePluginListWindow::getListWidthForColumns() const
{
    // The list's margin of 2 pixels on either side, the table's outline and its vertical scroll bar.
    auto& table = listComponent->getTableListBox();
    return table.getHeader().getTotalWidth() + 2 * 2 + 2 * table.getOutlineThickness() + table.getViewport()->getScrollBarThickness();
}

void AvailablePluginListWindow::closeButtonPressed()
{
    owner.pluginListWindowClosed();
}

juce::File AvailablePluginListWindow::getCrashRecordFile()
{
    auto* settings = AppServices::userSettings();
    return settings != nullptr ? settings->getFile().getSiblingFile ("RecentlyCrashedPluginsList") : juce::File();
}

juce::FileSearchPath AvailablePluginListWindow::getDefaultSearchPath (juce::AudioPluginFormat& vst3Format)
{
    auto path = vst3Format.getDefaultLocationsToSearch();
    path.addIfNotAlreadyThere (FilterGraphFormat::getPlatformPluginsFolder());
    return path;
}
