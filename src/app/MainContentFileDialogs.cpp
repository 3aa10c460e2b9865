#include "app/MainContentComponent.h"

void MainContentComponent::launchFileChooser (const juce::String&, const juce::File&, int,
                                              const juce::WildcardFileFilter&, std::function<void (const juce::File&)>)
{
}

void MainContentComponent::chooseProjectFileToOpen() {}
void MainContentComponent::chooseProjectFileToSave() {}
void MainContentComponent::saveCurrentProject() {}
void MainContentComponent::chooseExportFile() {}
void MainContentComponent::chooseAutomataSettingsFileToOpen() {}
void MainContentComponent::chooseAutomataSettingsFileToSave() {}
void MainContentComponent::confirmDeleteAll() {}
