#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "canvas/ParamEnvelopeEditor.h"
#include "document/AssetPath.h"
#include "document/Gesture.h"
#include "engine/AudioMosaic.h"

#include <memory>

/** The document hub: holds the document tree and its undo manager, owns every gesture component
    and every parameter curve, remembers the current gesture and the sound selected in the side
    bar, keeps one analysed sample per sound and runs the worker pool "Pool" the analyses run on.

    It listens to its own tree and keeps the gesture components in step with it, so that undo and
    redo rebuild the canvas by themselves. Every 500 ms, unless a mouse button is held, it starts
    a new undo transaction: one stroke, drag or resize is one undo step.

    Everything here runs on the message thread.
*/
class AudioMediator : public juce::ChangeBroadcaster,
                      public juce::ValueTree::Listener,
                      private juce::Timer
{
public:
    AudioMediator();
    ~AudioMediator() override;

    juce::ValueTree& getDocumentTree() noexcept { return documentTree; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::OwnedArray<Gesture>& getGestureComponents() noexcept { return gestureComponents; }
    juce::OwnedArray<ParamEnvelopeEditor>& getParamEditors() noexcept { return paramEditors; }
    juce::ThreadPool& getThreadPool() noexcept { return pool; }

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

    /** The gesture whose curves are being edited; null once it is deleted. */
    Gesture* getCurrentGesture() const noexcept { return currentGesture.get(); }
    void setCurrentGesture (Gesture* gesture);

    /** The lock held while the list of parameter curves changes. */
    const juce::CriticalSection& getParamEditorsLock() const noexcept { return paramEditorsLock; }

    /** The analysis rate used while no audio device has given the engine a rate. */
    static constexpr double fallbackAnalysisRate = 44100.0;

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    void timerCallback() override;
    Gesture* findGesture (const juce::String& uuidText) const;
    static juce::ValueTree getOrCreateChild (juce::ValueTree parent, const juce::Identifier& type, juce::UndoManager* undo);

    std::shared_ptr<ZebAssetManager> assetManager;
    juce::HashMap<juce::String, AudioMosaic::Ptr> sampleCache { 101 };
    juce::ThreadPool pool;
    juce::OwnedArray<Gesture> gestureComponents;
    juce::WeakReference<Gesture> currentGesture;
    juce::OwnedArray<ParamEnvelopeEditor> paramEditors;
    juce::CriticalSection paramEditorsLock;
    juce::ValueTree documentTree;
    juce::UndoManager undoManager;
    AssetPath selectedSound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMediator)
};
