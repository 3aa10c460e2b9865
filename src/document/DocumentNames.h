#pragma once

#include <juce_core/juce_core.h>

/** The vocabulary of the document tree: one identifier per type and property name, spelled
    exactly as the string that is saved. Several spellings are historical ("ChoosenLine", the two
    grid flags) and must stay as they are, since saved projects use them.
*/
namespace IDs
{
#define SCRIBTONE_DECLARE_ID(name) inline const juce::Identifier name { #name };

    // root and settings
    SCRIBTONE_DECLARE_ID (Scribtone)
    SCRIBTONE_DECLARE_ID (ProjectSettings)
    SCRIBTONE_DECLARE_ID (Version)

    // tracks and plug-in parameters
    SCRIBTONE_DECLARE_ID (Tracks)
    SCRIBTONE_DECLARE_ID (SelectedTrack)
    SCRIBTONE_DECLARE_ID (Track)
    SCRIBTONE_DECLARE_ID (TrackNumber)
    SCRIBTONE_DECLARE_ID (TrackOnOff)
    SCRIBTONE_DECLARE_ID (PluginBlock)
    SCRIBTONE_DECLARE_ID (NodeUniqueID)
    SCRIBTONE_DECLARE_ID (NodeItemID)
    SCRIBTONE_DECLARE_ID (PluginType)
    SCRIBTONE_DECLARE_ID (PluginBypass)
    SCRIBTONE_DECLARE_ID (PluginParameter)
    SCRIBTONE_DECLARE_ID (parameterID)
    SCRIBTONE_DECLARE_ID (PluginParamName)
    SCRIBTONE_DECLARE_ID (PluginParamValue)
    SCRIBTONE_DECLARE_ID (Interpolation)
    SCRIBTONE_DECLARE_ID (PluginParamIsEditableByCurve)
    SCRIBTONE_DECLARE_ID (PluginParamCurveIsVisible)
    SCRIBTONE_DECLARE_ID (PluginParamCurvePoints)

    // display settings
    SCRIBTONE_DECLARE_ID (DisplaySettings)
    SCRIBTONE_DECLARE_ID (vertLinesPerSec)
    SCRIBTONE_DECLARE_ID (horizLinesPerOct)
    SCRIBTONE_DECLARE_ID (pitchStyle)
    SCRIBTONE_DECLARE_ID (onlyPitchCurvesAreDisplayed)
    SCRIBTONE_DECLARE_ID (onlyPitchCurvesDisplayed)
    SCRIBTONE_DECLARE_ID (shouldShowGrid)
    SCRIBTONE_DECLARE_ID (gridIsVisible)

    // automata settings
    SCRIBTONE_DECLARE_ID (AutomataSettings)
    SCRIBTONE_DECLARE_ID (OperationType)
    SCRIBTONE_DECLARE_ID (SuiteType)
    SCRIBTONE_DECLARE_ID (Suite)
    SCRIBTONE_DECLARE_ID (ValueConstraint)
    SCRIBTONE_DECLARE_ID (ColumnConstraint)
    SCRIBTONE_DECLARE_ID (StartingNoteMidics)
    SCRIBTONE_DECLARE_ID (EventDuration)
    SCRIBTONE_DECLARE_ID (ChoosenLine)
    SCRIBTONE_DECLARE_ID (HowManyElements)
    SCRIBTONE_DECLARE_ID (FirstFiboSeed)
    SCRIBTONE_DECLARE_ID (SecondFiboSeed)
    SCRIBTONE_DECLARE_ID (StartTime)
    SCRIBTONE_DECLARE_ID (TimeDistributionType)
    SCRIBTONE_DECLARE_ID (LowestPitchOutput)
    SCRIBTONE_DECLARE_ID (HighestPitchOutput)

    // gestures
    SCRIBTONE_DECLARE_ID (Gestures)
    SCRIBTONE_DECLARE_ID (Gesture)
    SCRIBTONE_DECLARE_ID (UUID)
    SCRIBTONE_DECLARE_ID (DisplayName)
    SCRIBTONE_DECLARE_ID (OriginalFile)
    SCRIBTONE_DECLARE_ID (OriginalLocation)
    SCRIBTONE_DECLARE_ID (GestureSynthMethod)
    SCRIBTONE_DECLARE_ID (SynthExpression)
    SCRIBTONE_DECLARE_ID (CueTime)
    SCRIBTONE_DECLARE_ID (CueLength)
    SCRIBTONE_DECLARE_ID (MinMidics)
    SCRIBTONE_DECLARE_ID (MaxMidics)
    SCRIBTONE_DECLARE_ID (AssignedTrack)
    SCRIBTONE_DECLARE_ID (Group)

    // older project files only, converted when a gesture is read
    SCRIBTONE_DECLARE_ID (DrawnPitchValues)
    SCRIBTONE_DECLARE_ID (X)
    SCRIBTONE_DECLARE_ID (Y)
    SCRIBTONE_DECLARE_ID (DisplayedMidics)
    SCRIBTONE_DECLARE_ID (Start)
    SCRIBTONE_DECLARE_ID (End)
    SCRIBTONE_DECLARE_ID (TimeStretch)
    SCRIBTONE_DECLARE_ID (Transposition)

    // curves
    SCRIBTONE_DECLARE_ID (Pitch)
    SCRIBTONE_DECLARE_ID (Amplitude)
    SCRIBTONE_DECLARE_ID (Point)
    SCRIBTONE_DECLARE_ID (time)
    SCRIBTONE_DECLARE_ID (value)

#undef SCRIBTONE_DECLARE_ID
}

/** The default visible pitch range of the canvas and the automata's default output range: the
    midics of 50 Hz and of 2000 Hz, computed in double and kept as floats (31.349958, 95.213097).
*/
extern const float lowestPitchMidics;
extern const float highestPitchMidics;

/** midics = 12 × log2 (frequency ÷ 440) + 69. */
double frequencyToMidics (double frequencyHz) noexcept;

/** frequency = 440 × 2^((midics − 69) ÷ 12). */
double midicsToFrequency (double midics) noexcept;
