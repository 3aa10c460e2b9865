/*
 * Turns blocks of mono samples into pitch candidates, then into a smoothed pitch track and notes.
 * process analyses one block, returns its raw candidates in Hz and stores them as MIDI pitches
 * beside the frame's time. getRemainingFeatures later runs that history through MonoPitch, and
 * notesFeatures passes the track to MonoNote and reduces long enough voiced runs to one median
 * pitch. initialise must succeed first, because it sets the block size that process reads. The two
 * histories grow in step, so one index means the same frame in both.
 */
#include "pitch/PYIN.h"

#include "pitch/LaneSum.h"
#include "pitch/MonoNote.h"
#include "pitch/MonoPitch.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The rate in whole Hz, or 0 when it is no usable rate (the SDK's times take an unsigned int).
    size_t wholeHz (float rate)
    {
        // The range is tested before the cast because converting a float outside the target's
        // range is undefined. The fraction is dropped: 44100.5 gives 44100.
        return std::isfinite (rate) && rate >= 1.0f && rate < 4.0e9f ? (size_t) rate : 0;
    }

    // Twelve steps per octave around 440 Hz = 69: 880 Hz gives 12 * 1 + 69 = 81, and 55 Hz gives
    // 12 * -3 + 69 = 33. The frequency must be above 0 for the result to be finite.
    double midiPitch (double frequency)
    {
        return 12.0 * std::log (frequency / 440.0) / std::log (2.0) + 69.0;
    }

    Vamp::Plugin::Feature timedFeature (Vamp::RealTime time)
    {
        Vamp::Plugin::Feature feature;
        feature.hasTimestamp = true;
        feature.timestamp = time;
        return feature;
    }

    // Every output shares these: not quantized, no bin names, one result per step.
    Vamp::Plugin::OutputDescriptor output (std::string identifier, std::string name, std::string description,
                                           std::string unit, float sampleRate)
    {
        Vamp::Plugin::OutputDescriptor d;
        d.identifier = std::move (identifier);
        d.name = std::move (name);
        d.description = std::move (description);
        d.unit = std::move (unit);
        d.isQuantized = false;
        d.sampleType = Vamp::Plugin::OutputDescriptor::FixedSampleRate;
        d.sampleRate = sampleRate;
        d.hasDuration = false;
        return d;
    }

    void setExtents (Vamp::Plugin::OutputDescriptor& d, float minValue, float maxValue)
    {
        d.hasKnownExtents = true;
        d.minValue = minValue;
        d.maxValue = maxValue;
    }

    void setBins (Vamp::Plugin::OutputDescriptor& d, size_t count)
    {
        d.hasFixedBinCount = true;
        d.binCount = count;
    }
}

PYIN::PYIN (float inputSampleRate)
    : Vamp::Plugin (inputSampleRate),
      yinAnalyser (2048, wholeHz (inputSampleRate))
{
}

PYIN::~PYIN() = default;

std::string PYIN::getIdentifier() const    { return "pyin"; }
std::string PYIN::getName() const          { return "pYin"; }
std::string PYIN::getDescription() const   { return "Monophonic pitch and note tracking based on a probabilistic Yin extension."; }
std::string PYIN::getMaker() const         { return "Scribtone3"; }
std::string PYIN::getCopyright() const     { return "Part of Scribtone3"; }
int PYIN::getPluginVersion() const         { return 1; }

PYIN::ParameterList PYIN::getParameterDescriptors() const
{
    auto parameter = [] (std::string identifier, std::string name, float maximum, float defaultValue,
                         std::vector<std::string> valueNames)
    {
        ParameterDescriptor d;
        d.identifier = std::move (identifier);
        d.name = std::move (name);
        d.description = ".";
        d.unit = "";
        d.minValue = 0.0f;
        d.maxValue = maximum;
        d.defaultValue = defaultValue;
        d.isQuantized = true;
        d.quantizeStep = 1.0f;
        d.valueNames = std::move (valueNames);
        return d;
    };

    // A value is the index of its name, so the maximum has to be the number of names less one:
    // eight distributions give 7, three unvoiced modes give 2.
    return {
        parameter ("threshdistr", "Yin threshold distribution", 7.0f, 2.0f,
                   { "Uniform", "Beta (mean 0.10)", "Beta (mean 0.15)", "Beta (mean 0.20)",
                     "Beta (mean 0.30)", "Single Value 0.10", "Single Value 0.15", "Single Value 0.20" }),
        parameter ("outputunvoiced", "Output estimates classified as unvoiced?", 2.0f, 0.0f,
                   { "No", "Yes", "Yes, as negative frequencies" })
    };
}

float PYIN::getParameter (std::string identifier) const
{
    if (identifier == "threshdistr")        return distributionChoice;
    if (identifier == "outputunvoiced")     return unvoicedMode;
    if (identifier == "lowampsuppression")  return quietLevel;
    return 0.0f;
}

// Values are stored without a range check, and unknown names are ignored. They take effect at
// different times: the distribution at the next reset, the quiet level at the next process call,
// the unvoiced mode when getRemainingFeatures runs.
void PYIN::setParameter (std::string identifier, float value)
{
    if (identifier == "threshdistr")             distributionChoice = value;
    else if (identifier == "outputunvoiced")     unvoicedMode = value;
    else if (identifier == "lowampsuppression")  quietLevel = value;
}

PYIN::ProgramList PYIN::getPrograms() const    { return {}; }
std::string PYIN::getCurrentProgram() const    { return ""; }
void PYIN::selectProgram (std::string)         {}

bool PYIN::initialise (size_t channels, size_t stepSize, size_t blockSize)
{
    if (channels < getMinChannelCount() || channels > getMaxChannelCount())
        return false;

    // A step of 0 would never advance a caller's stream, and a block under 4 samples leaves the
    // difference function nothing to compare.
    if (stepSize < 1 || blockSize < 4 || wholeHz (getInputSampleRate()) == 0)
        return false;

    // Nothing is stored until the checks have passed, so a refused call leaves the earlier setup
    // in place. The sizes must be set before reset, which hands frameLength to the analyser.
    channelCount = channels;
    frameStep = stepSize;
    frameLength = blockSize;
    reset();
    return true;
}

void PYIN::reset()
{
    yinAnalyser.setThresholdDistribution (distributionChoice);
    yinAnalyser.setFrameSize (frameLength);
    candidateHistory.clear();
    timeHistory.clear();
}

PYIN::InputDomain PYIN::getInputDomain() const   { return TimeDomain; }
size_t PYIN::getPreferredBlockSize() const       { return 2048; }
size_t PYIN::getPreferredStepSize() const        { return 256; }
size_t PYIN::getMinChannelCount() const          { return 1; }
size_t PYIN::getMaxChannelCount() const          { return 1; }

PYIN::OutputList PYIN::getOutputDescriptors() const
{
    const auto rate = getInputSampleRate() / (float) frameStep;
    OutputList list;

    auto candidates = output ("f0candidates", "F0 Candidates", "Estimated fundamental frequency candidates.", "Hz", rate);
    setExtents (candidates, candidateFloor, 500.0f);
    // The key is the list size before the push, which is this output's own index, so reordering
    // the outputs renumbers the keys that features are filed under.
    candidatesOutput = (int) list.size();
    list.push_back (candidates);

    auto probabilities = output ("f0probs", "Candidate Probabilities",
                                 "Probabilities  of estimated fundamental frequency candidates.", "", rate);
    setExtents (probabilities, 0.0f, 1.0f);
    probabilitiesOutput = (int) list.size();
    list.push_back (probabilities);

    auto voiced = output ("voicedprob", "Voiced Probability",
                          "Probability that the signal is voiced according to Probabilistic Yin.", "", rate);
    setBins (voiced, 1);
    setExtents (voiced, 0.0f, 1.0f);
    voicedOutput = (int) list.size();
    list.push_back (voiced);

    auto salience = output ("candidatesalience", "Candidate Salience", "Candidate Salience", "", rate);
    setBins (salience, frameLength / 2);
    setExtents (salience, 0.0f, 1.0f);
    salienceOutput = (int) list.size();
    list.push_back (salience);

    auto track = output ("smoothedpitchtrack", "Smoothed Pitch Track", ".", "Hz", rate);
    setBins (track, 1);
    trackOutput = (int) list.size();
    list.push_back (track);

    auto notes = output ("notes", "Notes", "Derived fixed-pitch note frequencies", "Hz", rate);
    setBins (notes, 1);
    // Notes begin at irregular frames and carry a length, so they override the fixed rate that
    // output() sets.
    notes.sampleType = OutputDescriptor::VariableSampleRate;
    notes.hasDuration = true;
    notesOutput = (int) list.size();
    list.push_back (notes);

    return list;
}

PYIN::FeatureSet PYIN::process (const float* const* inputBuffers, Vamp::RealTime timestamp)
{
    // Everything is stamped a quarter block after the frame start.
    if (wholeHz (getInputSampleRate()) > 0)
        timestamp = timestamp + Vamp::RealTime::frame2RealTime ((long) (frameLength / 4),
                                                                (unsigned int) std::lround (getInputSampleRate()));

    const auto* input = inputBuffers[0];
    frameBuffer.resize (frameLength);
    std::copy (input, input + frameLength, frameBuffer.begin());

    const auto sumOfSquares = laneSum (input, frameLength, [] (float v) { return v * v; });
    const auto rms = std::sqrt (sumOfSquares / (float) frameLength);
    // A level of 0 is never undercut, since an rms is not negative, so the division by quietLevel
    // below is not reached with a zero divisor.
    const auto isQuiet = rms < quietLevel;
    const auto yin = yinAnalyser.analyseProbabilistic (frameBuffer.data());

    auto candidates = timedFeature (timestamp);
    auto probabilities = timedFeature (timestamp);
    auto voiced = timedFeature (timestamp);
    auto salience = timedFeature (timestamp);

    SparseHMM::Candidates kept;
    kept.reserve (yin.candidates.size());
    float voicedProbability = 0.0f;

    for (const auto& [frequency, probability] : yin.candidates)
    {
        // A quiet frame's candidates count for less in the smoothing, not in what is returned.
        auto keptProbability = probability;

        // The factor meets 1 at the threshold, so there is no jump there: at level 0.3 an rms of 0
        // gives 0.003 / 0.303, about 0.01, and an rms of 0.1 gives about 0.34.
        if (isQuiet)
            keptProbability *= (double) (float) ((quietLevel * 0.01 + rms) / (quietLevel * 1.01));

        kept.emplace_back (midiPitch (frequency), keptProbability);
        candidates.values.push_back ((float) frequency);
        probabilities.values.push_back ((float) probability);
        voicedProbability += (float) probability;
    }

    voiced.values.push_back (voicedProbability);
    salience.values.assign (yin.salience.begin(), yin.salience.end());

    // Pushed even when the frame has no candidates, so that frame numbers keep matching times.
    candidateHistory.push_back (std::move (kept));
    timeHistory.push_back (timestamp);

    FeatureSet features;
    // While the keys are still 0 these land in one list, and the order of the pushes decides the
    // entries: frequencies first, probabilities second. mostProbablePitch relies on that.
    features[candidatesOutput].push_back (std::move (candidates));
    features[probabilitiesOutput].push_back (std::move (probabilities));
    features[voicedOutput].push_back (std::move (voiced));
    features[salienceOutput].push_back (std::move (salience));
    return features;
}

PYIN::FeatureSet PYIN::getRemainingFeatures()
{
    FeatureSet features;

    if (candidateHistory.empty())
        return features;

    const auto track = MonoPitch().smoothTrack (candidateHistory);

    for (size_t i = 0; i < track.size(); ++i)
    {
        if (track[i] < 0.0f && unvoicedMode == 0.0f)
            continue;

        auto feature = timedFeature (timeHistory[i]);
        // For a track value of -220, mode 0 has already skipped it, mode 1 gives 220 and mode 2
        // keeps -220. notesFeatures still gets the unfiltered track, so the mode does not change
        // the notes.
        feature.values.push_back (unvoicedMode == 1.0f ? std::abs (track[i]) : track[i]);
        features[trackOutput].push_back (std::move (feature));
    }

    // Before the descriptors are asked for, the notes share key 0 with the track, after it.
    for (auto& note : notesFeatures (track))
        features[notesOutput].push_back (std::move (note));

    return features;
}

PYIN::FeatureList PYIN::notesFeatures (const std::vector<float>& track) const
{
    std::vector<SparseHMM::Candidates> noteInput (track.size());

    for (size_t i = 0; i < track.size(); ++i)
    {
        // An unvoiced frame keeps an empty candidate list rather than being dropped, so positions
        // still match the track and timeHistory. A voiced one holds a single pitch with the fixed
        // probability 0.9.
        if (track[i] > 0.0f)
        {
            const auto scaledLog = std::log (track[i] / 440.0f) * 12.0f;
            noteInput[i].emplace_back ((double) scaledLog / std::log (2.0) + 69.0, 0.9);
        }
    }

    const auto noteFrames = MonoNote().segmentNotes (noteInput);
    const auto frameCount = noteFrames.size();

    FeatureList notes;
    size_t onset = 0;
    bool previousVoiced = false;
    std::vector<float> pitches;

    for (size_t i = 0; i < frameCount; ++i)
    {
        // Kinds 1 and 2 count as sounding, but only where the track itself was voiced; the second
        // test also guarantees that front() below has an element.
        const auto voiced = noteFrames[i].stateKind <= 2 && ! noteInput[i].empty();

        // The last frame always takes the other branch, so a note still open there is closed,
        // without that frame's pitch. A change between kinds 1 and 2 inside a run does not start a
        // new note.
        if (voiced && i != frameCount - 1)
        {
            if (! previousVoiced)
            {
                onset = i;
                pitches.clear();
            }

            pitches.push_back ((float) noteInput[i].front().first);
        }
        else if (previousVoiced && pitches.size() > 4)
        {
            // Runs with four pitches or fewer never get here. Taking the middle entry keeps a few
            // stray frames from shifting the note; with six pitches it is index 3, the upper of
            // the two middle ones.
            std::sort (pitches.begin(), pitches.end());
            const auto median = pitches[pitches.size() / 2];
            const auto exponent = (median - 69.0f) / 12.0f;

            auto note = timedFeature (timeHistory[onset]);
            note.hasDuration = true;
            // Frame i is the first one whose pitch was not collected, so a note with onset 10 that
            // closes at i = 16 has six pitches and spans six steps.
            note.duration = timeHistory[i] - timeHistory[onset];
            note.values.push_back ((float) (std::pow (2.0, (double) exponent) * 440.0));
            notes.push_back (std::move (note));
        }

        previousVoiced = voiced;
    }

    return notes;
}

float PYIN::mostProbablePitch (const FeatureSet& frameResult, int cutOff)
{
    // The tracker files everything under key 0, entry 0 the frequencies and entry 1 their
    // probabilities.
    const auto found = frameResult.find (0);

    // Once getOutputDescriptors has handed out separate keys, key 0 holds only the frequencies, so
    // results filed that way give -1 here.
    if (found == frameResult.end() || found->second.size() < 2)
        return -1.0f;

    const auto& frequencies = found->second[0].values;
    const auto& probabilities = found->second[1].values;
    const auto count = std::min (frequencies.size(), probabilities.size());

    if (count == 0)
        return -1.0f;

    // The first of equal maxima wins. With probabilities 0.2, 0.5, 0.5 the index is 1: a cutOff of
    // 1 returns that frequency, a cutOff of 2 gives -1, and a negative cutOff rejects nothing.
    const auto best = std::max_element (probabilities.begin(), probabilities.begin() + (std::ptrdiff_t) count);
    const auto index = (int) (best - probabilities.begin());

    return index < cutOff ? -1.0f : frequencies[(size_t) index];
}
