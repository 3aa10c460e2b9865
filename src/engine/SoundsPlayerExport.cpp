// The engine's export: rendering the piece into an audio file, once no sound is still being analysed.
#include "engine/SoundsPlayer.h"

#include "engine/AudioExportFile.h"
#include "engine/AudioMosaic.h"
#include "tracks/MessageThreadCheck.h"
#include "tracks/RenderLock.h"

#include <cmath>

namespace
{
    // Rendering without an audio device (an export on a machine without a sound card).
    constexpr double offlineSampleRate = 48000.0;
    constexpr int offlineBlockSize = 512;
}

juce::Result SoundsPlayer::renderToFile (const juce::File& file, float startSeconds)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    setPlayState (exporting);

    // Waits for the device's block in flight; every later device block sees the export and
    // stays silent.
    {
        const render_lock::ScopedEditLock sl (renderLock);
    }

    // The transport ends stopped where the export found it, not after the end of the piece,
    // where the next Play would be silent.
    const auto positionBefore = getPlayPosition();
    const auto rateBefore = getSampleRate();
    const auto finishWith = [this, positionBefore, rateBefore] (juce::Result result)
    {
        setPlayState (stopped);

        if (getSampleRate() == rateBefore)
            setPlayPosition (positionBefore);
        else
            setPlayTimeSeconds (rateBefore > 0.0 ? (double) positionBefore / rateBefore : 0.0);

        return result;
    };

    // A sample gesture is silent until its analysis is done, and the busy message thread could
    // not finish it: the file would lack sounds that playback has.
    if (hasSoundsBeingAnalysed())
        return finishWith (juce::Result::fail (TRANS ("Some sounds are still being analysed. Export again once they are ready.")));

    // Without a device (or before one has prepared the engine) the export has its own rate.
    const auto unprepared = getSampleRate() <= 0.0 || getBlockSize() <= 0;
    const auto offline = deviceManager.getCurrentAudioDevice() == nullptr;

    if (unprepared || (offline && (getSampleRate() != offlineSampleRate || getBlockSize() != offlineBlockSize)))
        prepareToPlay (offlineBlockSize, offlineSampleRate);

    const auto rate = getSampleRate();
    const auto block = getBlockSize();
    updateSchedule();

    AudioExportFile output (file, rate, &exportQueue);
    if (output.getStatus().failed())
        return finishWith (output.getStatus());

    double start = 0.0, end = 0.0;
    getGesturesTimeRange (start, end);

    // The same piece gives the same file: voices start afresh, the plug-ins start from the
    // parameter values of the first block.
    const auto startTime = std::isfinite (startSeconds) ? juce::jmax (0.0, (double) startSeconds) : 0.0;
    resetVoices (true);
    setPlayTimeSeconds (startTime);
    {
        const render_lock::ScopedEditLock sl (renderLock);
        applyParameterCurves (startTime);
    }
    mixGraph.reset();

    juce::AudioBuffer<float> buffer (2, block);
    bool written = true;

    while (written && end * rate > (double) getPlayPosition())
    {
        {
            const render_lock::ScopedEditLock sl (renderLock);
            renderBlock ({ &buffer, 0, block });
        }

        written = output.write (buffer, block);
    }

    const auto result = finishWith (output.finish());
    sendChangeMessage();
    return result;
}

bool SoundsPlayer::hasSoundsBeingAnalysed() const
{
    for (const auto& voice : voices)
    {
        if (voice->gesture.get() == nullptr)
            continue;

        if (const auto sample = voice->source->getAudioMosaic())
        {
            const auto state = sample->getAnalysisState();
            if (state != AudioMosaic::Analysed && state != AudioMosaic::Failed)
                return true;
        }
    }

    return false;
}
