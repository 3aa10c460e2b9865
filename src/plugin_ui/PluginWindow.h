#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** A desktop window showing one view of one node of a track's plug-in graph. The track graph
    owns its open windows and opens them through AudioTrackGraph::obtainPluginWindow.

    Five kinds: 0 "Normal" (the plug-in's own editor, or the generic editor when it has none),
    1 "Generic" (ParameterAudioProcessorEditor), 2 "Programs" (the names of its programs), 3 "IO"
    (no content) and 4 "Debug" (PluginDebugWindow). Whether a kind is open and where its window was
    last placed are kept in the node's properties ("uiopen_", "uiLastX_", "uiLastY_" + the kind's
    name), which the filter-graph file stores; the window reads them when it opens and writes them
    when it moves, opens and closes.

    Without a display (tests, tools) the window is built but not put on the desktop.
    Message thread.
*/
class PluginWindow : public juce::DocumentWindow
{
public:
    enum Kind { normal = 0, generic = 1, programs = 2, audioIO = 3, debug = 4 };

    /** Builds and shows the window; only AudioTrackGraph::obtainPluginWindow calls it, with its
        graph's track number, and appends the window to `windowList`, which owns it. */
    PluginWindow (juce::AudioProcessorGraph::Node::Ptr node, int kind, int trackNumber, juce::OwnedArray<PluginWindow>& windowList);
    ~PluginWindow() override;

    float getDesktopScaleFactor() const override { return 1.0f; }
    void moved() override;

    /** Marks the kind closed in the node and deletes the window through its list. */
    void closeButtonPressed() override;

    juce::AudioProcessorGraph::Node* getNode() const noexcept   { return node.get(); }
    int getKind() const noexcept                                { return kind; }
    int getTrackNumber() const noexcept                         { return trackNumber; }

    /** The kind's name; empty for a value outside 0..4. */
    static juce::String getTypeName (int kind);
    static juce::Identifier openPropertyName (int kind);
    static juce::Identifier lastXPropertyName (int kind);
    static juce::Identifier lastYPropertyName (int kind);

    /** The content for a kind, or null (kind 3 and unknown kinds); a generic editor edits the
        node's tree under the track `trackNumber` of the document. */
    static juce::AudioProcessorEditor* createEditorFor (juce::AudioProcessorGraph::Node::Ptr node, int kind, int trackNumber);

    /** The "Programs" content: one row per program, named after it ("Unnamed" when blank). */
    class ProgramAudioProcessorEditor : public juce::AudioProcessorEditor
    {
    public:
        explicit ProgramAudioProcessorEditor (juce::AudioProcessor& processor);
        ~ProgramAudioProcessorEditor() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::PropertyPanel panel;

        /** One program's row: its name only (choosing a program is not offered). */
        class PropertyComp : public juce::PropertyComponent, private juce::AudioProcessorListener
        {
        public:
            PropertyComp (const juce::String& name, juce::AudioProcessor& processor);
            ~PropertyComp() override;

            void refresh() override {}

        private:
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

            juce::AudioProcessor& owner;
        };
    };

    /** The height of the "Programs" content for `count` programs: 25 pixels each, within 25..400. */
    static int programsEditorHeight (int count);

private:
    juce::OwnedArray<PluginWindow>& windowList;
    juce::AudioProcessorGraph::Node::Ptr node;
    const int kind, trackNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
