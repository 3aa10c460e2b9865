#pragma once

#include "pitch/SparseHMM.h"
#include "pitch/Yin.h"

#include <vamp-sdk/Plugin.h>

/**
    Monophonic pitch and note tracking by probabilistic Yin, as a Vamp plug-in class used
    directly as an object (no plug-in entry point is exported).

    Construct it with the input sample rate, call initialise, then process once per step with
    a block of the initialised size; getRemainingFeatures smooths all processed frames into a
    pitch track and notes. Until getOutputDescriptors has been called every feature is filed
    under key 0.

    One object is used by one thread at a time.
*/
class PYIN : public Vamp::Plugin
{
public:
    explicit PYIN (float inputSampleRate);
    ~PYIN() override;

    std::string getIdentifier() const override;
    std::string getName() const override;
    std::string getDescription() const override;
    std::string getMaker() const override;
    std::string getCopyright() const override;
    int getPluginVersion() const override;

    ParameterList getParameterDescriptors() const override;
    float getParameter (std::string identifier) const override;
    void setParameter (std::string identifier, float value) override;

    ProgramList getPrograms() const override;
    std::string getCurrentProgram() const override;
    void selectProgram (std::string name) override;

    /** Accepts exactly one channel, a step of at least 1 and a block of at least 4 samples
        (any size: an odd block's last sample is left out of the difference function), and
        only with a sample rate of at least 1 Hz; otherwise returns false and changes nothing. */
    bool initialise (size_t channels, size_t stepSize, size_t blockSize) override;

    /** Applies the threshold distribution and the frame size, and empties the histories. */
    void reset() override;

    InputDomain getInputDomain() const override;
    size_t getPreferredBlockSize() const override;
    size_t getPreferredStepSize() const override;
    size_t getMinChannelCount() const override;
    size_t getMaxChannelCount() const override;

    /** The six outputs; also files each output's features under its own key from now on. */
    OutputList getOutputDescriptors() const override;

    /** Analyses one block of the initialised size, read from channel 0. A block holding a
        non-finite sample has no candidates. */
    FeatureSet process (const float* const* inputBuffers, Vamp::RealTime timestamp) override;

    /** The smoothed pitch track and the notes of every frame processed since the last reset. */
    FeatureSet getRemainingFeatures() override;

    /** The most probable candidate of one frame's result from process (entry 0 under key 0
        holds the candidate frequencies, entry 1 their probabilities), or -1 when the frame has
        none or the candidate's index lies below `cutOff`.
    */
    static float mostProbablePitch (const FeatureSet& frameResult, int cutOff);

private:
    size_t channelCount = 0;
    size_t frameStep = 256;
    size_t frameLength = 2048;
    float candidateFloor = 50.0f;
    Yin yinAnalyser;

    // getOutputDescriptors is const in the SDK, yet assigns the keys.
    mutable int candidatesOutput = 0, probabilitiesOutput = 0, voicedOutput = 0,
                salienceOutput = 0, trackOutput = 0, notesOutput = 0;

    float distributionChoice = 2.0f;
    float unvoicedMode = 0.0f;
    float quietLevel = 0.3f;

    std::vector<SparseHMM::Candidates> candidateHistory;
    std::vector<Vamp::RealTime> timeHistory;
    std::vector<double> frameBuffer;

    FeatureList notesFeatures (const std::vector<float>& track) const;

    PYIN (const PYIN&) = delete;
    PYIN& operator= (const PYIN&) = delete;
};
