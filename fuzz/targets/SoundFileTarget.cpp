/*
 * Runs the input through the whole path of a sound: a reader, the background analysis, grains cut
 * from the result and a voice that plays it. A sound may fail its analysis if it says why;
 * otherwise the samples at every later stage must be finite.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "document/AssetPath.h"
#include "document/ZebAssetManager.h"
#include "engine/AudioMosaic.h"
#include "engine/GestureAudioSource.h"

int fuzzing::fuzzSoundFile (const uint8_t* data, size_t size)
{
    static juce::ThreadPool pool (1);

    // The sound is read by content: the name says nothing about its format.
    const auto file = writeInput (data, size, "input.wav");
    auto reader = ZebAssetManager::getShared()->createReaderFor (AssetPath { file.getFullPathName(), ZebAssetManager::absolutePath });

    AudioMosaic::Ptr sample (new AudioMosaic ("%*%/" + file.getFullPathName(), std::move (reader), pool, 48000.0));

    // The analysis runs on the pool, so this polls until it reaches one of its two end states.
    // There is no time limit: an analysis that never ends hangs the run here.
    while (sample->getAnalysisState() != AudioMosaic::Analysed && sample->getAnalysisState() != AudioMosaic::Failed)
        juce::Thread::sleep (1);

    if (sample->getAnalysisState() == AudioMosaic::Failed)
    {
        check (sample->getFailureMessage().isNotEmpty(), "a sound that cannot be analysed gives no message");
        return 0;
    }

    check (isFinite (sample->getSample()), "an analysed sample holds samples that are not finite");

    // Its grains and a voice playing it are finite wherever they are taken.
    juce::AudioBuffer<float> grain (2, 4800);
    for (const auto t : { 0.0, 0.3, 0.7, 1.0 })
        for (const auto midics : { 30.0, 69.0, 120.0 })
        {
            sample->renderPitchedGrain (grain, t, midics, 2400);
            check (isFinite (grain), "a grain holds samples that are not finite");
        }

    GestureAudioSource voice ("ResynthFromSampleV2", file.getFileName(), {});
    voice.prepareToPlay (512, 48000.0);
    voice.setAudioMosaic (sample);
    voice.setCueLength (1.0);

    juce::AudioBuffer<float> block (2, 512);
    // 48 blocks of 512 samples are 24576 samples, about half a second at 48 kHz. The last argument
    // climbs from 0 to 47/48, and every seventh block, from the first, jumps to 1000.
    for (int i = 0; i < 48; ++i)
    {
        voice.setHandOver (40.0 + i, i % 7 == 0 ? 1000.0 : 1.0, i / 48.0);
        voice.getNextAudioBlock ({ &block, 0, block.getNumSamples() });
        check (isFinite (block), "a sample voice played a sample that is not finite");
    }

    return 0;
}
