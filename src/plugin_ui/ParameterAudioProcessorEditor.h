#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin_ui/ParameterControls.h"

#include <memory>

/** One row of a generic editor: the parameter's name, its control and its unit. */
class ParameterDisplayComponent : public juce::Component
{
public:
    ParameterDisplayComponent (juce::AudioProcessorGraph::Node& node, juce::AudioProcessorParameter& parameter,
                               const juce::ValueTree& parameterTree, int trackNumber);
    ~ParameterDisplayComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Brings a switch or slider row's curve buttons in line with the document. */
    void updateCurveButtons();

    juce::Label nameLabel, unitLabel;
    std::unique_ptr<juce::Component> control;
    ParameterControlKind controlKind = sliderControl;
};

/** The rows of a generic editor, stacked from the top. */
class ParametersPanel : public juce::Component
{
public:
    ParametersPanel (juce::AudioProcessorGraph::Node& node, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                     const juce::ValueTree& nodeTree, int trackNumber);
    ~ParametersPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::OwnedArray<ParameterDisplayComponent> rows;
};

/** The generic editor of a plug-in (the "Generic" window): one row per automatable parameter in a
    scrolling panel, each with a toggle, a two-way switch, a choice box or a slider, and, on switch
    and slider rows, the two buttons that bind the parameter to a curve over the canvas.

    It holds its graph node, so the node and its processor outlive it. It follows the curve flags
    of its node's tree in the document, so that a binding changed elsewhere (the parameter chooser)
    shows at once. Message thread.
*/
class ParameterAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::ValueTree::Listener
{
public:
    /** The editor of `node` on the track `trackNumber`, whose tree in the document is `nodeTree`. */
    ParameterAudioProcessorEditor (juce::AudioProcessorGraph::Node::Ptr node, juce::ValueTree nodeTree, int trackNumber);
    ~ParameterAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Brings every switch and slider row's curve buttons in line with the document, sending
        nothing back. */
    void updateCurveButtons();

    ParametersPanel& getPanel() noexcept        { return *panel; }
    juce::Viewport& getViewport() noexcept      { return viewport; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::AudioProcessorGraph::Node::Ptr node;
    juce::ValueTree nodeTree;
    juce::Viewport viewport;
    std::unique_ptr<ParametersPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterAudioProcessorEditor)
};
