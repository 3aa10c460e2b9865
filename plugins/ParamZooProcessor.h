/*
 * Scales its audio by one level parameter and carries nine others that are stored, shown and saved
 * but never change the sound. The host and the editor's slider both write the level through the
 * parameter object; the audio callback reads it once a block, and a timer in the editor brings
 * outside changes back to the slider. A saved state lists the values by position, so the order in
 * which the constructor adds the parameters is part of the format.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>

/** The test plug-in "ParamZoo": a stereo level with a parameter of every kind a host must edit
    (continuous, stepped, boolean, two-way, choice, with too few value texts, non-automatable,
    without a name, with an absurd range, with a very long name), seven programs (one without a
    name) and an editor of its own. Its state starts with "PZOO"; a state without that mark is
    refused and the plug-in keeps its values.

    The tests also host the processor directly, to see its parameters with all their details,
    which the framework's VST3 bridge leaves out (value texts, booleans).
*/
class ParamZooProcessor : public juce::AudioProcessor
{
public:
    /** A parameter with a fixed number of steps and value texts of its own, which need not be one
        per step. */
    class SteppedParameter : public juce::AudioProcessorParameterWithID
    {
    public:
        // There must be at least two steps, because the conversions between value and text work
        // with steps - 1.
        SteppedParameter (const juce::String& id, const juce::String& name, int stepCount, juce::StringArray texts)
            : AudioProcessorParameterWithID (juce::ParameterID { id, 1 }, name), steps (stepCount), valueTexts (std::move (texts))
        {
        }

        float getValue() const override                    { return value.load(); }
        // Keeps the value exactly as given within 0 to 1; it is not snapped to a step. Only
        // getText rounds to one.
        void setValue (float newValue) override            { value = juce::jlimit (0.0f, 1.0f, newValue); }
        float getDefaultValue() const override             { return 0.0f; }
        int getNumSteps() const override                   { return steps; }
        bool isDiscrete() const override                   { return true; }
        juce::StringArray getAllValueStrings() const override { return valueTexts; }

        // The value is rounded to the nearest step, and a step without a text shows its number.
        // With 5 steps and the texts Low, Middle and High, 0.25 is step 1 and gives "Middle",
        // while 0.75 is step 3 and gives "3".
        juce::String getText (float normalised, int maximumLength) const override
        {
            const auto index = juce::roundToInt (normalised * (float) (steps - 1));
            return (juce::isPositiveAndBelow (index, valueTexts.size()) ? valueTexts[index] : juce::String (index))
                       .substring (0, juce::jmax (0, maximumLength));
        }

        // The reverse of getText: with 5 steps "Middle" gives 1/4 and "3" gives 3/4. A text that
        // is neither a known name nor a number counts as step 0. A number past the last step gives
        // more than 1, which setValue limits.
        float getValueForText (const juce::String& text) const override
        {
            const auto index = valueTexts.indexOf (text);
            return (float) (index >= 0 ? index : text.getIntValue()) / (float) (steps - 1);
        }

    private:
        const int steps;
        const juce::StringArray valueTexts;
        // Atomic, since the host and the audio callback may use a parameter from different
        // threads.
        std::atomic<float> value { 0.0f };
    };

    /** A continuous parameter the host may not automate. */
    class HiddenParameter : public juce::AudioParameterFloat
    {
    public:
        HiddenParameter() : AudioParameterFloat (juce::ParameterID { "hidden", 1 }, "Hidden", 0.0f, 1.0f, 0.5f) {}
        bool isAutomatable() const override { return false; }
    };

    ParamZooProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        using juce::ParameterID;
        // addParameter hands the parameter to the processor, which deletes it; the level pointer
        // stays valid as long as the processor does.
        addParameter (level = new juce::AudioParameterFloat (ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 1.0f));
        addParameter (new juce::AudioParameterBool (ParameterID { "active", 1 }, "Active", true));
        addParameter (new juce::AudioParameterChoice (ParameterID { "character", 1 }, "Character",
                                                            juce::StringArray { "Quiet and very gentle", "Loud and rather rough" }, 0));
        addParameter (new juce::AudioParameterChoice (ParameterID { "shape", 1 }, "Shape",
                                                            juce::StringArray { "Sine", "Triangle", "Square", "Saw", "Noise" }, 0));
        addParameter (new SteppedParameter ("octave", "Octave", 5, { "Low", "Middle", "High" }));
        addParameter (new SteppedParameter ("steps", "Steps", 11, {}));
        addParameter (new juce::AudioParameterFloat (ParameterID { "longname", 1 },
                                                           "A parameter whose name runs well past thirty characters",
                                                           0.0f, 1.0f, 0.25f));
        addParameter (new juce::AudioParameterFloat (ParameterID { "noname", 1 }, juce::String(), 0.0f, 1.0f, 0.5f));
        // Near the ends of this range neighbouring float values lie 65536 apart, so small changes
        // there are lost. The default of 0 sits at the normalised value 0.5.
        addParameter (new juce::AudioParameterFloat (ParameterID { "absurd", 1 }, "Absurd",
                                                           juce::NormalisableRange<float> (-1.0e12f, 1.0e12f), 0.0f));
        addParameter (new HiddenParameter());
    }

    const juce::String getName() const override { return "ParamZoo"; }

    // Starts at the current level, so the first block does not ramp from a value left by earlier
    // playback.
    void prepareToPlay (double, int) override  { previousLevel = level->get(); }
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Ramped from the last block's level, so that a curve moving it never clicks.
        const auto target = level->get();
        // Every channel ramps from the same previousLevel, which is why it is updated only after
        // the loop.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, buffer.getNumSamples(), previousLevel, target);
        previousLevel = target;
    }

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return programNames.size(); }
    int getCurrentProgram() override { return currentProgram; }
    // Limits the index to the list, so 9 selects 6 and -1 selects 0. Choosing a program changes no
    // parameter, and the choice is not part of the saved state.
    void setCurrentProgram (int index) override { currentProgram = juce::jlimit (0, programNames.size() - 1, index); }
    const juce::String getProgramName (int index) override { return programNames[index]; }
    void changeProgramName (int, const juce::String&) override {}

    // Writes the mark, the number of parameters and then each normalised value as a float: with
    // ten parameters, 4 + 4 + 40 = 48 bytes.
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::MemoryOutputStream stream (destination, false);
        stream.write ("PZOO", 4);
        stream.writeInt (getParameters().size());
        for (auto* parameter : getParameters())
            stream.writeFloat (parameter->getValue());
    }

    void setStateInformation (const void* data, int size) override
    {
        // The size is raised to 0 first, since a negative one would turn into a huge length when
        // cast.
        juce::MemoryInputStream stream (data, (size_t) juce::jmax (0, size), false);
        char mark[4] = {};
        if (size < 8 || stream.read (mark, 4) != 4 || juce::String (mark, 4) != "PZOO")
            return;   // refused: not ours

        // A state with more values than there are parameters has the rest ignored; one with fewer
        // leaves the remaining parameters as they are. A negative count restores nothing.
        const auto count = juce::jmin (stream.readInt(), getParameters().size());
        // A value that is not finite is skipped, but it has been read by then, so the following
        // values still reach their own parameters.
        for (int i = 0; i < count && ! stream.isExhausted(); ++i)
            if (const auto value = stream.readFloat(); std::isfinite (value))
                getParameters()[i]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }

private:
    /** A small editor of the plug-in's own: its name and the level. */
    class Editor : public juce::AudioProcessorEditor, private juce::Timer
    {
    public:
        explicit Editor (ParamZooProcessor& owner) : AudioProcessorEditor (owner), processor (owner)
        {
            levelSlider.setRange (0.0, 1.0);
            levelSlider.setValue (processor.level->get(), juce::dontSendNotification);
            // The begin and end calls enclose the changes of one drag, so that the host can treat
            // them as a single gesture.
            levelSlider.onDragStart = [this] { processor.level->beginChangeGesture(); };
            levelSlider.onDragEnd = [this] { processor.level->endChangeGesture(); };
            levelSlider.onValueChange = [this] { processor.level->setValueNotifyingHost ((float) levelSlider.getValue()); };
            addAndMakeVisible (levelSlider);
            setSize (320, 140);
            startTimer (100);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff20303a));
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (22.0f, juce::Font::bold));
            g.drawText ("ParamZoo", getLocalBounds().removeFromTop (60), juce::Justification::centred);
        }

        // At 320 by 140 the slider gets 280 by 60, below the 60 pixels that hold the name.
        void resized() override { levelSlider.setBounds (getLocalBounds().withTrimmedTop (60).reduced (20, 10)); }

    private:
        void timerCallback() override
        {
            // While the mouse holds the slider, the user's hand has priority. Setting it without
            // notification keeps a value that came from the host from being sent back as a change
            // by the user.
            if (! levelSlider.isMouseButtonDown())
                levelSlider.setValue (processor.level->get(), juce::dontSendNotification);
        }

        // Hides the base class's member of the same name, because the level can only be reached
        // through the full type.
        ParamZooProcessor& processor;
        juce::Slider levelSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    };

    juce::AudioParameterFloat* level = nullptr;
    float previousLevel = 1.0f;
    int currentProgram = 0;
    // The blank entry is the program without a name. The number of programs is taken from this
    // list.
    const juce::StringArray programNames { "Plain", "Soft", "Bright", "   ", "Dark", "Wide", "Narrow" };
};
