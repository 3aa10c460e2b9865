#pragma once

#include "engine/MosaicSegment.h"
#include "pitch/PYIN.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

/** A run of consecutive analysis frames of one class, with its pitch list: one (position,
    frequency in Hz) entry per frame, the position counted from the region's start.

    A pitched region tracks its pitch with an embedded pYIN tracker over its own pitched frames;
    the other regions hold 50 Hz placeholders and then a pitch borrowed from another region
    (AudioMosaicJob::buildPitchLists). Built and filled by the analysis job on one worker thread,
    read-only once its sample is analysed.
*/
class MosaicRegion
{
public:
    /** Tells a long computation to give up early; may be empty. */
    using StopCheck = std::function<bool()>;

    /** Samples between the starts of two tracker frames; the tracker itself reads 2048. */
    static constexpr int trackerStep = 1024;
    static constexpr int trackerFrameLength = 2048;

    /** The pitches the analysis keeps a tracked frequency within, in Hz; the lowest is also the
        mark of "no usable pitch". */
    static constexpr float lowestPitch = 50.0f;
    static constexpr float highestPitch = 2000.0f;

    /** An empty region for a sample of `channelCount` channels at `sampleRate` Hz; the job sets
        its bounds and class. */
    MosaicRegion (int channelCount, int sampleRate);

    /** Appends a copy of a frame. */
    void addSegment (const MosaicSegment& segment);
    void addSegment (MosaicSegment&& segment);

    /** The mean of the pitch list's frequencies, limited to 50 ... 2000 Hz (50 for an empty list). */
    float getMeanPitch() const;

    /** Hands `samples` to the tracker and returns the pitches of the tracker frames they
        completed (-1 for a frame without one). */
    std::vector<float> feedTracker (const std::vector<float>& samples, const StopCheck& shouldStop = {});

    /** Tracks the pitch of the region's pitched frames and fills the pitch list from it. */
    void trackPitches (int hopLength, const StopCheck& shouldStop = {});

    /** Fills the pitch list from one tracker pitch per frame: octave jumps smoothed towards the
        mean, jumps of more than 250 Hz held, frequencies limited to 50 ... 2000 Hz; frames that
        are not pitched get 50 Hz (no usable pitch). */
    void fillPitchList (std::vector<float> trackerPitches, int hopLength);

    /** Where, relative to the region's start, a pitch of `frequency` found for the tracker frame
        centred at `position` was heard. The tracker compares the frame's first half with itself
        one period later, so its pitch is that of the first half's middle moved on by half a
        period, before the frame's centre. */
    double heardAt (float position, float frequency) const noexcept
    {
        return (double) position - trackerFrameLength / 4 + (frequency > 0.0f ? 0.5 * trackerRate / frequency : 0.0);
    }

    /** Appends (frame centre, frequency) for every frame. */
    void addFixedPitch (int hopLength, int frequency);

    /** Drops the frames' sample copies once the pitch list is made; their bounds and classes stay. */
    void releaseFrameSamples();

    /** The first noisy region, searching from the start (from index 1 for a region that does not
        hold the pre-roll), or the last region when none is noisy; -1 without regions. */
    static int findNoisyRegionIndex (const juce::OwnedArray<MosaicRegion>& regions, int startSample);

    int startSample = 0;
    int endSample = 0;
    int channelCount = 0;
    int regionClass = SegmentClass::Unclassified;
    int cutOff = 0;   // lowest accepted candidate index
    std::vector<std::pair<float, float>> pitchList;

    /** The tracker's own pitch for a pitched region's first frame, or -1. The list's first entry
        takes the second frame's pitch, since the first often holds the note's attack; this one
        is kept only where it continues the course of the two frames after it (a sound that
        glides from its first frame), for the pitch curve. */
    float firstTrackerPitch = -1.0f;
    std::vector<MosaicSegment> segments;

private:
    PYIN tracker;
    double trackerRate;
    std::vector<float> pendingSamples;
    std::vector<float> trackerPitches;
    size_t readPosition = 0;
    long trackerFrames = 0;

    float pitchOfTrackerFrame (const float* frame);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MosaicRegion)
};
