/*
 * Decodes the frames into a path of bins, then replaces each voiced bin's frequency with that of
 * the nearest candidate in the same frame.
 */
#include "pitch/MonoPitch.h"

#include <cmath>

std::vector<float> MonoPitch::smoothTrack (const std::vector<SparseHMM::Candidates>& frames) const
{
    const auto path = hmm.decodeCandidates (frames);
    std::vector<float> track;
    track.reserve (path.size());

    for (size_t t = 0; t < path.size(); ++t)
    {
        const auto hmmFrequency = (float) hmm.binFrequencies[(size_t) path[t]];

        // Unvoiced states carry negative frequencies, which pass through with the sign as their
        // mark.
        if (hmmFrequency <= 0.0f)
        {
            track.push_back (hmmFrequency);
            continue;
        }

        auto nearest = 0.0f;
        auto nearestDistance = 10000.0f;

        for (const auto& candidate : frames[t])
        {
            // Pitch 81 gives 880 Hz; distances are compared in Hz, not semitones.
            const auto frequency = (float) (440.0 * std::pow (2.0, (candidate.first - 69.0) / 12.0));
            const auto distance = std::abs (frequency - hmmFrequency);

            if (distance < nearestDistance)
            {
                nearestDistance = distance;
                nearest = frequency;
            }
        }

        track.push_back (nearest);
    }

    return track;
}
