// A gesture's curves completed: the default amplitude, the pitch from the sample's analysis, older saved forms.
#include "document/Gesture.h"

#include "document/AudioMediator.h"
#include "document/GestureStoredNumbers.h"

#include <cmath>
#include <limits>

using namespace gesture_numbers;

void Gesture::fillDefaultAmplitude()
{
    if (amplitudeEnvelope.getNumPoints() == 0)
    {
        amplitudeEnvelope.addPoint (0.0, 1.0);
        amplitudeEnvelope.addPoint (1.0, 1.0);
    }
}

void Gesture::completeEnvelopes()
{
    // Completion writes the tree, whose listener asks for completion again.
    if (completing)
        return;

    const juce::ScopedValueSetter<bool> guard (completing, true);

    if (pitchEnvelope.getNumPoints() == 0)
    {
        const int analysis = audioMosaic != nullptr ? audioMosaic->getAnalysisState() : AudioMosaic::Failed;

        if (analysis == AudioMosaic::Analysed)
            buildPitchFromAnalysis();

        // No analysis, or one that found no pitch: a flat curve in the middle of the range, in
        // memory only. An analysis still running leaves the curve empty until its message.
        if (pitchEnvelope.getNumPoints() == 0 && analysis != AudioMosaic::None
            && analysis != AudioMosaic::Loading && analysis != AudioMosaic::Loaded)
        {
            pitchEnvelope.addPoint (0.0, 0.5);
            pitchEnvelope.addPoint (1.0, 0.5);
        }
    }

    fillDefaultAmplitude();
    updateBounds();
}

void Gesture::buildPitchFromAnalysis()
{
    auto& analysis = audioMosaic->getPitchCurve();

    // Only frequencies that have a pitch: an analysis may mark unpitched stretches with a
    // negative frequency, whose logarithm would put NaN into the curve and the file.
    std::vector<std::pair<double, double>> pitched;
    for (const auto& [position, frequency] : analysis.getPoints())
        if (frequency > 0.0 && std::isfinite (frequency))
            pitched.emplace_back ((double) position, frequencyToMidics (frequency));

    const double lastPosition = pitched.empty() ? 0.0 : pitched.back().first;

    if (pitched.size() >= 2 && lastPosition > 0.0)
    {
        double low = pitched.front().second, high = low;
        for (const auto& point : pitched)
        {
            low = juce::jmin (low, point.second);
            high = juce::jmax (high, point.second);
        }

        // A flat analysis has no span to normalise by.
        widenNarrowRange (low, high);

        Envelope<double, double> normalised (pitchEnvelope.getMode());
        for (const auto& [position, midics] : pitched)
            normalised.addPoint (position / lastPosition, (midics - low) / (high - low));

        const auto simplified = normalised.createSimplifiedCopy (0.1);
        pitchEnvelope.setPoints (simplified->getPoints());
        pitchEditor->setValueRange (0.0, 1.0);

        if (getMinMidics() == 0.0)
            minMidics = low;
        if (getMaxMidics() == 0.0)
            maxMidics = high;

        if (audioMosaic->getFileSampleRate() > 0.0)
            cueLength = (double) audioMosaic->getLengthInSamples() / audioMosaic->getFileSampleRate() * timeStretch;
        timeStretch = 1.0;
    }

    // Written without undo: the analysis ends at a moment of its own, and its results must not
    // be undone together with whatever edit the user made just before.
    state.setProperty (IDs::CueLength, getCueLength(), nullptr);
    state.setProperty (IDs::MinMidics, getMinMidics(), nullptr);
    state.setProperty (IDs::MaxMidics, getMaxMidics(), nullptr);
    writeCurve (pitchEnvelope, IDs::Pitch, nullptr);
}

void Gesture::convertDrawnPitchValues()
{
    auto* undo = AudioMediator::getUndoManagerForWrites();
    const auto drawn = state.getChildWithName (IDs::DrawnPitchValues);
    const auto unreadable = std::numeric_limits<double>::quiet_NaN();

    juce::Array<juce::Point<float>> points;
    for (const auto& child : drawn)
    {
        const auto x = readSeconds (child.getProperty (IDs::X, 0.0), unreadable);
        const auto y = readMidics (child.getProperty (IDs::Y, 0.0), unreadable);
        if (! std::isnan (x) && ! std::isnan (y))
            points.add ({ (float) x, (float) y });
    }

    auto pitchChild = state.getChildWithName (IDs::Pitch);
    if (! pitchChild.isValid())
    {
        pitchChild = juce::ValueTree (IDs::Pitch);
        state.appendChild (pitchChild, nullptr);
    }

    if (! points.isEmpty())
    {
        const float start = points.getFirst().x;
        const float length = points.getLast().x - start;
        const double transposition = readMidics (state.getProperty (IDs::Transposition, 0.0), 0.0);

        float low = points.getFirst().y, high = low;
        for (const auto& p : points)
        {
            low = juce::jmin (low, p.y);
            high = juce::jmax (high, p.y);
        }
        widenNarrowRange (low, high);

        // A drawing without duration keeps its points at time 0 and a length of 0 (silent)
        // instead of dividing by zero.
        std::vector<std::pair<double, double>> normalised;
        for (const auto& p : points)
            normalised.emplace_back (length > 0.0f ? (double) (p.x - start) / (double) length : 0.0,
                                     (double) ((p.y - low) / (high - low)));
        pitchEnvelope.setPoints (std::move (normalised));
        pitchEnvelope.writeToTree (pitchChild, nullptr);

        minMidics = juce::jlimit (-maximumMidics, maximumMidics, (double) low + transposition);
        maxMidics = juce::jlimit (-maximumMidics, maximumMidics, (double) high + transposition);
        cueLength = juce::jmax (0.0, (double) length);
        state.setProperty (IDs::MinMidics, getMinMidics(), undo);
        state.setProperty (IDs::MaxMidics, getMaxMidics(), undo);
        state.setProperty (IDs::CueLength, getCueLength(), undo);
        timeStretch = 1.0;
    }

    // Every older drawing goes, not only the one converted: one left behind would be converted
    // again at the next open, without the transposition, and move the pitch range each time.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (IDs::DrawnPitchValues))
            state.removeChild (i, undo);

    state.removeProperty (IDs::Transposition, undo);
}
