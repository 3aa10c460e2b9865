// The parts of a track strip: its cover, its two toggles, its tooltip line, and the title bar and
// plug-in list of touch devices.
#include "plugin_ui/TrackEditor.h"

#include "app/AppServices.h"
#include "plugin_ui/PluginUiImages.h"

namespace
{
    // Three bars, 4 units high with tops at 0, 8 and 16, so the shape fills a 20 by 20 square.
    juce::Path burgerShape()
    {
        juce::Path path;
        for (int line = 0; line < 3; ++line)
            path.addRoundedRectangle (0.0f, (float) line * 8.0f, 20.0f, 4.0f, 2.0f);
        return path;
    }

    // A body with two prongs above and a cable below, 20 units high from y 0 to 20.
    juce::Path plugShape()
    {
        juce::Path path;
        path.addRoundedRectangle (3.0f, 6.0f, 14.0f, 9.0f, 2.0f);
        path.addRectangle (6.0f, 0.0f, 2.5f, 6.0f);
        path.addRectangle (11.5f, 0.0f, 2.5f, 6.0f);
        path.addRectangle (9.0f, 15.0f, 2.0f, 5.0f);
        return path;
    }
}

void OverlayComp::paint (juce::Graphics& g)
{
    // The selected strip gets a fully transparent fill, so it shows unchanged; the alpha of 0x66
    // out of 0xff covers the others with 40 percent grey.
    g.fillAll (selected ? juce::Colours::transparentBlack : juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x66));
}

void ToggleLoudSpeaker::paintButton (juce::Graphics& g, bool, bool)
{
    PluginUiImages::drawStretched (g, PluginUiImages::getLoudspeaker (getToggleState()), getLocalBounds().toFloat());
}

void ToggleEye::paintButton (juce::Graphics& g, bool, bool)
{
    PluginUiImages::drawStretched (g, PluginUiImages::getEye (getToggleState()), getLocalBounds().toFloat());
}

//==============================================================================
TrackEditor::TooltipBar::TooltipBar()
{
    // With clicks let through, the mouse over this line finds the component behind it and not the
    // bar itself.
    setInterceptsMouseClicks (false, false);
}

void TrackEditor::TooltipBar::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    // A light ground, so that the black text reads on the dark strip.
    g.fillAll (juce::Colour (0xffd3d3d3));
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) getHeight() * 0.75f, juce::Font::bold));
    g.drawText (text, 10, 0, getWidth() - 12, getHeight(), juce::Justification::centredLeft, true);
}

void TrackEditor::TooltipBar::timerCallback()
{
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.getComponentUnderMouse();
    juce::String newText;

    // With nothing under the mouse the cast yields null. In that case, during a drag, or when a
    // modal component blocks the one below, newText stays empty and the line is cleared.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
        if (! source.isDragging() && ! under->isCurrentlyBlockedByAnotherModalComponent())
            newText = client->getTooltip();

    // The timer comes round ten times a second, so the line is repainted only when its text
    // differs.
    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

//==============================================================================
TrackEditor::TitleBarComponent::TitleBarComponent (TrackEditor& strip)
    : owner (strip),
      burgerButton ("burgerButton", juce::Colour (0xffd3d3d3), juce::Colour (0xffd3d3d3), juce::Colours::white),
      pluginButton ("pluginButton", juce::Colour (0xffd3d3d3), juce::Colour (0xffd3d3d3), juce::Colours::white)
{
    burgerButton.setShape (burgerShape(), false, true, false);
    pluginButton.setShape (plugShape(), false, true, false);

    // Both buttons report to the same buttonClicked(), which tells them apart by address.
    for (auto* button : { &burgerButton, &pluginButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    addAndMakeVisible (titleLabel);
}

void TrackEditor::TitleBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (AppServices::displayStyleColour (3));
}

void TrackEditor::TitleBarComponent::resized()
{
    auto area = getLocalBounds();
    // Each button is a 20-pixel square centred in a 40-pixel end of the bar. The second end is cut
    // from what the first left, so on a narrow bar the plug-in button shrinks first and the title
    // may get no width.
    burgerButton.setBounds (area.removeFromLeft (juce::jmin (40, area.getWidth())).withSizeKeepingCentre (20, 20));
    pluginButton.setBounds (area.removeFromRight (juce::jmin (40, area.getWidth())).withSizeKeepingCentre (20, 20));
    titleLabel.setFont (juce::Font ((float) getHeight() * 0.5f));
    titleLabel.setBounds (area);
}

void TrackEditor::TitleBarComponent::buttonClicked (juce::Button* button)
{
    owner.openSidePanel (button == &burgerButton ? owner.getSettingsPanel() : owner.getPluginPanel());
}

//==============================================================================
TrackEditor::PluginListBoxModel::PluginListBoxModel (juce::ListBox& listBox, juce::KnownPluginList& known)
    : list (listBox), knownPlugins (known)
{
    // Changes to the known plug-ins arrive in changeListenerCallback(), which makes the list ask
    // for its row count again.
    knownPlugins.addChangeListener (this);
    // True includes nested children: a press lands on a row's component, not on the list itself.
    list.addMouseListener (this, true);
}

TrackEditor::PluginListBoxModel::~PluginListBoxModel()
{
    // The list and the known plug-ins both outlive this model, so they must not keep pointers to
    // it.
    list.removeMouseListener (this);
    knownPlugins.removeChangeListener (this);
}

int TrackEditor::PluginListBoxModel::getNumRows()
{
    return knownPlugins.getNumTypes();
}

void TrackEditor::PluginListBoxModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    g.fillAll (juce::Colour (rowIsSelected ? 0xff42a2c8 : 0xff263238));

    const auto types = knownPlugins.getTypes();
    g.setColour (rowIsSelected ? juce::Colours::black : juce::Colours::white);
    // A list box may ask for rows past the last one; those get the ground and the dividing line
    // but no name.
    if (juce::isPositiveAndBelow (rowNumber, types.size()))
        g.drawFittedText (types.getReference (rowNumber).name, 0, 0, width, height - 2, juce::Justification::centred, 1);

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (0, height - 1, width, 1);
}

juce::var TrackEditor::PluginListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    // An empty description keeps the list box from starting a drag.
    if (! pressWasOverSelectedRow || selectedRows.isEmpty())
        return {};

    // With the third row selected this is "PLUGIN: 2", which TrackEditor::itemDropped() reads back
    // as an index into the known plug-ins. Of several selected rows only the first is dragged.
    return "PLUGIN: " + juce::String (selectedRows[0]);
}

void TrackEditor::PluginListBoxModel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
}

void TrackEditor::PluginListBoxModel::mouseDown (const juce::MouseEvent& e)
{
    // The event comes in the coordinates of the row that was pressed, so it is converted to the
    // list's. Below the last row the row number is -1 and the flag becomes false.
    const auto position = e.getEventRelativeTo (&list).getPosition();
    const auto row = list.getRowContainingPosition (position.x, position.y);
    pressWasOverSelectedRow = row >= 0 && list.isRowSelected (row);
}
