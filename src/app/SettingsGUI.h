#pragma once

#include "app/TranslatedTexts.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/OnDesktopWhileShownWindow.h"
#include "document/DisplayStyle.h"

#include <memory>

class AudioMediator;
class DisplayGestures;
class MainContentComponent;

/** The settings panel: how the canvas is drawn (all graphics or only the pitch curves, the grid
    and its densities, the pitch labels) and which audio device is used.

    A display change applies at once to the canvas's gesture layer and is written, without an
    undo step, into the document's "DisplaySettings", so that it is saved with the project. The
    panel starts from the gesture layer's current style. A device the user chooses is kept in the
    application settings under "audioDeviceState", from which the mixer window opens it at the
    next start.

    Owned by the main content and shown in the "Settings" window. Message thread.
*/
class SettingsGUI : public juce::Component,
                    public juce::Value::Listener,
                    private juce::ChangeListener
{
public:
    SettingsGUI (DisplayGestures* targetLayer, juce::AudioDeviceManager& deviceManager);
    ~SettingsGUI() override;

    /** Brings the panel's values into line with a project's display settings; values outside
        the panel's ranges are brought inside them. Each value that changes is then applied as if
        the user had changed it. */
    void setDisplayStyle (DisplayStyle style);

    /** Builds the property panel and the device selector again with the current translations;
        the values and the device stay. */
    void rebuildPanel();

    void valueChanged (juce::Value&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The bound values, in the panel's own terms (see the table of valueChanged). */
    juce::Value& getHorizontalLinesValue() noexcept    { return horizontalLines; }
    juce::Value& getVerticalLinesValue() noexcept      { return verticalLines; }
    juce::Value& getPitchStyleValue() noexcept         { return pitchStyle; }
    juce::Value& getDisplayChoiceValue() noexcept      { return displayChoice; }
    juce::Value& getGridValue() noexcept               { return grid; }

    juce::PropertyPanel* getPropertyPanel() const noexcept                       { return propertyPanel; }
    juce::ChoicePropertyComponent* getPitchStyleChoice() const noexcept          { return pitchStyleChoice; }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept             { return *deviceSelector; }

    /** The key of the application settings under which the chosen device is kept. */
    static constexpr const char* deviceStateKey = "audioDeviceState";

private:
    void buildPanel (bool firstBuild);
    void buildDeviceSelector();
    void translateDeviceSelectorTexts();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The framework's look, with labels wide enough for this panel's: the framework cuts
        them at 200 pixels whatever the panel's width. */
    struct PanelLookAndFeel final : public juce::LookAndFeel_V4
    {
        juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;
    };

    DisplayGestures* targetLayer;
    AudioMediator* hub;
    juce::AudioDeviceManager& devices;
    PanelLookAndFeel panelLook;   // outlives the components below, which draw with it
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::ConcertinaPanel concertina;
    juce::Array<juce::PropertyComponent*> gridProperties;
    juce::Array<juce::PropertyComponent*> appearanceProperties;
    juce::ChoicePropertyComponent* pitchStyleChoice = nullptr;
    juce::Value horizontalLines, verticalLines, pitchStyle, displayChoice, grid;
    juce::PropertyPanel* propertyPanel = nullptr;
    juce::Value advancedSettingsShown;   // the toggle state of the selector's "Show advanced settings..." button

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUI)
};

/** The "Settings" window that shows the settings panel. Its close button has the main content
    delete it, the panel staying with the main content; it keeps its place in the application
    settings under "listWindowPos". */
class SettingsGUIWindow : public juce::DocumentWindow,
                          public TranslatedTexts
{
public:
    SettingsGUIWindow (MainContentComponent& owner, juce::Component& panel);
    ~SettingsGUIWindow() override;

    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;
    void childBoundsChanged (juce::Component*) override;
    void updateTexts() override;

    /** The application settings' key of the window's place. */
    static constexpr const char* positionKey = "listWindowPos";

    /** The size of a new window, whose place was never saved. */
    static constexpr int defaultWidth = 560, defaultHeight = 720;

private:
    MainContentComponent* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUIWindow)
};

/** A plain resizable window whose close button only hides it; the main content shows the
    automata settings in one. It is on the desktop only while shown. */
class SettingsWindow : public OnDesktopWhileShownWindow,
                       public TranslatedTexts
{
public:
    /** `title` is the English text, shown in the current language. */
    SettingsWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, MainContentComponent& owner);

    void closeButtonPressed() override;
    void updateTexts() override;

private:
    MainContentComponent* owner;
    juce::String titleKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
