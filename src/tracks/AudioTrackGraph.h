#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "tracks/AudioTrack.h"
#include "tracks/PluginThreadHold.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PluginWindow;

/** One track of the mixer as a document: the track's AudioTrack (the processor that mixes the
    gesture voices assigned to the track and runs its plug-in chain) and the chain itself, the
    audio input node, the plug-ins in signal order and the audio output node.

    A new graph builds its default chain: audio input, the factory "GainPlugin.vst3" and
    "PanPlugin.vst3" when they are installed, audio output, wired in that order on channels 0
    and 1. Plug-ins are created asynchronously; their completions arrive later on the message
    thread, in the order of the requests. A completion requested before the last clear or restore
    is dropped, so that a restored graph is never extended or rewired by what was asked for before
    it; and none reaches a graph that was destroyed.

    The graph saves and loads itself as a filter-graph element ("FILTERGRAPH" + number) in a
    ".filtergraph" file or inside a project. A file may load only built-in plug-ins, plug-ins of
    the known plug-in list and the factory plug-ins; anything else is skipped and reported.

    A change of the chain (a plug-in added, moved or removed, the chain cleared or rewired) reaches
    the render in one step, its buffers sized here on the message thread (see
    AudioTrack::ScopedChainChange): a track that plays is silent for a block that renders meanwhile.
    Plug-in instances are created and ended with their binary held (ScopedPluginThreadHold): a
    node taken out of the graph is kept until nothing else refers to it, and ends here.

    Threads: everything here is for the message thread, except setParameterForRender(), which the
    render thread calls for the parameter curves.
*/
class AudioTrackGraph : public juce::FileBasedDocument,
                        public juce::AudioProcessorListener,
                        public juce::ChangeListener,
                        private juce::AsyncUpdater
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** Builds the track and its default chain. `knownPlugins` (the engine's list) receives the
        factory plug-ins found while the chain is built and decides which plug-ins a file may
        load; without it only the built-in and factory plug-ins can be loaded from files.
    */
    AudioTrackGraph (juce::AudioPluginFormatManager& formatManager, int trackNumber,
                     juce::KnownPluginList* knownPlugins = nullptr);
    ~AudioTrackGraph() override;

    AudioTrack& getAudioTrack() noexcept                { return track; }
    const AudioTrack& getAudioTrack() const noexcept    { return track; }

    /** The number of the track; the render reads it to find a parameter curve's track. */
    int getTrackNumber() const noexcept                 { return trackNumber.load(); }
    void setTrackNumber (int newTrackNumber) noexcept   { trackNumber = newTrackNumber; }

    /** The node ids of the chain in signal order, from the audio input to the audio output. */
    const juce::Array<int>& getChainOrder() const noexcept  { return chainOrder; }

    //==============================================================================
    /** Removes every node and connection and marks the document changed. Plug-ins still being
        created for the graph are dropped when they arrive. */
    void clear();

    /** Empties the graph and asks for the default chain: audio input, audio output, then the
        factory gain and pan plug-ins. The document ends unchanged apart from those two plug-ins. */
    void addDefaultChain();

    /** Asks for the first VST3 plug-in of a file of the factory plug-in folder; a file that is
        missing or holds no VST3 plug-in adds nothing and says nothing. */
    void addDefaultPlugin (const juce::String& fileName);

    /** Asks for a plug-in, created asynchronously at the graph's rate and block size and placed
        in the chain at `position` when it arrives. */
    void addPluginAt (const juce::PluginDescription& description, juce::Point<double> position);

    /** The completion of every creation: adds the instance as a node (with the properties "x",
        "y" and "TrackID"), places it in the chain and rewires it. Without an instance the user
        is told "Couldn't create plugin" with `error`, and nothing changes. */
    void addPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                            juce::Point<double> position);

    /** Removes the node and every occurrence of its id from the chain order; returns how many
        occurrences there were. The chain's wiring is left to rebuildChainConnections(). */
    int removePluginNode (int nodeId);

    /** Puts back a plug-in that removePluginNode() took out, as writeNodeXml() wrote its node:
        the plug-in made again with its state and bus layout, under the same node id with the
        same properties, at `chainIndex` of the chain order (between the audio input and output),
        and the chain rewired. A plug-in that can no longer be made, or whose id is taken, is
        refused with the reason and changes nothing. The undo of a deletion uses it. */
    juce::Result restorePluginNode (const juce::XmlElement& filterElement, int chainIndex);

    /** Replaces every connection by links between neighbours of the chain order, on channels 0
        and 1, skipping whatever the graph refuses. */
    void rebuildChainConnections();

    /** Puts the chain's nodes in a new signal order and rewires them, as the chain editor does
        when a block is dragged to another place. The order must hold the chain's nodes, each once,
        with the audio input first and the audio output last (when they exist); anything else is
        refused (false) and changes nothing. The new wiring reaches the render in one step.
    */
    bool setChainOrder (const juce::Array<int>& newOrder);

    /** The node's "x" and "y" properties; (0, 0) for a node that does not exist. */
    juce::Point<double> getNodePosition (int nodeId) const;

    //==============================================================================
    // The plug-in windows of the graph's nodes, which the graph owns (AudioTrackGraphWindows.cpp)

    /** The node's window of that kind, opened when it is not open yet; null for a node without a
        processor. The window is given the graph's track number, so that its parameter editors
        find the node's tree in the document whatever made the node (nodes restored from a file
        carry no "TrackID", and every track's default chain uses the same node ids). */
    PluginWindow* obtainPluginWindow (Node::Ptr node, int kind);

    int getNumPluginWindows() const noexcept;
    PluginWindow* getPluginWindow (int index) const noexcept;

    /** Deletes every open plug-in window (their nodes keep them marked open). */
    void deletePluginWindows();

    //==============================================================================
    /** The graph as a filter-graph element named "FILTERGRAPH" + `number`. */
    std::unique_ptr<juce::XmlElement> createXml (int number) const;

    /** One "FILTER" element for a node, or none for a node that holds no plug-in instance. */
    std::unique_ptr<juce::XmlElement> writeNodeXml (const Node& node) const;

    /** The "INPUTS" or "OUTPUTS" element of a bus layout. */
    static std::unique_ptr<juce::XmlElement> writeBusLayoutXml (const juce::AudioProcessor::BusesLayout& layout, bool isInput);

    /** Replaces the graph's content by the element's: nodes, then connections; the document ends
        unchanged. Every plug-in is made first: when they do not include an audio input and an
        audio output the graph keeps what it had. Returns one line per "FILTER" element that was
        skipped and why, and a first line when the graph was kept (empty when everything loaded).
    */
    juce::StringArray restoreFromXml (const juce::XmlElement& graphElement);

    /** Fills the input or output part of `layout` from a "LAYOUT" element, adding or removing
        buses of `processor` as the element asks. */
    static void readBusLayoutXml (juce::AudioProcessor::BusesLayout& layout, juce::AudioProcessor& processor,
                                  const juce::XmlElement& layoutElement, bool isInput);

    /** Restores the graph from the element "FILTERGRAPH" + `stripIndex` in the project's
        "FilterGraphs"; a file without it leaves the graph as it is. Returns what was skipped. */
    juce::StringArray loadFromProjectFile (const juce::File& projectFile, int stripIndex);

    /** As loadFromProjectFile, from an already parsed project element. */
    juce::StringArray loadFromProjectXml (const juce::XmlElement& projectElement, int stripIndex);

    //==============================================================================
    /** Sets a parameter of a node's processor to a normalised value (clamped to 0..1; a value
        that is not finite is dropped) without telling the host. Returns false when the node or
        the parameter does not exist. Render thread: allocates nothing, never waits on the
        message thread for more than a pointer swap.
    */
    bool setParameterForRender (int nodeId, int parameterIndex, float normalisedValue) noexcept;

    /** Tells the user of a failure; by default a warning box. Tests replace it. */
    std::function<void (const juce::String& title, const juce::String& message)> onWarning;

    //==============================================================================
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    /** Ends the building of the chain (see AudioTrack::setChainBeingBuilt) once the messages
        already queued have been handled. */
    void finishChainLater();

    struct RenderNode
    {
        int nodeId;
        juce::AudioProcessor* processor;
    };

    void requestPlugin (const juce::PluginDescription& description, juce::Point<double> position);
    void removeAllNodes();
    void placeInChain (Node& node);
    void connectIfNew (int sourceId, int destinationId, int channel);
    void connectInputToOutput();
    bool replaceFromXml (const juce::XmlElement& graphElement, juce::StringArray& problems);
    void prepareForRestoredNode (juce::AudioProcessor&);
    std::unique_ptr<juce::AudioPluginInstance> createInstanceFromXml (const juce::XmlElement& filterElement,
                                                                      const juce::Array<int>& usedIds,
                                                                      juce::String& problem) const;
    static void readNodePropertiesXml (Node& node, const juce::XmlElement& filterElement);
    void deriveChainFromGraph();
    void restoreFinished();
    void restoreFinishedLater();
    void updateRenderNodes();
    void warn (const juce::String& title, const juce::String& message);
    double getCreationSampleRate() const;
    int getCreationBlockSize() const;
    void handleAsyncUpdate() override;

    static juce::RecentlyOpenedFilesList readRecentFiles();

    void deleteWindowsOfVanishedNodes();
    void reopenMarkedWindows();

    // The window list is defined with the windows, so that the graph's own files need not know them.
    struct PluginWindowList;
    struct PluginWindowListDeleter { void operator() (PluginWindowList*) const; };

    // Outlives the track: the nodes it took out end once the track's graph has let go of them.
    RetiredPluginNodes retiredPlugins;
    AudioTrack track;
    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList* knownPlugins;
    juce::Array<int> chainOrder;
    std::atomic<int> trackNumber;

    // Bumped by every clear or restore; a completion carrying an older value is dropped.
    int creationGeneration = 0;
    int pendingCreations = 0;   // plug-ins asked for in this generation and not arrived yet

    // The nodes the render may reach, kept alive here and swapped under the spin lock.
    std::vector<RenderNode> renderNodes;
    juce::ReferenceCountedArray<Node> renderNodeOwners;
    juce::SpinLock renderNodesLock;

    std::unique_ptr<PluginWindowList, PluginWindowListDeleter> pluginWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioTrackGraph)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackGraph)
};
