#include "document/Gesture.h"

#include "document/DocumentNames.h"

Gesture::Gesture (const juce::ValueTree& gestureTree)
    : state (gestureTree)
{
    if (const auto text = getGestureTreeUuid (state); text.isNotEmpty())
        uuid = juce::Uuid (text);

    cueTime = (double) state.getProperty (IDs::CueTime, 0.0);
    cueLength = (double) state.getProperty (IDs::CueLength, 0.0);
    minMidics = (double) state.getProperty (IDs::MinMidics, 0.0);
    maxMidics = (double) state.getProperty (IDs::MaxMidics, 0.0);
    assignedTrack = (int) state.getProperty (IDs::AssignedTrack, 0);
    synthMethod = state.getProperty (IDs::GestureSynthMethod, "ResynthFromSampleV2").toString();
    synthExpression = state.getProperty (IDs::SynthExpression).toString().replace ("&#94;", "^").toStdString();

    pitchEnvelope.readFromTree (state.getChildWithName (IDs::Pitch));
    amplitudeEnvelope.readFromTree (state.getChildWithName (IDs::Amplitude));

    setComponentID (getUuidText());
}

Gesture::~Gesture()
{
    masterReference.clear();
}

juce::String Gesture::getDisplayName() const
{
    return state.getProperty (IDs::DisplayName, "unnamed").toString();
}

juce::String Gesture::getGestureTreeUuid (const juce::ValueTree& gestureTree)
{
    return gestureTree.getProperty (IDs::UUID).toString();
}
