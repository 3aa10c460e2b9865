#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "canvas/CurtailedText.h"
#include "canvas/EnvelopeEditor.h"
#include "document/AssetPath.h"
#include "document/DocumentNames.h"
#include "document/Envelope.h"
#include "document/ZebAssetManager.h"
#include "engine/AudioMosaic.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioMediator;
class DisplayGestures;
struct DisplayStyle;
class GestureAudioSource;
class SoundsPlayer;

/** One drawn sound event and its component on the canvas: a span of project time (cue time and
    cue length), a pitch range in midics, pitch and amplitude curves over gesture-local time 0..1,
    the sound it plays, the track it plays on and an optional group number.

    Its "Gesture" tree in the document is the saved truth. Edits are written into the tree
    through the document hub's undo manager, and the gesture's own tree listener copies what
    changed back into the members, so undo and redo move, resize and redraw the gesture. The cue
    time, cue length and pitch range are atomics and the curves lock themselves, because the
    audio thread reads them every block through the gesture's voice.

    A gesture made while the hub's undo manager is undoing or redoing writes without undo: the
    framework drops every undoable write made at that moment.

    The hub owns every gesture; the engine owns its voice, which the gesture removes from the
    engine when it is destroyed. Message thread only.
*/
class Gesture : public juce::Component,
                public juce::DragAndDropTarget,
                public juce::ChangeListener,
                public juce::ValueTree::Listener
{
public:
    /** A gesture read from a "Gesture" tree, which it keeps and listens to. Missing values keep
        their defaults, non-finite numbers read as 0, a tree without a usable or unique "UUID"
        gets a new one written (without undo), and older saved forms are converted.
    */
    explicit Gesture (const juce::ValueTree& gestureTree);

    /** The identity, numbers, texts and curve points of a "Gesture" tree, read as a gesture
        reads them and from nothing but the tree, so that they can be read on another thread while
        no one changes the tree: a document of many gestures has them read ahead of its components.
    */
    struct StoredValues
    {
        std::optional<juce::Uuid> uuid;   // the "UUID" when in the written form and not null
        std::optional<int> assignedTrack;
        double cueTime = 0.0, cueLength = 0.0, minMidics = 0.0, maxMidics = 0.0;
        std::vector<Envelope<double, double>::Point> pitchPoints, amplitudePoints;

        AssetPath sound;                               // "OriginalFile" in its "OriginalLocation"
        std::optional<juce::String> synthMethod;       // "GestureSynthMethod"
        juce::String displayName;                      // "DisplayName"
        std::optional<std::string> synthExpression;    // "SynthExpression", with "&#94;" read as "^"
        bool holdsTimeStretch = false;                 // the older "TimeStretch", dropped on reading
        bool holdsDrawnPitchValues = false;            // the older form of the pitch curve

        static StoredValues read (const juce::ValueTree& gestureTree);
    };

    /** A gesture read from a tree whose values StoredValues::read has read already. */
    Gesture (const juce::ValueTree& gestureTree, StoredValues stored);

    /** A new oscillator gesture ("BasicOscillator") for a synthesis or custom-equation sound,
        given by its portable path text, from drawn points (time in project seconds, pitch in
        midics) in drawing order. Its tree is new and detached; the caller appends it. Points
        that usableStrokePoints refuses leave cue, range and curve unwritten.
    */
    Gesture (const juce::String& soundPortablePath, const juce::Array<juce::Point<float>>& drawnPoints);

    /** A new sample gesture ("ResynthFromSampleV2") playing `sample`, from drawn points. */
    Gesture (AudioMosaic::Ptr sample, const juce::Array<juce::Point<float>>& drawnPoints);

    ~Gesture() override;

    //==============================================================================
    /** Moves the voice to the track with that number (when it exists) and writes "AssignedTrack".
        With `applyToSelection`, the canvas's selected gestures are assigned instead, when there
        is a selection.
    */
    void assignTrack (int trackIndex, bool applyToSelection);

    /** "Group", 0 when absent. */
    int getGroup() const;

    /** Writes "Group" through the undo manager. */
    void setGroup (int group);

    /** Fills empty curves: the pitch curve from the analysed sample (or, without one, a flat curve
        in the middle of the range), the amplitude curve with a constant 1. Defaults that do not
        come from an analysis live in memory only. Then places the gesture again.
    */
    void completeEnvelopes();

    /** A detached copy of the tree with a new "UUID" and a unique "DisplayName"; a non-negative
        `time` becomes its "CueTime" and a non-negative `pitch` the centre of its pitch range.
    */
    juce::ValueTree makeDuplicateTree (double time, double pitch) const;

    /** Binds another analysed sample (the voice gets it too); does not listen to it. */
    void setAudioMosaic (AudioMosaic::Ptr newSample);

    /** Writes "DisplayName" through the undo manager. */
    void setDisplayName (const juce::String& newName);

    //==============================================================================
    juce::String getOriginalFile() const { return state.getProperty (IDs::OriginalFile).toString(); }

    /** "DisplayName", "unnamed" when absent. */
    juce::String getDisplayName() const;

    juce::Uuid getUuid() const noexcept { return uuid; }

    /** The identity as the document writes it: 32 lower-case hexadecimal digits. */
    juce::String getUuidText() const { return uuid.toString(); }

    juce::ValueTree getState() const { return state; }

    juce::String getSynthMethod() const { return synthMethod; }
    std::string getSynthExpression() const { return synthExpression; }
    AudioMosaic::Ptr getAudioMosaic() const { return audioMosaic; }

    /** True for a gesture that plays a sample: its method is "ResynthFromSampleV2" or empty. */
    bool isSampleGesture() const noexcept { return sampleGesture; }

    double getCueTime() const noexcept { return cueTime.load(); }
    double getCueLength() const noexcept { return cueLength.load(); }
    double getMinMidics() const noexcept { return minMidics.load(); }
    double getMaxMidics() const noexcept { return maxMidics.load(); }
    double getCentreMidics() const noexcept { return (getMinMidics() + getMaxMidics()) / 2.0; }

    /** The pitch in midics at local time t (0..1): min + pitch curve (t) × (max − min). */
    double getPitchAt (double localTime) const;

    /** The amplitude curve's value at local time t. */
    double getAmplitudeAt (double localTime) const;

    /** True when both the pitch and the amplitude curve have points. An empty curve reads as
        20, far outside any range: a gesture without its curves (a sample gesture whose pitch
        curve waits for its analysis) has nothing to play yet. */
    bool hasCurves() const;

    /** The pitch and the amplitude at local time t, exactly as getPitchAt() and getAmplitudeAt()
        give them, with each curve's lock taken once; returns hasCurves(). For the audio thread,
        which asks all three in every block. */
    bool getCurvesAt (double localTime, double& pitch, double& amplitude) const;

    /** x = cue time, y = lowest pitch, width = cue length, height = pitch span. */
    juce::Rectangle<float> getArea() const;

    Envelope<double, double>& getPitchEnvelope() noexcept { return pitchEnvelope; }
    Envelope<double, double>& getAmplitudeEnvelope() noexcept { return amplitudeEnvelope; }
    EnvelopeEditor& getPitchEditor() noexcept { return *pitchEditor; }
    EnvelopeEditor& getAmplitudeEditor() { makeHoverParts(); return *amplitudeEditor; }

    /** The index of the track whose graph holds the voice; set by the engine when it moves it. */
    int getAssignedTrackIndex() const noexcept { return assignedTrack.load(); }
    void setAssignedTrackIndex (int index) noexcept { assignedTrack = index; }

    /** The gesture's voice in the engine, null when there is none. */
    GestureAudioSource* getSource() const noexcept { return source; }

    /** Called by the engine when it deletes the voice itself (all voices removed at once). */
    void forgetSource() noexcept { source = nullptr; }

    void markSelected (bool shouldBeSelected = true) noexcept { selected = shouldBeSelected; }
    bool isSelected() const noexcept { return selected; }

    /** The editors show their points and take presses while the gesture is being edited. */
    void activateEditors();
    void deactivateEditors();
    bool isEditing() const noexcept { return editing; }

    /** Places the component from its cue and pitch range on the canvas's gesture layer; without
        that layer as parent nothing is placed, and the component only repaints. A gesture hidden
        with its track stays hidden.
    */
    void updateBounds();

    /** Hides the gesture with its track (or shows it again); placing it does not show it. */
    void setHiddenByTrack (bool shouldBeHidden);
    bool isHiddenByTrack() const noexcept { return hiddenByTrack; }

    //==============================================================================
    // The component on the canvas (GestureComponent.cpp; the drops in GestureComponentDrop.cpp)

    /** While its layer paints a part of its picture: writes the gesture's name and pitch curve
        straight into it, exactly as painting the component there would, when that is all the
        gesture shows (no frame, no amplitude curve or edge, editors passive). False, with
        nothing drawn, when the component must paint itself. */
    bool paintIntoLayerPicture (juce::Graphics& g);

    /** "CueTime" += seconds, "MinMidics" and "MaxMidics" += semitones, through the undo manager. */
    void moveBy (double seconds, double semitones);

    /** Every gesture of this one's group leaves it (nothing for a gesture of no group). */
    void breakGroup();

    /** Puts every ungrouped gesture of the canvas's lasso selection into the first free group. */
    void groupSelectedGestures();

    /** The ids of the pop-up menu's items, in their order. */
    enum MenuItem
    {
        createGroupItem = 1,
        breakGroupItem,
        editGestureItem,
        assignTrackItem
    };

    /** The pop-up menu: its first `numItems` items (3, or 4 with the track item). */
    juce::PopupMenu makeMenu (int numItems);

    /** Runs a menu item's action, the track item with the track number read at the press; 0 (a
        dismissed menu) does nothing. */
    void performMenuItem (int itemId, int trackNumber);

    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }
    bool isHovered() const noexcept { return hovered; }
    bool isDragOver() const noexcept { return dragOver; }

    /** The lowest and highest pitch a move keeps a gesture within (0 midics and 20 kHz). */
    static constexpr double lowestMovePitch = 0.0, highestMovePitch = 135.076232;

    /** The resize edge: only its right side can be dragged; a release announces the new width
        asynchronously (several releases before delivery make one message). */
    class BroadcastingBorder : public juce::ResizableBorderComponent,
                               public juce::ChangeBroadcaster
    {
    public:
        BroadcastingBorder (juce::Component* gestureToResize, juce::ComponentBoundsConstrainer* limits)
            : juce::ResizableBorderComponent (gestureToResize, limits) {}

        void mouseUp (const juce::MouseEvent& e) override
        {
            juce::ResizableBorderComponent::mouseUp (e);
            sendChangeMessage();
        }

        /** Leaving the edge outwards leaves the gesture. */
        void mouseExit (const juce::MouseEvent& e) override
        {
            if (auto* gesture = dynamic_cast<Gesture*> (getParentComponent()))
                gesture->mouseExit (e.getEventRelativeTo (gesture));
        }
    };

    BroadcastingBorder& getBorder() { makeHoverParts(); return *border; }

    /** The bounds the gesture takes on a layer of `width` × `height` pixels showing
        `visibleArea` (x: start time, y: lowest pitch, width: duration in seconds, height: pitch
        span in semitones): its drawn area with a margin of borderSize on every side.
    */
    juce::Rectangle<int> boundsOnLayer (juce::Rectangle<float> visibleArea, int width, int height) const;

    static constexpr int borderSize = 10;

    /** The points of a stroke that a gesture can be made from: those with finite numbers, and
        none at all when fewer than two are left or the last is not later than the first.
    */
    static juce::Array<juce::Point<float>> usableStrokePoints (const juce::Array<juce::Point<float>>& drawnPoints);

    //==============================================================================
    /** True when the tree's type is "Gesture". */
    static bool isGestureTree (const juce::ValueTree& tree);

    /** The "UUID" of a gesture tree, empty when it has none. */
    static juce::String getGestureTreeUuid (const juce::ValueTree& gestureTree);

    /** The identity a text names when it is in the form the program writes it (32 lower-case
        hexadecimal digits, as juce::Uuid::toString gives), else none. Read without the
        framework's parser, which builds a memory block for each: a document opens thousands of
        these, and the hub looks one up for every gesture made or taken out. */
    static std::optional<juce::Uuid> uuidFromWrittenText (const juce::String& text);

    /** The location an "OriginalLocation" text names: "Factory", "User", "Recorded", "Synth",
        "CustomEquations"; anything else is an absolute path (location 0).
    */
    static ZebAssetManager::Location locationFromName (const juce::String& name);

    /** The "OriginalLocation" text of a location; empty for the locations that are not saved. */
    static juce::String nameOfLocation (ZebAssetManager::Location location);

    /** The name a sound gives a new gesture: the file name after the last separator, without its
        extension.
    */
    static juce::String nameFromSoundPath (const juce::String& relativePath);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

private:
    double pitchFromCurve (double curveValue) const noexcept;

    Gesture();

    juce::ValueTree makeNewTree();

    /** The hub's undo manager for the gesture's writes; none while a new gesture fills its tree. */
    juce::UndoManager* undoForWrites() const;
    void buildFromPoints (const juce::Array<juce::Point<float>>& drawnPoints);
    void readTree (StoredValues stored);
    void setUpSound (bool fromTree, const juce::String& soundText);
    void buildPitchFromAnalysis();
    void convertDrawnPitchValues();
    void fillDefaultAmplitude();
    void rebindSample();
    void attachVoice();
    void detachVoice();
    void followAssignedTrack();

    /** The running application's document hub and sound engine, or null while none runs: a
        gesture asks the application for them here and nowhere else. */
    static AudioMediator* runningHub();
    static SoundsPlayer* runningEngine();

    /** The gesture layer this component lies on, or null. */
    DisplayGestures* getLayer() const;

    /** The gestures a press on this one moves: its group, else the lasso selection when it is in
        it, else itself. */
    juce::Array<Gesture*> gesturesMovedWith() const;

    /** Writes the width of the drawn area as the new cue length. */
    void commitResize();

    /** Takes a dropped sound file for a sample gesture: false when the text names no readable
        audio file (or the gesture plays an oscillator). */
    bool takeDroppedSound (const juce::String& description);

    /** Opens the first `numItems` items of the menu just below the pointer (`screenPosition`). */
    void showMenu (int numItems, int trackNumber, juce::Point<int> screenPosition);
    void setUpComponentParts();

    /** Lays the name out again when it or the size changed: centred at the bottom of `inner`,
        cut with an ellipsis when too long, left out when not even a letter would show. */
    void layOutName (juce::Rectangle<float> inner);

    /** Whether the gesture shows nothing but its name and passive pitch curve. */
    bool looksPlain() const;

    /** Gives the pitch curve the ink of the layer's display, which may have changed since the
        last painting (the settings panel edits the layer's style in place). */
    void takeInkOf (const DisplayStyle& layerStyle);

    /** Makes the amplitude editor and the resize edge, which show only while the mouse is over
        the gesture, the first time they are needed. */
    void makeHoverParts();
    void leaveLayer();
    void setHovered (bool isHovered);

    /** Re-reads a curve whose stored points changed (an edit, undo or redo). */
    void curveChildChanged (const juce::ValueTree& changed);

    /** Writes `tree`'s property through the undo manager (without, while it undoes or redoes). */
    void write (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value) const;
    void writeCurve (Envelope<double, double>& curve, const juce::Identifier& childType, juce::UndoManager* undo);

    bool selected = false;
    bool highlighted = false;
    bool dragOver = false;
    bool hovered = false;
    bool editing = false;
    bool popupOnRelease = false;
    bool duplicateOnDrag = false;
    bool hiddenByTrack = false;
    juce::Point<int> lastDragPosition;
    double minMidicsAtPress = 0.0;
    juce::Array<juce::WeakReference<Gesture>> movingSet;
    juce::ComponentBoundsConstrainer borderConstrainer;
    std::unique_ptr<BroadcastingBorder> border;
    CurtailedText nameGlyphs;
    juce::Rectangle<float> laidOutArea;
    bool nameLaidOut = false;
    bool completing = false;
    bool fillingNewTree = false;   // from makeNewTree to the end of a new gesture's constructor
    juce::ValueTree state;
    juce::Uuid uuid { juce::Uuid::null() };   // made at random only where no stored one is used
    std::atomic<double> cueTime { 0.0 }, cueLength { 0.0 }, minMidics { 0.0 }, maxMidics { 0.0 };
    Envelope<double, double> pitchEnvelope { Envelope<double, double>::linearMode };
    Envelope<double, double> amplitudeEnvelope { Envelope<double, double>::linearMode };
    double timeStretch = 1.0;
    std::unique_ptr<EnvelopeEditor> pitchEditor, amplitudeEditor;   // the second made with the border
    AudioMosaic::Ptr audioMosaic;
    juce::String synthMethod;
    bool sampleGesture = false;
    GestureAudioSource* source = nullptr;
    juce::String displayName;
    std::atomic<int> assignedTrack { 0 };
    std::string synthExpression;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Gesture)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Gesture)
};
