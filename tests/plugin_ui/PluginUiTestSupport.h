#pragma once

// What the mixer's tests share: the test plug-in held in this process with all its parameter
// details, the test plug-ins built as VST3 files, a running mixer window, and reading what a
// track renders.
#include <gtest/gtest.h>

#include "../../plugins/ParamZooProcessor.h"
#include "document/GestureTestSupport.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/PluginBlockOrganiser.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/TrackGraphTestSupport.h"
#include "tracks/TrackTestDoubles.h"

namespace plugin_ui_testing
{
/** A parameter of the instance below that shows one of the processor's own, with every detail
    the framework's VST3 bridge would leave out (value texts, booleans, automatability). */
class ForwardedParameter : public juce::HostedAudioProcessorParameter,
                           private juce::AudioProcessorParameter::Listener
{
public:
    explicit ForwardedParameter (juce::AudioProcessorParameter& shown) : inner (shown) { inner.addListener (this); }
    ~ForwardedParameter() override { inner.removeListener (this); }

    juce::String getParameterID() const override
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&inner))
            return withId->paramID;
        return juce::String (inner.getParameterIndex());
    }

    float getValue() const override                                  { return inner.getValue(); }
    void setValue (float v) override                                 { inner.setValue (v); }
    float getDefaultValue() const override                           { return inner.getDefaultValue(); }
    juce::String getName (int length) const override                 { return inner.getName (length); }
    juce::String getLabel() const override                           { return inner.getLabel(); }
    int getNumSteps() const override                                 { return inner.getNumSteps(); }
    bool isDiscrete() const override                                 { return inner.isDiscrete(); }
    bool isBoolean() const override                                  { return inner.isBoolean(); }
    bool isAutomatable() const override                              { return inner.isAutomatable(); }
    juce::String getText (float v, int length) const override        { return inner.getText (v, length); }
    float getValueForText (const juce::String& t) const override     { return inner.getValueForText (t); }
    juce::StringArray getAllValueStrings() const override            { return inner.getAllValueStrings(); }

private:
    void parameterValueChanged (int, float v) override   { sendValueChangedMessageToListeners (v); }
    void parameterGestureChanged (int, bool) override    {}

    juce::AudioProcessorParameter& inner;
};

/** The test plug-in "ParamZoo" held in this process as a plug-in instance. It has no editor of
    its own, so its "Normal" window falls back to the generic editor. */
class ZooInstance : public juce::AudioPluginInstance
{
public:
    ZooInstance() : AudioPluginInstance (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        for (auto* parameter : inner.getParameters())
            addHostedParameter (std::make_unique<ForwardedParameter> (*parameter));
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = d.descriptiveName = "ParamZoo";
        d.pluginFormatName = "Test";
        d.numInputChannels = d.numOutputChannels = 2;
    }

    const juce::String getName() const override                     { return "ParamZoo"; }
    void prepareToPlay (double rate, int size) override             { inner.setRateAndBufferSizeDetails (rate, size); inner.prepareToPlay (rate, size); }
    void releaseResources() override                                { inner.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override { inner.processBlock (b, m); }
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override                    { return 0.0; }
    bool acceptsMidi() const override                               { return false; }
    bool producesMidi() const override                              { return false; }
    juce::AudioProcessorEditor* createEditor() override             { return nullptr; }
    bool hasEditor() const override                                 { return false; }
    int getNumPrograms() override                                   { return inner.getNumPrograms(); }
    int getCurrentProgram() override                                { return inner.getCurrentProgram(); }
    void setCurrentProgram (int index) override                     { inner.setCurrentProgram (index); }
    const juce::String getProgramName (int index) override          { return inner.getProgramName (index); }
    void changeProgramName (int, const juce::String&) override      {}
    void getStateInformation (juce::MemoryBlock& block) override    { inner.getStateInformation (block); }
    void setStateInformation (const void* data, int size) override  { inner.setStateInformation (data, size); }

    /** The parameter of that name. */
    juce::AudioProcessorParameter& parameter (const juce::String& name)
    {
        for (auto* p : getParameters())
            if (p->getName (128) == name)
                return *p;
        throw std::runtime_error ("no parameter " + name.toStdString());
    }

    ParamZooProcessor inner;
};

inline juce::File testPluginsFolder()   { return juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("TestPlugins"); }
inline juce::File paramZooFile()        { return testPluginsFolder().getChildFile ("ParamZoo.vst3"); }
inline juce::File crashingPluginFile()  { return testPluginsFolder().getChildFile ("CrashingPlugin.vst3"); }

/** Skips a test that needs the test plug-ins in a build without them (the sanitizer builds). */
#define SKIP_WITHOUT_TEST_PLUGINS() \
    if (! plugin_ui_testing::paramZooFile().isDirectory()) { GTEST_SKIP() << "the test plug-ins are not built here"; } else (void) 0

#define SKIP_WITHOUT_DISPLAY() \
    if (! isDisplayAvailable()) { GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)"; } else (void) 0

/** The VST3 description of ParamZoo, scanned in this process. */
inline juce::PluginDescription paramZooDescription()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, paramZooFile().getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

/** The peak of each of the first two channels of one block of a track with a source of 0.25. */
struct TrackRender
{
    explicit TrackRender (AudioTrack& trackToRender) : track (trackToRender)
    {
        track.addSource (&source);
        track.prepareToPlay (48000.0, 512);
    }

    ~TrackRender() { track.removeSource (&source); }

    std::pair<float, float> peaks()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float left = 0.0f, right = 0.0f;

        // A few blocks: ramps settle and new render sequences are taken up.
        for (int block = 0; block < 4; ++block)
        {
            track.processBlock (buffer, midi);
            left = buffer.getMagnitude (0, 0, 512);
            right = buffer.getMagnitude (1, 0, 512);
        }
        return { left, right };
    }

    AudioTrack& track;
    track_doubles::KnownSource source { 0.25f };
};

inline void dismissAlerts();

/** A running application (hub and engine) with its mixer window. */
struct MixerFixture : GestureDocument
{
    MixerFixture()
    {
        for (int i = 0; i < mixer->getNumTracks(); ++i)
            mixer->getTrackEditor (i)->getGraph().onWarning = [this] (const juce::String& t, const juce::String& m) { warnings.add (t + ": " + m); };
    }

    ~MixerFixture() override { dismissAlerts(); }

    AudioTrackGraph& graph (int track) { return mixer->getTrackEditor (track)->getGraph(); }
    PluginBlockOrganiser& chain (int track) { return mixer->getTrackEditor (track)->getChainEditor(); }

    bool waitForChains()
    {
        for (int i = 0; i < mixer->getNumTracks(); ++i)
            if (! graph_testing::waitForDefaultChain (graph (i)))
                return false;
        pumpMessages (50);
        return true;
    }

    /** Waits for the graph to hold `count` nodes and the row to show them. */
    bool waitForBlocks (int track, int count)
    {
        return graph_testing::pumpUntil ([&] { return graph (track).getAudioTrack().getNumNodes() == count && chain (track).getNumBlocks() == count; });
    }

    /** Gives the mixer a size, as on screen. */
    void layOut (int width = 1200, int height = 400)
    {
        mixer->setSize (width, height);
        pumpMessages (20);
    }

    /** The node names along the row, left to right. */
    juce::StringArray rowNames (int track)
    {
        juce::StringArray names;
        for (int i = 0; i < chain (track).getNumBlocks(); ++i)
            names.add (chain (track).getBlock (i)->getName());
        return names;
    }

    SoundsPlayer& player = *ScribtoneApp::getSoundsPlayer();
    MixTableWindow::Ptr mixer { new MixTableWindow (app.get().getPluginFormatManager(), app.get().getDeviceManager()) };
    juce::StringArray warnings;
};

/** Where the animator takes a component (its bounds when it is not animated). */
inline juce::Rectangle<int> finalBounds (juce::Component& component)
{
    return juce::Desktop::getInstance().getAnimator().getComponentDestination (&component);
}

/** The alert window on the desktop with that title, or null. */
inline juce::AlertWindow* findAlert (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->getName() == title)
            return alert;
    return nullptr;
}

/** Closes every alert window on the desktop. */
/** True while a pop-up menu is on the screen (the framework names its windows "menu"). */
inline bool isPopupMenuShowing()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
            return true;
    return false;
}

inline void dismissAlerts()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alert->exitModalState (0);
    pumpMessages (30);
}
} // namespace plugin_ui_testing
