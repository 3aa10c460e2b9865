/*
 * Builds a window around one node and keeps its place and open state in the node's properties. The
 * constructor makes the content through createEditorFor(), restores or picks a position and marks
 * the kind open; moved() and closeButtonPressed() keep those properties current afterwards. The
 * window holds a counted reference to the node, so the processor stays alive while its editor
 * exists. Closing the window means removing it from the list that owns it.
 */
#include "plugin_ui/PluginWindow.h"

#include "app/AppServices.h"
#include "app/WindowPlacement.h"
#include "document/AudioMediator.h"
#include "plugin_ui/ParameterAudioProcessorEditor.h"
#include "plugin_ui/PluginDebugWindow.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/FilterGraphFormat.h"

namespace
{
    constexpr int programRowHeight = 25;
}

juce::String PluginWindow::getTypeName (int kind)            { return FilterGraphFormat::windowKindName (kind); }
juce::Identifier PluginWindow::openPropertyName (int kind)   { return FilterGraphFormat::openPropertyName (kind); }
juce::Identifier PluginWindow::lastXPropertyName (int kind)  { return FilterGraphFormat::lastXPropertyName (kind); }
juce::Identifier PluginWindow::lastYPropertyName (int kind)  { return FilterGraphFormat::lastYPropertyName (kind); }

// The base class is built first, so it can still read the name through `shownNode` before the
// member takes the pointer over; the body must use `node`.
PluginWindow::PluginWindow (juce::AudioProcessorGraph::Node::Ptr shownNode, int windowKind, int track, juce::OwnedArray<PluginWindow>& list)
    : DocumentWindow (shownNode->getProcessor()->getName(),
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      windowList (list),
      node (std::move (shownNode)),
      kind (windowKind),
      trackNumber (track)
{
    const auto onScreen = isDisplayAvailable();
    if (onScreen)
        addToDesktop();

    setSize (400, 300);

    if (auto* editor = createEditorFor (node, kind, trackNumber))
        setContentOwned (editor, true);

    auto& properties = node->properties;
    auto& random = juce::Random::getSystemRandom();
    // Both coordinates are read before the window is placed, because placing it can call moved(),
    // which writes the same properties. A missing one is picked at random from 0 to 499.
    const auto y = properties.contains (lastYPropertyName (kind)) ? (int) properties[lastYPropertyName (kind)] : random.nextInt (500);
    const auto x = properties.contains (lastXPropertyName (kind)) ? (int) properties[lastXPropertyName (kind)] : random.nextInt (500);
    // A random place, or one kept from a larger screen, may put part of the window off this one.
    WindowPlacement::fit (*this, getBounds().withPosition (x, y), false);

    properties.set (openPropertyName (kind), true);

    if (onScreen)
        setVisible (true);
}

PluginWindow::~PluginWindow()
{
    // The editor must go while `node` still holds the processor: left to the base class, it would
    // be deleted after that reference was released.
    clearContentComponent();
}

void PluginWindow::moved()
{
    node->properties.set (lastXPropertyName (kind), getX());
    node->properties.set (lastYPropertyName (kind), getY());
}

void PluginWindow::closeButtonPressed()
{
    // removeObject() deletes this window, so the property is set first and nothing may touch a
    // member afterwards. The destructor leaves the property alone, so a window deleted by other
    // means stays marked open.
    node->properties.set (openPropertyName (kind), false);
    windowList.removeObject (this);
}

juce::AudioProcessorEditor* PluginWindow::createEditorFor (juce::AudioProcessorGraph::Node::Ptr node, int kind, int trackNumber)
{
    auto* processor = node->getProcessor();

    if (kind == normal)
    {
        // The processor keeps its active editor under its own lock.
        if (auto* editor = processor->createEditorIfNeeded())
            return editor;

        // Only this local copy changes: the window keeps its own kind, and with it the property
        // names of "Normal".
        kind = generic;
    }

    switch (kind)
    {
        case generic:
        {
            juce::ValueTree nodeTree;
            if (auto* hub = AppServices::audioMediator())
                nodeTree = hub->getParameterTree ({ {}, trackNumber, (int) node->nodeID.uid, -1 });

            return new ParameterAudioProcessorEditor (node, nodeTree, trackNumber);
        }
        case programs:  return new ProgramAudioProcessorEditor (*processor);
        case debug:     return new PluginDebugWindow (*processor);
        default:        return nullptr;
    }
}

int PluginWindow::programsEditorHeight (int count)
{
    // For example, 0 programs give 25, 4 give 100, and 20 give 400 instead of 500, with the panel
    // scrolling over the rest.
    return juce::jlimit (programRowHeight, 400, count * programRowHeight);
}

//==============================================================================
PluginWindow::ProgramAudioProcessorEditor::ProgramAudioProcessorEditor (juce::AudioProcessor& processor)
    : AudioProcessorEditor (processor)
{
    setOpaque (true);
    addAndMakeVisible (panel);

    juce::Array<juce::PropertyComponent*> rows;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i).trim();
        rows.add (new PropertyComp (name.isNotEmpty() ? name : TRANS ("Unnamed"), processor));
    }

    panel.addProperties (rows);
    setSize (400, programsEditorHeight (rows.size()));
}

PluginWindow::ProgramAudioProcessorEditor::~ProgramAudioProcessorEditor() = default;

void PluginWindow::ProgramAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void PluginWindow::ProgramAudioProcessorEditor::resized()
{
    panel.setBounds (getLocalBounds());
}

PluginWindow::ProgramAudioProcessorEditor::PropertyComp::PropertyComp (const juce::String& name, juce::AudioProcessor& processor)
    : PropertyComponent (name, programRowHeight), owner (processor)
{
    owner.addListener (this);
}

PluginWindow::ProgramAudioProcessorEditor::PropertyComp::~PropertyComp()
{
    // The processor keeps a plain pointer to each listener, so the row must sign off before it is
    // gone, even though its callbacks do nothing.
    owner.removeListener (this);
}
