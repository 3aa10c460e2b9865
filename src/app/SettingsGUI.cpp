#include "app/SettingsGUI.h"

#include "app/AppServices.h"
#include "app/MainContentComponent.h"
#include "app/ScribtoneApp.h"
#include "app/WindowPlace.h"
#include "app/WindowPlacement.h"
#include "canvas/DisplayGestures.h"
#include "document/AudioMediator.h"
#include "plugin_ui/WarningBox.h"

namespace
{
void refreshMainMenu()
{
    if (auto* window = ScribtoneApp::getMainWindow())
        window->refreshMenuBar();
}

int clampedInt (const juce::var& value, int lowest, int highest, int fallback)
{
    const auto number = (double) value;
    if (! std::isfinite (number))
        return fallback;
    return juce::jlimit (lowest, highest, (int) number);
}

const juce::StringArray pitchStyleValues { "PitchMidics", "PitchNames", "PitchFrequency" };

/** Calls `visit` for every component of the type inside `parent`, at any depth. */
template <typename ChildType, typename Visit>
void forEachChildOfType (juce::Component& parent, Visit&& visit)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            visit (*found);
        forEachChildOfType<ChildType> (*child, visit);
    }
}
} // namespace

SettingsGUI::SettingsGUI (DisplayGestures* layer, juce::AudioDeviceManager& deviceManager)
    : targetLayer (layer),
      hub (ScribtoneApp::getAudioMediator()),
      devices (deviceManager)
{
    setLookAndFeel (&panelLook);

    buildDeviceSelector();

    // The panel shows what the canvas is drawn with, so that every choice it offers is a change.
    const auto style = targetLayer != nullptr ? targetLayer->getDisplayStyle() : DisplayStyle();
    displayChoice.referTo (juce::Value (juce::var (style.onlyPitchCurvesAreDisplayed)));
    grid.referTo (juce::Value (juce::var (style.shouldShowGrid)));
    horizontalLines.referTo (juce::Value (juce::var ((int) style.horizLinesPerOct)));
    verticalLines.referTo (juce::Value (juce::var ((int) style.vertLinesPerSec)));
    pitchStyle.referTo (juce::Value (juce::var (style.pitchStyle)));

    addAndMakeVisible (concertina);
    buildPanel (true);
    advancedSettingsShown.addListener (this);

    devices.addChangeListener (this);
}

SettingsGUI::~SettingsGUI()
{
    devices.removeChangeListener (this);
    for (auto* value : { &horizontalLines, &verticalLines, &pitchStyle, &displayChoice, &grid, &advancedSettingsShown })
        value->removeListener (this);
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> SettingsGUI::PanelLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The labels take up to 55 % of the row, and at most what the longest one needs.
    constexpr int widestLabel = 290;
    const int labelWidth = juce::jmin (widestLabel, component.getWidth() * 55 / 100);
    return { labelWidth, 1, component.getWidth() - labelWidth - 1, component.getHeight() - 3 };
}

//==============================================================================
void SettingsGUI::buildPanel (bool firstBuild)
{
    propertyPanel = new juce::PropertyPanel (TRANS ("Project Settings"));

    // The first build names the display choice with a trailing blank; both spellings are keys of
    // the translation files.
    appearanceProperties.add (new juce::ChoicePropertyComponent (displayChoice,
                                                                 firstBuild ? TRANS ("Display on page: ") : TRANS ("Display on page:"),
                                                                 { TRANS ("All the graphics"), TRANS ("Only the pitch curves (and no rectangles)") },
                                                                 { juce::var (false), juce::var (true) }));
    displayChoice.addListener (this);
    appearanceProperties.add (new juce::BooleanPropertyComponent (grid, TRANS ("Show grid"), TRANS ("Y / N")));
    grid.addListener (this);
    propertyPanel->addSection (TRANS ("Appearance"), appearanceProperties);

    gridProperties.add (new juce::SliderPropertyComponent (horizontalLines, TRANS ("Horiz. lines per octave (default 12)"), 1.0, 72.0, 1.0));
    horizontalLines.addListener (this);
    gridProperties.add (new juce::SliderPropertyComponent (verticalLines, TRANS ("Vertical lines per second (default 1)"), 1.0, 25.0, 1.0));
    verticalLines.addListener (this);
    propertyPanel->addSection (TRANS ("Grid Settings"), gridProperties);

    pitchStyleChoice = new juce::ChoicePropertyComponent (pitchStyle, TRANS ("Midics / Notes / Freq "),
                                                          { TRANS ("Midics"), TRANS ("Note Names"), TRANS ("Frequency") },
                                                          { juce::var ("PitchMidics"), juce::var ("PitchNames"), juce::var ("PitchFrequency") });
    pitchStyle.addListener (this);
    propertyPanel->addSection (TRANS ("Pitch Style"), { pitchStyleChoice });

    concertina.addPanel (-1, propertyPanel, true);
    concertina.setMaximumPanelSize (propertyPanel, propertyPanel->getTotalContentHeight());
}

void SettingsGUI::rebuildPanel()
{
    concertina.removePanel (propertyPanel);   // deletes it with its property components
    propertyPanel = nullptr;
    gridProperties.clear();
    appearanceProperties.clear();
    pitchStyleChoice = nullptr;

    buildPanel (false);

    // The framework's selector names its rows when it is built, and again only for a device
    // type it has not shown yet.
    buildDeviceSelector();
    resized();
}

void SettingsGUI::buildDeviceSelector()
{
    // A selector built again shows the advanced settings when the one it replaces did.
    const bool showAdvanced = deviceSelector != nullptr && (bool) advancedSettingsShown.getValue();

    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (devices, 0, 2, 0, 2, false, false, true, true);
    addAndMakeVisible (*deviceSelector);

    if (showAdvanced)
        forEachChildOfType<juce::TextButton> (*deviceSelector, [] (juce::TextButton& button)
        {
            if (button.getClickingTogglesState())
                button.setToggleState (true, juce::sendNotificationSync);
        });

    translateDeviceSelectorTexts();
}

void SettingsGUI::translateDeviceSelectorTexts()
{
    // The texts the framework's selector writes without the translation function: the name of
    // its advanced settings' button once clicked, and the buffer sizes ("512 samples (10.7 ms)").
    static const juce::String samples (" samples (");

    forEachChildOfType<juce::TextButton> (*deviceSelector, [this] (juce::TextButton& button)
    {
        if (! button.getClickingTogglesState())
            return;

        // It names itself anew after each click: its state is watched (the selector builds a
        // new one for another type of device).
        if (! advancedSettingsShown.refersToSameSourceAs (button.getToggleStateValue()))
            advancedSettingsShown.referTo (button.getToggleStateValue());
        button.setButtonText (button.getToggleState() ? TRANS ("Hide advanced settings...") : TRANS ("Show advanced settings..."));
    });

    forEachChildOfType<juce::ComboBox> (*deviceSelector, [] (juce::ComboBox& box)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (const auto text = box.getItemText (i); text.contains (samples) && text.endsWith (" ms)"))
                box.changeItemText (box.getItemId (i), text.upToFirstOccurrenceOf (samples, false, false) + " " + TRANS ("samples")
                                                       + " (" + text.fromFirstOccurrenceOf (samples, false, false));
        box.setSelectedId (box.getSelectedId(), juce::dontSendNotification);
    });
}

void SettingsGUI::setDisplayStyle (DisplayStyle style)
{
    displayChoice = style.onlyPitchCurvesAreDisplayed;
    grid = style.shouldShowGrid;
    horizontalLines = clampedInt (style.horizLinesPerOct, 1, 72, 12);
    verticalLines = clampedInt (style.vertLinesPerSec, 1, 25, 1);

    if (DisplayStyle::isKnownPitchStyle (style.pitchStyle))
        pitchStyle = style.pitchStyle;

    if (pitchStyleChoice != nullptr)
        pitchStyleChoice->refresh();
    repaint();
}

void SettingsGUI::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (advancedSettingsShown))
    {
        translateDeviceSelectorTexts();
        return;
    }

    if (targetLayer == nullptr)
        return;

    auto& style = targetLayer->getDisplayStyle();
    juce::String key;
    juce::var stored;

    if (value.refersToSameSourceAs (horizontalLines))
    {
        const auto lines = clampedInt (value.getValue(), 1, 72, 12);
        style.horizLinesPerOct = (float) lines;
        key = "horizLinesPerOct";
        stored = lines;
    }
    else if (value.refersToSameSourceAs (verticalLines))
    {
        const auto lines = clampedInt (value.getValue(), 1, 25, 1);
        style.vertLinesPerSec = (float) lines;
        key = "vertLinesPerSec";
        stored = lines;
    }
    else if (value.refersToSameSourceAs (grid))
    {
        const bool shown = value.getValue();
        style.setGridShown (shown);
        key = "shouldShowGrid";
        stored = shown;
    }
    else if (value.refersToSameSourceAs (displayChoice))
    {
        const bool onlyCurves = value.getValue();
        style.onlyPitchCurvesAreDisplayed = onlyCurves;
        key = "onlyPitchCurvesAreDisplayed";
        stored = onlyCurves;
    }
    else if (value.refersToSameSourceAs (pitchStyle))
    {
        const auto text = value.toString();
        if (! pitchStyleValues.contains (text))
            return;
        style.pitchStyle = text;
        key = "pitchStyle";
        stored = text;
    }
    else
    {
        return;
    }

    if (hub != nullptr)
        hub->setDisplaySetting (key, stored);

    targetLayer->repaint();
}

void SettingsGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The selector fills its lists again on the same message: they are translated once it has.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<SettingsGUI> (this)]
    {
        if (safeThis != nullptr)
            safeThis->translateDeviceSelectorTexts();
    });

    // Only a device the user chose has explicit settings; the defaults opened at start-up have
    // none, and a saved choice restored at start-up is already what is stored.
    auto chosen = devices.createStateXml();
    if (chosen == nullptr || ScribtoneApp::getApp() == nullptr)
        return;

    auto* settings = ScribtoneApp::getAppProperties().getUserSettings();
    if (settings == nullptr)
        return;

    const auto stored = settings->getXmlValue (deviceStateKey);
    if (stored != nullptr && stored->isEquivalentTo (chosen.get(), false))
        return;

    settings->setValue (deviceStateKey, chosen.get());
    settings->saveIfNeeded();
}

void SettingsGUI::visibilityChanged()
{
    // Showing another window hides the panel, but while the "Settings" window shows it, the
    // window would go blank: the panel comes back.
    if (isVisible() || findParentComponentOfClass<SettingsGUIWindow>() == nullptr)
        return;

    juce::Component::SafePointer<SettingsGUI> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* panel = safeThis.getComponent())
            if (panel->findParentComponentOfClass<SettingsGUIWindow>() != nullptr)
                panel->setVisible (true);
    });
}

//==============================================================================
void SettingsGUI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
}

void SettingsGUI::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (h, (int) (h / 1.5));
    deviceSelector->setBounds (0, h - s, w, s);
    concertina.setBounds (0, 0, w, h - s);
}

//==============================================================================
void SettingsGUIWindow::updateTexts()
{
    setName (TRANS ("Settings"));
}

void SettingsWindow::updateTexts()
{
    setName (TRANS (titleKey));
}

SettingsGUIWindow::SettingsGUIWindow (MainContentComponent& ownerToTell, juce::Component& panel)
    : DocumentWindow (TRANS ("Settings"), AppServices::displayStyleColour (2),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      owner (&ownerToTell)
{
    if (isDisplayAvailable())
        addToDesktop();

    setContentNonOwned (&panel, false);
    panel.setVisible (true);
    setResizable (true, false);
    setResizeLimits (300, 400, 800, 1500);
    // The limits alone would make a new window 300 by 400, which squeezes the rows and cuts
    // their labels: a new window opens large enough for them.
    setBounds (60, 60, defaultWidth, defaultHeight);

    // An empty or unreadable place leaves the window where it is. Wherever it is, it lies on the
    // screen, which may be smaller than the one it was closed on.
    if (ScribtoneApp::getApp() != nullptr)
        if (auto* settings = ScribtoneApp::getAppProperties().getUserSettings())
            restoreWindowPlace (*this, settings->getValue (positionKey));
    WindowPlacement::fit (*this);

    setVisible (true);
}

SettingsGUIWindow::~SettingsGUIWindow()
{
    if (ScribtoneApp::getApp() != nullptr)
        if (auto* settings = ScribtoneApp::getAppProperties().getUserSettings())
            settings->setValue (positionKey, getWindowStateAsString());

    clearContentComponent();
}

void SettingsGUIWindow::childBoundsChanged (juce::Component* child)
{
    // The panel is the main content's child when no window shows it, and the content may lay it
    // out for itself: while this window shows it, it fills the window.
    if (child != nullptr && child == getContentComponent())
    {
        const auto area = getContentComponentBorder().subtractedFrom (getLocalBounds());
        if (child->getBounds() != area)
            child->setBounds (area);
        return;
    }

    DocumentWindow::childBoundsChanged (child);
}

void SettingsGUIWindow::activeWindowStatusChanged()
{
    refreshMainMenu();
}

void SettingsGUIWindow::closeButtonPressed()
{
    owner->settingsWindowClosed();   // deletes this window
}

//==============================================================================
SettingsWindow::SettingsWindow (const juce::String& title, juce::Colour background, int buttons, MainContentComponent& ownerToTell)
    : OnDesktopWhileShownWindow (TRANS (title), background, buttons), owner (&ownerToTell), titleKey (title)
{
    setResizable (true, false);
    setResizeLimits (300, 400, 800, 1500);
    setBounds (60, 60, getWidth(), getHeight());
}

void SettingsWindow::closeButtonPressed()
{
    setVisible (false);
    refreshMainMenu();
}
