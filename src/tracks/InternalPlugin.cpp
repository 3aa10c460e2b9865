/*
 * Wraps an audio processor as a plug-in instance by forwarding calls to the one object it owns.
 * The constructor gives the wrapper the inner processor's bus counts and then its layout; after
 * that, preparing, processing and saving the wrapper makes the inner processor do the work. The
 * forwarding overrides do not call their base-class versions, so what they set, such as the play
 * head, is kept by the inner processor and not by the wrapper.
 */
#include "tracks/InternalPlugin.h"

// The inner processor is stored before any bus work because adding a bus or applying a layout can
// call overrides below, such as numBusesChanged, which dereference it. The caller must pass a
// processor, not null.
InternalPlugin::InternalPlugin (std::unique_ptr<juce::AudioProcessor> innerProcessor)
    : inner (std::move (innerProcessor))
{
    jassert (inner != nullptr);

    // Each successful call moves the count by one, so for an inner processor without inputs the
    // wrapper's input buses are removed until none is left. The breaks are needed because a
    // refused call leaves the count as it was, and the loop would not end.
    for (const auto isInput : { true, false })
    {
        while (getBusCount (isInput) < inner->getBusCount (isInput))
            if (! addBus (isInput))
                break;

        while (getBusCount (isInput) > inner->getBusCount (isInput))
            if (! removeBus (isInput))
                break;
    }

    // This has to follow the loops, since a layout is accepted only when its bus counts equal the
    // wrapper's.
    setBusesLayout (inner->getBusesLayout());
}

InternalPlugin::~InternalPlugin()
{
    inner.reset();
}

void InternalPlugin::fillInPluginDescription (juce::PluginDescription& description) const
{
    const auto name = inner->getName();

    description = {};
    description.name = name;
    description.descriptiveName = name;
    // The name takes the place of a file path; findLoadablePlugin accepts the "Internal" format
    // before it looks at this field.
    description.fileOrIdentifier = name;
    description.pluginFormatName = "Internal";
    // Inputs decide first: a processor with input channels is an "Effect" even if it accepts MIDI.
    // Without inputs, accepting MIDI makes it a "Synth" and anything else is a "Generator";
    // isInstrument below is true in just the "Synth" case.
    description.category = inner->getTotalNumInputChannels() > 0 ? "Effect"
                         : inner->acceptsMidi()                  ? "Synth"
                                                                 : "Generator";
    description.manufacturerName = "JUCE";
    description.version = "3.5.2";
    // The name "AB" gives 31 × 65 + 66 = 2081. The id depends on the name alone, so instances with
    // the same name share it.
    description.uniqueId = name.hashCode();  // 31 × hash + code point, from 0, wrapping
    description.deprecatedUid = 0;
    description.isInstrument = inner->getTotalNumInputChannels() == 0 && inner->acceptsMidi();
    description.numInputChannels = inner->getTotalNumInputChannels();
    description.numOutputChannels = inner->getTotalNumOutputChannels();
}

bool InternalPlugin::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // checkBusesLayoutSupported refuses a different bus count without asking the processor.
    return inner->checkBusesLayoutSupported (layouts);
}

void InternalPlugin::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The rate and block size set on the wrapper do not reach the inner processor by themselves.
    // They are stored in it before its prepareToPlay runs, so that getSampleRate and getBlockSize
    // already give the new values there.
    inner->setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
    inner->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

//==============================================================================
const juce::String InternalPlugin::getName() const                           { return inner->getName(); }
juce::StringArray InternalPlugin::getAlternateDisplayNames() const           { return inner->getAlternateDisplayNames(); }
void InternalPlugin::releaseResources()                                      { inner->releaseResources(); }
void InternalPlugin::memoryWarningReceived()                                 { inner->memoryWarningReceived(); }
void InternalPlugin::processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)          { inner->processBlock (b, m); }
void InternalPlugin::processBlock (juce::AudioBuffer<double>& b, juce::MidiBuffer& m)         { inner->processBlock (b, m); }
void InternalPlugin::processBlockBypassed (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)  { inner->processBlockBypassed (b, m); }
void InternalPlugin::processBlockBypassed (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) { inner->processBlockBypassed (b, m); }
// The answer has to come from the inner processor because the double version of processBlock hands
// it the buffer unconverted.
bool InternalPlugin::supportsDoublePrecisionProcessing() const               { return inner->supportsDoublePrecisionProcessing(); }
double InternalPlugin::getTailLengthSeconds() const                          { return inner->getTailLengthSeconds(); }
bool InternalPlugin::acceptsMidi() const                                     { return inner->acceptsMidi(); }
bool InternalPlugin::producesMidi() const                                    { return inner->producesMidi(); }
bool InternalPlugin::supportsMPE() const                                     { return inner->supportsMPE(); }
bool InternalPlugin::isMidiEffect() const                                    { return inner->isMidiEffect(); }
void InternalPlugin::reset()                                                 { inner->reset(); }
void InternalPlugin::setNonRealtime (bool isNonRealtime) noexcept            { inner->setNonRealtime (isNonRealtime); }
juce::AudioProcessorEditor* InternalPlugin::createEditor()                   { return inner->createEditor(); }
bool InternalPlugin::hasEditor() const                                       { return inner->hasEditor(); }
void InternalPlugin::refreshParameterList()                                  { inner->refreshParameterList(); }
int InternalPlugin::getNumPrograms()                                         { return inner->getNumPrograms(); }
int InternalPlugin::getCurrentProgram()                                      { return inner->getCurrentProgram(); }
void InternalPlugin::setCurrentProgram (int index)                           { inner->setCurrentProgram (index); }
const juce::String InternalPlugin::getProgramName (int index)                { return inner->getProgramName (index); }
void InternalPlugin::changeProgramName (int index, const juce::String& name) { inner->changeProgramName (index, name); }
// The block holds the inner processor's bytes with nothing added: for a GainProcessor, exactly the
// 4 bytes of its gain.
void InternalPlugin::getStateInformation (juce::MemoryBlock& destination)    { inner->getStateInformation (destination); }
void InternalPlugin::getCurrentProgramStateInformation (juce::MemoryBlock& d) { inner->getCurrentProgramStateInformation (d); }
void InternalPlugin::setStateInformation (const void* data, int size)        { inner->setStateInformation (data, size); }
void InternalPlugin::setCurrentProgramStateInformation (const void* data, int size) { inner->setCurrentProgramStateInformation (data, size); }
// The framework makes this call and the next two when the wrapper's own buses change, so the inner
// processor is told of a change although its own layout stays the same.
void InternalPlugin::numChannelsChanged()                                    { inner->numChannelsChanged(); }
void InternalPlugin::numBusesChanged()                                       { inner->numBusesChanged(); }
void InternalPlugin::processorLayoutsChanged()                               { inner->processorLayoutsChanged(); }
void InternalPlugin::setPlayHead (juce::AudioPlayHead* newPlayHead)          { inner->setPlayHead (newPlayHead); }
void InternalPlugin::updateTrackProperties (const TrackProperties& properties) { inner->updateTrackProperties (properties); }
