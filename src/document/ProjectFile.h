#pragma once

#include <juce_data_structures/juce_data_structures.h>

class AudioMediator;
class MixTableWindow;

/** The project file: one XML document holding the whole document tree ("ProjectSettings" with
    "Version" "3.5.2", then "Gestures") and, last, "FilterGraphs" with each mixer track's plug-in
    graph ("FILTERGRAPH" + the track's index).

    Opening reads and checks the whole file before anything changes: a file that cannot be read,
    is not well-formed XML (XmlReader) or holds no "Gestures" changes nothing. A save always
    writes "Gestures", empty or not, so that whatever is saved opens again. Otherwise the document becomes the file's,
    every gesture is rebuilt, the curves of the plug-in parameters that follow one come back and
    each track's graph is restored; what could not be brought in (a plug-in a file may not load,
    a damaged element, a track the mixer does not have) is listed for the user and the rest
    opens. Files written before "Version" existed open with two fresh tracks and every gesture on
    the first. After an open the undo history is empty.

    Message thread.
*/
class ProjectFile
{
public:
    /** What an open did: whether the project opened, why not, and what it left out. */
    struct OpenResult
    {
        bool opened = false;
        juce::String error;
        juce::StringArray skipped;
    };

    /** Writes the project. Returns false, writing nothing, when the path is empty, its folder
        does not exist or an existing file cannot be written; a failure while writing leaves the
        file that was there (the text goes to a temporary file first). Adds no undo step. */
    static bool save (AudioMediator& hub, const MixTableWindow* mixer, const juce::File& file);

    /** The project as written: the document with "Version" set, "ProjectSettings" first, and
        "FilterGraphs" last. */
    static std::unique_ptr<juce::XmlElement> createXml (AudioMediator& hub, const MixTableWindow* mixer);

    /** Opens a project into the document, the mixer's tracks (when there is a mixer) and the
        engine. */
    static OpenResult open (AudioMediator& hub, MixTableWindow* mixer, const juce::File& file);

    /** The version every save writes. */
    static constexpr const char* currentVersion = "3.5.2";

private:
    static void showDisplaySettings (AudioMediator& hub);
    static void restoreParameterCurves (AudioMediator& hub);
    static void rebuildTracksForOlderFile (AudioMediator& hub, MixTableWindow* mixer);
    static void restoreTrackGraphs (const juce::XmlElement& project, MixTableWindow& mixer, juce::StringArray& skipped);
    static void reportGesturesWithoutTrack (AudioMediator& hub, juce::StringArray& skipped);
};
