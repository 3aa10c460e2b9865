// The track graph as a file document: a project's graph read from its file, graph files, and the recent ones.
#include "tracks/AudioTrackGraph.h"

#include "app/AppServices.h"
#include "document/FileReplacement.h"
#include "document/ResourceFolders.h"
#include "tracks/FilterGraphFormat.h"

juce::StringArray AudioTrackGraph::loadFromProjectFile (const juce::File& projectFile, int stripIndex)
{
    if (auto project = parseXmlFromRegularFile (projectFile))
        return loadFromProjectXml (*project, stripIndex);

    return {};
}

juce::StringArray AudioTrackGraph::loadFromProjectXml (const juce::XmlElement& projectElement, int stripIndex)
{
    for (auto* graphs : projectElement.getChildIterator())
    {
        if (! graphs->getTagName().equalsIgnoreCase ("FilterGraphs"))
            continue;

        for (auto* graphElement : graphs->getChildIterator())
        {
            if (FilterGraphFormat::isGraphElement (*graphElement, stripIndex))
                return restoreFromXml (*graphElement);
        }
    }

    return {};
}

void AudioTrackGraph::restoreFinished()
{
    setChangedFlag (false);
    track.addChangeListener (this);
    reopenMarkedWindows();
}

void AudioTrackGraph::restoreFinishedLater()
{
    // The graph's own change messages from the restore are delivered before this call, while
    // nobody listens, so the restore leaves the document unchanged.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<AudioTrackGraph> (this)]
    {
        if (auto* graph = weak.get())
            graph->restoreFinished();
    });
}

//==============================================================================
juce::String AudioTrackGraph::getDocumentTitle()
{
    const auto file = getFile();
    return file != juce::File() && file.exists() ? file.getFileNameWithoutExtension() : "Unnamed";
}

juce::Result AudioTrackGraph::loadDocument (const juce::File& file)
{
    auto xml = parseXmlFromRegularFile (file);

    if (xml == nullptr || ! FilterGraphFormat::isGraphElement (*xml, getTrackNumber()))
        return juce::Result::fail (TRANS ("Not a valid graph file"));

    juce::StringArray problems;

    // A file that would leave the track without its input or output is not taken: the graph and
    // the document's file stay as they were, so a later save cannot overwrite that file.
    if (! replaceFromXml (*xml, problems))
        return juce::Result::fail (problems.joinIntoString ("\n"));

    if (! problems.isEmpty())
        warn (TRANS ("Couldn't create plugin"), problems.joinIntoString ("\n"));

    return juce::Result::ok();
}

juce::Result AudioTrackGraph::saveDocument (const juce::File& file)
{
    if (FileReplacement::writeXml (*createXml (getTrackNumber()), file))
        return juce::Result::ok();

    return juce::Result::fail (TRANS ("Couldn't write to the file"));
}

juce::RecentlyOpenedFilesList AudioTrackGraph::readRecentFiles()
{
    juce::RecentlyOpenedFilesList recentFiles;
    recentFiles.setMaxNumberOfItems (10);

    if (auto* settings = AppServices::userSettings())
        recentFiles.restoreFromString (settings->getValue ("recentFilterGraphFiles"));

    return recentFiles;
}

juce::File AudioTrackGraph::getLastDocumentOpened()
{
    return readRecentFiles().getFile (0);
}

void AudioTrackGraph::setLastDocumentOpened (const juce::File& file)
{
    auto recentFiles = readRecentFiles();
    recentFiles.addFile (file);

    if (auto* settings = AppServices::userSettings())
        settings->setValue ("recentFilterGraphFiles", recentFiles.toString());
}
