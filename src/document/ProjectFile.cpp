#include "document/ProjectFile.h"

#include "app/AppServices.h"
#include "document/AudioMediator.h"
#include "document/DisplayStyle.h"
#include "document/DocumentNames.h"
#include "document/FileNumbers.h"
#include "document/FileReplacement.h"
#include "document/XmlReader.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/FilterGraphFormat.h"

namespace
{
    const juce::String filterGraphsTag ("FilterGraphs");

    /** The tree read for `type`, whose tag may differ in case, retyped; invalid when the file
        has none. */
    juce::ValueTree treeOfType (const std::vector<juce::ValueTree>& trees, const juce::Identifier& type)
    {
        for (const auto& tree : trees)
        {
            if (! tree.getType().toString().equalsIgnoreCase (type.toString()))
                continue;

            if (tree.hasType (type))
                return tree;

            juce::ValueTree renamed (type);
            renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
            return renamed;
        }

        return {};
    }

    /** Whether a parameter's stored curve should drive it again: it is bound ("2") and has points. */
    bool followsStoredCurve (const juce::ValueTree& parameter, juce::ValueTree& curve)
    {
        curve = parameter.getChildWithName (IDs::PluginParamCurvePoints);
        return curve.isValid() && FileNumbers::readInt (parameter.getProperty (IDs::PluginParamIsEditableByCurve), 0) == 2
            && curve.getChildWithName (IDs::Pitch).getNumChildren() > 0;
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ProjectFile::createXml (AudioMediator& hub, const MixTableWindow* mixer)
{
    hub.getProjectSettingsTree().setProperty (IDs::Version, currentVersion, nullptr);

    if (mixer != nullptr)
        mixer->storeParameterValues (hub);

    auto xml = hub.getDocumentTree().createXml();

    // The settings stand first, as an open puts them, so that saving what was opened gives
    // the same file.
    if (auto* settings = xml->getChildByName (IDs::ProjectSettings.toString()); settings != nullptr && xml->getFirstChildElement() != settings)
    {
        xml->removeChildElement (settings, false);
        xml->insertChildElement (settings, 0);
    }

    // A document in which nothing was drawn yet has no "Gestures": the file gets an empty one all
    // the same, after the settings as an open puts it, so that the file opens as a project.
    if (xml->getChildByName (IDs::Gestures.toString()) == nullptr)
    {
        const auto* settings = xml->getChildByName (IDs::ProjectSettings.toString());
        xml->insertChildElement (new juce::XmlElement (IDs::Gestures.toString()), settings != nullptr ? 1 : 0);
    }

    auto* graphs = xml->createNewChildElement (filterGraphsTag);

    if (mixer != nullptr)
        for (int i = 0; i < mixer->getNumTracks(); ++i)
            graphs->addChildElement (new juce::XmlElement (mixer->getTrackGraphXml (i)));

    return xml;
}

bool ProjectFile::save (AudioMediator& hub, const MixTableWindow* mixer, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    const auto folder = file.getParentDirectory();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    if (file.exists() && ! file.hasWriteAccess())
        return false;

    return FileReplacement::writeXml (*createXml (hub, mixer), file);
}

//==============================================================================
ProjectFile::OpenResult ProjectFile::open (AudioMediator& hub, MixTableWindow* mixer, const juce::File& file)
{
    OpenResult result;

    // Everything is read and checked before the document changes. The gestures and settings
    // are wanted only as trees: they are read straight into them.
    const auto read = XmlReader::readFile (file, { IDs::Gestures.toString(), IDs::ProjectSettings.toString() });
    const auto& project = read.document;

    if (project == nullptr)
    {
        result.error = TRANS ("This file cannot be read as a project: ") + file.getFileName() + "\n" + read.error;
        return result;
    }

    auto gestures = treeOfType (read.trees, IDs::Gestures);
    if (! gestures.isValid())
    {
        result.error = TRANS ("This file holds no gestures and is not a project: ") + file.getFileName();
        return result;
    }

    // A file with gestures but no settings opens like an older file, with default settings:
    // its gestures would otherwise sit in the document unseen and unheard.
    juce::ValueTree settings (IDs::ProjectSettings);
    if (auto stored = treeOfType (read.trees, IDs::ProjectSettings); stored.isValid())
        settings = stored;

    const auto olderFile = ! settings.hasProperty (IDs::Version);

    AppServices::setMainWindowTitle (file.getFileName());

    hub.replaceDocument (settings, gestures);
    showDisplaySettings (hub);
    // The automata window shows and edits the file's automata settings, the defaults where it
    // holds none; the open adds no settings the file did not hold.
    const auto automata = hub.getProjectSettingsTree().getChildWithName (IDs::AutomataSettings);
    AppServices::showAutomataSettings (automata.isValid() ? automata : juce::ValueTree (IDs::AutomataSettings));

    if (olderFile)
    {
        rebuildTracksForOlderFile (hub, mixer);
    }
    else
    {
        restoreParameterCurves (hub);

        if (mixer != nullptr)
            restoreTrackGraphs (*project, *mixer, result.skipped);
    }

    reportGesturesWithoutTrack (hub, result.skipped);
    hub.updatePolyphony();

    // Nothing before the open can be undone into the opened document.
    hub.getUndoManager().clearUndoHistory();

    result.opened = true;
    return result;
}

void ProjectFile::showDisplaySettings (AudioMediator& hub)
{
    // Read from what the file holds, without creating a "DisplaySettings" it did not hold: the
    // next save is then the file opened.
    AppServices::showDisplayStyle (DisplayStyle (hub.getProjectSettingsTree().getChildWithName (IDs::DisplaySettings)));
}

void ProjectFile::restoreParameterCurves (AudioMediator& hub)
{
    // Looked up, not created: opening a file must not add to it what it did not hold, or the
    // next save would differ from the file opened.
    for (const auto& track : hub.getProjectSettingsTree().getChildWithName (IDs::Tracks))
    {
        const auto trackNumber = FileNumbers::readInt (track.getProperty (IDs::TrackNumber), 0);

        for (const auto& node : track)
        {
            for (const auto& parameter : node)
            {
                juce::ValueTree curve;

                // A curve the user released stays released.
                if (! followsStoredCurve (parameter, curve))
                    continue;

                const auto parameterIndex = FileNumbers::readInt (parameter.getProperty (IDs::parameterID), 0);
                const PluginParamAddress address { "Track" + juce::String (trackNumber) + "_Plugin"
                                                       + parameter.getProperty (IDs::PluginParamName).toString()
                                                       + "_Param" + juce::String (parameterIndex),
                                                   trackNumber, FileNumbers::readInt (node.getProperty (IDs::NodeUniqueID), 0), parameterIndex };

                auto* editor = hub.addParamEditor (address, curve);
                editor->setVisible (FileNumbers::readInt (parameter.getProperty (IDs::PluginParamCurveIsVisible), 0) == 2);
            }
        }
    }
}

void ProjectFile::rebuildTracksForOlderFile (AudioMediator& hub, MixTableWindow* mixer)
{
    if (mixer != nullptr)
    {
        // Each removal takes its graph out of the mix and deletes it.
        for (int i = mixer->getNumTracks(); --i >= 0;)
            mixer->removeTrack (i);

        mixer->addTrack (0);
        mixer->addTrack (1);
    }

    for (auto* gesture : hub.getGestureComponents())
        gesture->assignTrack (0, false);
}

void ProjectFile::restoreTrackGraphs (const juce::XmlElement& project, MixTableWindow& mixer, juce::StringArray& skipped)
{
    const auto tracks = mixer.getNumTracks();

    for (int i = 0; i < tracks; ++i)
        for (const auto& problem : mixer.getTrackEditor (i)->getGraph().loadFromProjectXml (project, i))
            skipped.add (TRANS ("Track") + " " + juce::String (i + 1) + ": " + problem);

    // Graphs of tracks the mixer does not have are left in the file, and said so.
    for (auto* graphs : project.getChildIterator())
    {
        if (! graphs->getTagName().equalsIgnoreCase (filterGraphsTag))
            continue;

        for (auto* graph : graphs->getChildIterator())
            if (const auto number = FilterGraphFormat::graphNumber (*graph); number.has_value() && *number >= tracks)
                skipped.add (TRANS ("The plug-ins of track") + " " + juce::String (*number) + " "
                             + TRANS ("were not loaded: the mixer has no such track"));
    }
}

void ProjectFile::reportGesturesWithoutTrack (AudioMediator& hub, juce::StringArray& skipped)
{
    auto* player = AppServices::soundsPlayer();
    if (player == nullptr)
        return;

    for (auto* gesture : hub.getGestureComponents())
    {
        const auto trackNumber = FileNumbers::readInt (gesture->getState().getProperty (IDs::AssignedTrack), 0);

        if (player->getTrackGraph (trackNumber) == nullptr)
            skipped.add (gesture->getDisplayName() + ": " + TRANS ("its track") + " " + juce::String (trackNumber)
                         + " " + TRANS ("does not exist; it stays silent until it is moved to a track"));
    }
}
