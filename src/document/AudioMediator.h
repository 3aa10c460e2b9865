#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "canvas/ParamEnvelopeEditor.h"
#include "document/AssetPath.h"
#include "document/Gesture.h"
#include "document/GestureNameIndex.h"
#include "document/PluginParamAddress.h"
#include "document/ProjectFile.h"
#include "engine/AudioMosaic.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class SoundsPlayer;

/** The document hub: holds the document tree and its undo manager, owns every gesture component
    and every parameter curve, remembers the current gesture and the sound selected in the side
    bar, keeps one analysed sample per sound and runs the worker pool "Pool" the analyses run on.

    It listens to its own tree and keeps the gesture components in step with it, so that undo and
    redo rebuild the canvas by themselves. 500 ms after an edit, or once no mouse button is held
    from then on, it starts a new undo transaction: one stroke, drag or resize is one undo step.
    The timer that does so runs only between an edit and that transaction.

    The engine's polyphony follows the gesture components: whenever one is made, deleted, moved or
    resized (an edit, an undo or redo, an open, a zoom), the hub counts again once the message
    thread is free, so that a piece sounds the same however it was made.

    Everything here runs on the message thread. The one exception is the list of parameter curves,
    which the audio thread reads while holding getParamEditorsLock(): the hub changes that list
    only by swapping in a list built beforehand, without queueing on the lock (render_lock), and
    deletes removed curves after letting go of it.
*/
class AudioMediator : public juce::ChangeBroadcaster,
                      public juce::ValueTree::Listener,
                      private juce::ChangeListener,
                      private juce::ComponentListener,
                      private juce::AsyncUpdater,
                      private juce::Timer
{
public:
    AudioMediator();
    ~AudioMediator() override;

    juce::ValueTree& getDocumentTree() noexcept { return documentTree; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** True between an edit and the undo transaction that closes its group. */
    bool isGroupingEdits() const noexcept { return isTimerRunning(); }
    juce::OwnedArray<Gesture>& getGestureComponents() noexcept { return gestureComponents; }
    juce::OwnedArray<ParamEnvelopeEditor>& getParamEditors() noexcept { return paramEditors; }
    juce::ThreadPool& getThreadPool() noexcept { return pool; }

    /** The running application's undo manager for a document write, or null when the write must
        go without undo: while that undo manager is undoing or redoing (the framework would drop
        the write), or when no application runs.
    */
    static juce::UndoManager* getUndoManagerForWrites();

    /** The root's "Gestures" tree, appended through the undo manager when missing. */
    juce::ValueTree getGesturesTree();

    /** root/"ProjectSettings"/"DisplaySettings", each level created without undo when missing. */
    juce::ValueTree getDisplaySettingsTree();

    /** root/"ProjectSettings"/"AutomataSettings", each level created without undo when missing. */
    juce::ValueTree getAutomataSettingsTree();

    /** root/"ProjectSettings", created without undo when missing. */
    juce::ValueTree getProjectSettingsTree();

    /** Sets a property of the display settings, without undo. */
    void setDisplaySetting (const juce::String& propertyName, const juce::var& value);

    /** Sets a property of the automata settings, without undo. */
    void setAutomataSetting (const juce::String& propertyName, const juce::var& value);

    /** The sound chosen in the sound or synthesis library; no notification. */
    void setSelectedSound (const AssetPath& sound) { selectedSound = sound; }
    AssetPath getSelectedSound() const { return selectedSound; }

    /** The shared analysed sample of a sound, by its portable path text, built on first request.
        A sound that cannot be read gives a holder in the Failed state, which is not kept, so a
        file that appears later (a new recording) is read when asked for again.
    */
    AudioMosaic::Ptr getAudioMosaic (const juce::String& portablePath);

    /** The analysis rate used while no audio device has given the engine a rate. */
    static constexpr double fallbackAnalysisRate = 44100.0;

    //==============================================================================
    // The gestures

    /** A new gesture from a drawn stroke (x: project seconds, y: midics) on `sound`: an oscillator
        for synthesis and custom-equation sounds, a resynthesis of the shared analysis otherwise.
        Its tree is appended to "Gestures" through the undo manager. Returns null, changing
        nothing, when the sound's file does not exist or the stroke has no duration (fewer than
        two usable points, or its last point not after its first).
    */
    Gesture* createGesture (const AssetPath& sound, const juce::Array<juce::Point<float>>& drawnPoints);

    /** Many gestures on one sound in one pass, as createGesture makes each (an automata launch):
        the sound is looked up once, every tree is filled before it joins the document (with
        "Group" = `group` when that is not 0) and joins with one undoable step, and listeners hear
        of the change once. Strokes createGesture would refuse make no gesture; the result holds
        the others' gestures in the order of the strokes, and nothing when the sound's file does
        not exist. The caller's transaction holds them all.
    */
    std::vector<Gesture*> createGestures (const AssetPath& sound, const std::vector<juce::Array<juce::Point<float>>>& strokes,
                                          int group = 0);

    /** Removes the gesture's tree through the undo manager and deletes its component; a gesture
        that is not in the collection is ignored.
    */
    void removeGesture (Gesture* gesture);

    /** Removes the current gesture, when there is one. */
    void deleteCurrentGesture();

    /** Removes every selected gesture, in one undo step, and empties the selection. */
    void deleteSelectedGestures();

    /** Removes the given gestures in one undo step. */
    void removeGestures (const juce::Array<Gesture*>& gestures);

    /** The gestures marked selected, in component-list order. */
    juce::Array<Gesture*> getSelectedGestures() const;

    /** Removes every gesture (one undo step when there was any), every voice from the engine and
        its tracks, and sets the polyphony to 1.
    */
    void removeAllGestures();

    /** What shows the gesture components: the canvas's gesture layer, told of every component the
        hub makes (drawn, copied, rebuilt by undo or redo, read from a project) so that it can
        parent and place it. */
    struct GestureHost
    {
        virtual ~GestureHost() = default;
        virtual void showGestureComponent (Gesture&) = 0;

        /** How many pixels one second takes across the host, or 0 while it has no width. */
        virtual double getPixelsPerSecond() const = 0;
    };

    /** Sets or clears (null) the host; a host clears itself before it goes. */
    void setGestureHost (GestureHost* host) noexcept { gestureHost = host; }
    GestureHost* getGestureHost() const noexcept { return gestureHost; }

    /** The gesture whose curves are being edited; null once it is deleted. */
    Gesture* getCurrentGesture() const noexcept { return currentGesture.get(); }

    /** Makes `gesture` (or none) the current gesture, switching the editors of the old one off
        and of the new one on.
    */
    void setCurrentGesture (Gesture* gesture);

    /** The component with that identity, or null; constant time. */
    Gesture* findGesture (const juce::Uuid& uuid) const;

    /** The smallest group number in 1..32 that no gesture uses; 33 when all of them are used. */
    int getFirstFreeGroupNumber() const;

    /** Group number (0 included) → ascending positions in the component list. */
    std::map<int, juce::Array<int>> getGroupMap() const;

    /** The components of a group, in component-list order. */
    juce::Array<Gesture*> getGesturesInGroup (int group) const;

    /** The colour a group is drawn in; orange for 0 and for numbers without a colour of their own. */
    static juce::Colour getGroupColour (int group);

    /** Copies group `group` into a new group so that its earliest gesture starts at the drop's
        time (x, seconds) with its pitch centre on the drop's pitch (y, midics); the others keep
        their distances. When no group number is free the copies stay ungrouped. Returns the new
        gestures (none when the group is empty).
    */
    std::vector<Gesture*> duplicateGroup (int group, juce::Point<float> dropPoint);

    /** A name that no gesture bears: `name` without a "-N" suffix (N > 0), then that base followed
        by "-1", "-2", ...
    */
    juce::String makeUniqueGestureName (const juce::String& name);

    /** Told by a gesture whose "DisplayName" changed, so unique names stay quick to find. */
    void gestureRenamed (Gesture& gesture, const juce::String& oldName);

    /** Counts the largest number of gestures whose extents on the canvas, in pixels and borders
        included, overlap, and gives it to the engine as its polyphony; never below 1. The count
        takes the canvas's scale but not its scroll, so that playback that scrolls the view never
        changes the level; without a canvas it counts overlaps in time. The hub counts by itself
        after every change of the gestures or of the scale; this counts at once, for a caller
        that needs the count before the message thread is free (an export).
    */
    void updatePolyphony();

    /** The largest number of extents (from, to) that overlap at one place; extents that only
        touch do not overlap. */
    static int largestOverlap (const std::vector<std::pair<double, double>>& extents);

    //==============================================================================
    // Tracks and plug-in parameter curves (all written without undo)

    /** root/"ProjectSettings"/"Tracks", created when missing. */
    juce::ValueTree getTracksTree();

    /** The first "Track" whose "TrackNumber" is `trackNumber`; invalid when there is none. */
    juce::ValueTree getTrackTree (int trackNumber);

    /** Makes sure exactly one "Track" carries `trackNumber`, appending one when none does. An
        existing track is never renumbered, so its plug-ins and curves stay with it.
    */
    void setTrackNumber (int trackNumber);

    /** "TrackNumber" sets the selected track ("SelectedTrack"); "TrackOnOff" sets the on/off state
        of the selected track. Other names change nothing.
    */
    void setTrackSetting (const juce::String& settingName, const juce::var& value);

    /** As above, but "TrackOnOff" goes to the track `trackNumber` (the track whose switch moved),
        whichever track is selected.
    */
    void setTrackSetting (const juce::String& settingName, const juce::var& value, int trackNumber);

    /** The "Track", "PluginBlock" or "PluginParameter" tree an address names (a -1 stops at the
        level above); invalid when a level is missing or the track number is -1.
    */
    juce::ValueTree getParameterTree (const PluginParamAddress& address);

    /** Hangs a "PluginParamCurvePoints" curve tree first under its parameter's tree (any other
        curve tree it had there is replaced); other kinds, missing parameters and curves already
        in place change nothing.
    */
    void storeParameterCurve (const juce::String& kindName, juce::ValueTree curveTree, const PluginParamAddress& address);

    /** Makes a parameter follow a new flat curve at `value` (editable), stop following its curve
        (not editable), or shows or hides its curve; records both flags in the parameter's tree
        (1 no, 2 yes). The address is taken by value: it may be that of the curve this removes.
    */
    void setParameterCurveState (PluginParamAddress address, float value, bool editable, bool visible, int interpolationMode);

    /** A curve read from a stored "PluginParamCurvePoints" tree. */
    ParamEnvelopeEditor* addParamEditor (const PluginParamAddress& address, const juce::ValueTree& storedCurve);

    /** A new flat curve at `value`, stored in the document at once. */
    ParamEnvelopeEditor* addParamEditor (const PluginParamAddress& address, float value, int interpolationMode);

    /** The position of the curve of that parameter (name ignored), -1 when none. */
    int indexOfParamEditor (const PluginParamAddress& address) const;

    void removeParamEditor (const PluginParamAddress& address);
    void removeAllParamEditors();

    /** Held by the audio thread while it reads the list of parameter curves. */
    const juce::CriticalSection& getParamEditorsLock() const noexcept { return paramEditorsLock; }

    /** What shows the parameter curves: the canvas's parameter layer, told of every curve the hub
        makes (a parameter bound, a project's curve read) so that it can parent and place it.
    */
    struct ParameterCurveHost
    {
        virtual ~ParameterCurveHost() = default;
        virtual void showParameterCurve (ParamEnvelopeEditor&) = 0;
    };

    /** Sets or clears (null) the host; a host clears itself before it goes. */
    void setParameterCurveHost (ParameterCurveHost* host) noexcept { parameterCurveHost = host; }
    ParameterCurveHost* getParameterCurveHost() const noexcept { return parameterCurveHost; }

    //==============================================================================
    // The project file

    /** Writes the project (the document and the mixer's track graphs); false when nothing could
        be written. See ProjectFile. */
    bool saveProject (const juce::File& file);

    /** Opens a project; a file that cannot be opened changes nothing. The result says what was
        left out, for the user. See ProjectFile. */
    ProjectFile::OpenResult loadProject (const juce::File& file);

    /** Puts `projectSettings` and `gestures` in place of the document's, without undo (the
        settings first), after removing every gesture, its voice and every parameter curve, and
        builds one gesture per "Gesture" child, each made current in turn. */
    void replaceDocument (const juce::ValueTree& projectSettings, const juce::ValueTree& gestures);

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    static SoundsPlayer* runningPlayer();
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void handleAsyncUpdate() override;
    Gesture* findGesture (const juce::String& uuidText) const;
    bool holdsGesture (const Gesture* gesture) const;
    Gesture* addGestureComponent (std::unique_ptr<Gesture> gesture);
    Gesture* makeGestureFromStroke (const AssetPath& sound, const juce::String& portablePath,
                                    const juce::Array<juce::Point<float>>& points, int group);
    void deleteGestureComponent (Gesture* gesture);
    juce::UndoManager* undoForWrites() noexcept;
    void changeParamEditors (ParamEnvelopeEditor* toAdd, ParamEnvelopeEditor* toRemove);
    void paramEditorAdded (ParamEnvelopeEditor& editor);
    static juce::ValueTree getOrCreateChild (juce::ValueTree parent, const juce::Identifier& type, juce::UndoManager* undo);

    std::shared_ptr<ZebAssetManager> assetManager;
    juce::HashMap<juce::String, AudioMosaic::Ptr> sampleCache { 101 };
    juce::ThreadPool pool;
    juce::OwnedArray<Gesture> gestureComponents;
    std::unordered_map<juce::Uuid, Gesture*> gesturesByUuid;
    GestureNameIndex gestureNames;
    juce::WeakReference<Gesture> currentGesture;
    juce::OwnedArray<ParamEnvelopeEditor> paramEditors;
    juce::CriticalSection paramEditorsLock;
    ParameterCurveHost* parameterCurveHost = nullptr;
    juce::ValueTree documentTree;
    juce::UndoManager undoManager;
    AssetPath selectedSound;
    GestureHost* gestureHost = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMediator)
};
