/*
 * Checks a processor that plays a test tone on a chosen channel and reports which channels carry
 * signal, together with the editor that starts the tone. The rig prepares the processor once, so
 * tone position and hold time carry over from one process() call to the next, while the recorded
 * output covers only the latest call. The editor tests search the child components for buttons and
 * labels, and one of them follows a click through to the rendered samples.
 */
#include <gtest/gtest.h>

#include "engine/AudioMeasures.h"
#include "support/RenderSettings.h"
#include "tracks/SurroundEditor.h"
#include "tracks/SurroundProcessor.h"
#include "tracks/TrackTestDoubles.h"

using namespace audio_measures;
using namespace track_doubles;

namespace
{
struct SurroundRig
{
    SurroundRig()
    {
        // Calling prepareToPlay() directly does not update what getSampleRate() and getBlockSize()
        // return, so they are set here first, as a host would do.
        surround.setRateAndBufferSizeDetails (renderRate, renderBlockSize);
        surround.prepareToPlay (renderRate, renderBlockSize);
    }

    /** Processes silent blocks (or `level` on every channel) and keeps every channel. */
    void process (int numBlocks, float level = 0.0f, int channels = 2)
    {
        output.setSize (channels, numBlocks * renderBlockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> block (channels, renderBlockSize);
            fill (block, level);
            juce::MidiBuffer midi;
            surround.processBlock (block, midi);
            for (int ch = 0; ch < channels; ++ch)
                output.copyFrom (ch, b * renderBlockSize, block, ch, 0, renderBlockSize);
        }
    }

    SurroundProcessor surround;
    juce::AudioBuffer<float> output;
};

/** A processor without any output bus, whose editor has nothing to show. */
struct NoOutputProcessor : public BuiltInProcessor
{
    // Empty bus properties give the processor no input bus and no output bus, so its channel
    // layout is empty.
    NoOutputProcessor() : BuiltInProcessor (BusesProperties()) {}
    const juce::String getName() const override             { return "none"; }
    void prepareToPlay (double, int) override               {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    bool hasEditor() const override                         { return false; }
};
} // namespace

TEST (SurroundProcessor, ClickedChannelGetsOneSecondOfA440HzTone)
{
    SurroundRig rig;
    rig.process (4);
    EXPECT_EQ (rig.output.getMagnitude (0, rig.output.getNumSamples()), 0.0f);  // nothing before a click

    rig.surround.selectTestChannel (1);
    rig.process (100);  // a little over a second

    // 100 blocks of 512 samples make 51200, which leaves 3200 samples after the 48000 of the tone
    // to show that it stops.
    const auto right = channelSamples (rig.output, 1);
    EXPECT_EQ (rig.output.getMagnitude (0, 0, rig.output.getNumSamples()), 0.0f);
    EXPECT_NEAR (peak ({ right.begin(), right.begin() + 48000 }), 1.0f, 1e-3f);
    EXPECT_NEAR (frequencyByZeroCrossings ({ right.begin(), right.begin() + 48000 }, renderRate), 440.0, 0.05);
    // Index 47999 is the last sample of the second and 48000 the first one after it, so this check
    // and the next fix the tone's length to the sample.
    EXPECT_NE (right[47999], 0.0f);
    EXPECT_EQ (peak ({ right.begin() + 48000, right.end() }), 0.0f);
}

TEST (SurroundProcessor, ChannelCountsAsSoundingHalfASecondAfterItsSignal)
{
    SurroundRig rig;
    EXPECT_FALSE (rig.surround.isChannelSounding (0));

    rig.process (1, 0.5f);
    EXPECT_TRUE (rig.surround.isChannelSounding (0));
    EXPECT_TRUE (rig.surround.isChannelSounding (1));
    // Only two channels were processed, so index 2 has had no signal, and a negative index must
    // answer false as well.
    EXPECT_FALSE (rig.surround.isChannelSounding (2));
    EXPECT_FALSE (rig.surround.isChannelSounding (-1));

    // The smoothed level stays above 0.1 for the first few samples of silence, which sets a
    // hold of 24000 samples less that block: 45 more silent blocks leave 448.
    rig.process (46);
    EXPECT_TRUE (rig.surround.isChannelSounding (0));
    // The 448 samples left are fewer than one block of 512, so this block uses up the hold.
    rig.process (1);
    EXPECT_FALSE (rig.surround.isChannelSounding (0));

    // A block with more channels than the processor watches is passed through unharmed.
    rig.surround.selectTestChannel (3);
    rig.process (1, 0.5f, 4);
    EXPECT_FALSE (rig.surround.isChannelSounding (3));
    EXPECT_GT (std::abs (rig.output.getSample (3, 100) - 0.5f), 0.0f);  // the tone is added there
}

TEST (SurroundProcessor, AcceptsOnlyEqualNamedLayouts)
{
    using Set = juce::AudioChannelSet;
    SurroundProcessor surround;

    // Equal sets are not enough: two discrete channels match but name no speakers, and disabled
    // matches but has no channels. Stereo to mono fails because the sides differ.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::stereo(),              Set::stereo(),              true },
        { Set::create5point1(),       Set::create5point1(),       true },
        { Set::discreteChannels (2),  Set::discreteChannels (2),  false },
        { Set::stereo(),              Set::mono(),                false },
        { Set::disabled(),            Set::disabled(),            false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (acceptsLayout (surround, c.in, c.out), c.accepted) << c.in.getDescription() << " to " << c.out.getDescription();
}

TEST (SurroundEditor, ShowsOneButtonPerSpeakerAndClicksPlayTheTone)
{
    SurroundRig rig;
    // createEditorIfNeeded() registers the editor as the processor's active one but leaves
    // ownership to the caller. Declared after the rig, the editor is destroyed before the
    // processor it refers to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.surround.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<SurroundEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 600);

    juce::StringArray buttons;
    juce::TextButton* right = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            buttons.add (button->getButtonText());
            EXPECT_EQ (button->getWidth(), 300);
            if (button->getButtonText() == "R")
                right = button;
        }

    EXPECT_EQ (buttons.joinIntoString (" "), "L R");
    juce::Label* title = nullptr;
    for (auto* child : editor->getChildren())
        if (child->getName() == "LayoutTitleLabel")
            title = dynamic_cast<juce::Label*> (child);
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Stereo");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (0, 84, 600, 16));

    ASSERT_NE (right, nullptr);
    // The callback is called directly, so the channel is selected at once, without a mouse event
    // or a running message loop.
    right->onClick();
    rig.process (1);
    EXPECT_EQ (rig.output.getMagnitude (0, 0, renderBlockSize), 0.0f);
    // A 440 Hz cycle is about 109 samples at 48000 Hz, so one block of 512 holds more than four
    // cycles and is sure to reach the peak.
    EXPECT_GT (rig.output.getMagnitude (1, 0, renderBlockSize), 0.9f);

    // The processor must drop its pointer to the active editor before the editor is deleted; JUCE
    // asserts this in the editor's destructor.
    rig.surround.editorBeingDeleted (editor.get());
}

TEST (SurroundEditor, ProcessorWithoutOutputShowsInputDisabled)
{
    NoOutputProcessor processor;
    // Built directly, because this processor's createEditor() returns null; it never becomes the
    // active editor, so editorBeingDeleted() is not needed.
    SurroundEditor editor (processor);

    bool anyButton = false, disabledShown = false;
    for (auto* child : editor.getChildren())
    {
        anyButton = anyButton || dynamic_cast<juce::TextButton*> (child) != nullptr;
        // isVisible() reads the label's own flag, so the check works although the editor is never
        // put on screen.
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "noChannelsLabel")
            disabledShown = label->isVisible() && label->getText() == "Input disabled";
    }

    EXPECT_FALSE (anyButton);
    EXPECT_TRUE (disabledShown);
}
