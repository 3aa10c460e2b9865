/*
 * Holds both ends of a plug-in scan. The calling side either looks the file up directly or starts
 * the scanner program with three arguments, polls until the child ends and loads the plug-in
 * descriptions from the XML file it left. The child's side, runPluginScannerProcess(), takes the
 * same three arguments in the same order and writes that file. Both sides must agree on the root
 * tag, since the caller judges success by the file alone.
 */
#include "plugin_ui/PluginScanner.h"

#include "document/ResourceFolders.h"
#include "tracks/FilterGraphFormat.h"

OutOfProcessPluginScanner::OutOfProcessPluginScanner (juce::File program, juce::File trusted, int timeout)
    : scannerProgram (std::move (program)), trustedFolder (std::move (trusted)), timeoutMs (timeout)
{
}

juce::File OutOfProcessPluginScanner::getDefaultScannerProgram()
{
    return getInstallFolder().getChildFile ("ScribtonePluginScanner");
}

void OutOfProcessPluginScanner::installOn (juce::KnownPluginList& list)
{
    list.setCustomScanner (std::make_unique<OutOfProcessPluginScanner> (getDefaultScannerProgram(),
                                                                        FilterGraphFormat::getPlatformPluginsFolder()));
}

bool OutOfProcessPluginScanner::scansInThisProcess (const juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier) const
{
    // Only VST3 files are foreign code; the built-in format holds nothing to load.
    if (format.getName() != juce::VST3PluginFormat::getFormatName() || ! scannerProgram.existsAsFile())
        return true;

    const juce::File file (fileOrIdentifier);
    // An unset folder matches nothing; otherwise both the folder itself and whatever lies below it
    // count.
    return trustedFolder != juce::File() && (file == trustedFolder || file.isAChildOf (trustedFolder));
}

bool OutOfProcessPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                                    const juce::String& fileOrIdentifier)
{
    // The path test comes first because scansInThisProcess() builds a juce::File, which expects an
    // absolute path; other identifiers are looked up right here.
    if (! juce::File::isAbsolutePath (fileOrIdentifier) || scansInThisProcess (format, fileOrIdentifier))
    {
        format.findAllTypesForFile (result, fileOrIdentifier);
        return true;
    }

    // Only a name is chosen here, so no file exists until the child writes one. The destructor
    // deletes it on each way out.
    juce::TemporaryFile resultFile ("scan", juce::TemporaryFile::useHiddenFile);
    juce::ChildProcess child;

    // No pipes: the child's output goes nowhere, so it can never block on a full pipe.
    if (! child.start (juce::StringArray { scannerProgram.getFullPathName(), format.getName(), fileOrIdentifier,
                                           resultFile.getFile().getFullPathName() }, 0))
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (child.isRunning())
    {
        if (shouldExit() || juce::Time::getMillisecondCounter() > deadline)
        {
            child.kill();
            return false;
        }

        juce::Thread::sleep (5);
    }

    // The exit code of a child killed by a signal cannot be told from 0 here: the result file,
    // written last, is what says that the child finished.
    const auto answer = juce::parseXML (resultFile.getFile());
    // A missing, cut-off or differently tagged file counts as a failed scan, whereas a root
    // without children is a valid answer: no plug-ins found.
    if (answer == nullptr || ! answer->hasTagName (resultTag))
        return false;

    for (auto* element : answer->getChildIterator())
    {
        auto description = std::make_unique<juce::PluginDescription>();
        if (description->loadFromXml (*element))
            result.add (description.release());
    }

    return true;
}

//==============================================================================
int runPluginScannerProcess (const juce::StringArray& arguments)
{
    if (arguments.size() != 3)
        return 2;

    juce::AudioPluginFormatManager formats;
    // The manager owns the format. VST3 is enough, as the calling side sends no other format to a
    // child.
    formats.addFormat (new juce::VST3PluginFormat());

    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == arguments[0])
            format = candidate;

    if (format == nullptr)
        return 3;

    juce::OwnedArray<juce::PluginDescription> found;
    if (format->fileMightContainThisPluginType (arguments[1]))
        format->findAllTypesForFile (found, arguments[1]);

    juce::XmlElement answer (OutOfProcessPluginScanner::resultTag);
    for (auto* description : found)
        answer.addChildElement (description->createXml().release());

    // Writing comes after the whole lookup, so a crash in plug-in code leaves no answer behind and
    // the caller sees a failure.
    return answer.writeTo (juce::File (arguments[2])) ? 0 : 4;
}
