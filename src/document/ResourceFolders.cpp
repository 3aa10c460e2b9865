#include "document/ResourceFolders.h"

#include "document/XmlReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
bool isUsableFolderPath (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    return path.isNotEmpty() && folder != juce::File ("/");
}

juce::File productTempRoot()
{
    auto systemTemp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    if (! isUsableFolderPath (systemTemp))
        systemTemp = juce::File ("/tmp");

    auto user = juce::SystemStats::getLogonName().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
    if (user.isEmpty())
        user = juce::String ((int) getuid());

    return systemTemp.getChildFile ("Scribtone3-" + user);
}
} // namespace

namespace
{
/** `parent`'s child `name`, made again only when `parent` is another folder than the last time
    on this thread: every gesture made from a waveform file asks for its folder. */
template <typename Tag>
juce::File cachedChild (const juce::File& parent, const char* name)
{
    thread_local juce::File lastParent, lastChild;
    if (lastChild == juce::File() || parent != lastParent)
    {
        lastParent = parent;
        lastChild = parent.getChildFile (name);
    }
    return lastChild;
}
} // namespace

juce::File getInstallFolder()
{
    if (const char* overridden = std::getenv ("SCRIBTONE_INSTALL_DIR"); overridden != nullptr && *overridden != 0)
    {
        // The path is read into a folder only when it is another than the last time.
        thread_local std::string lastText;
        thread_local juce::File lastFolder;
        if (lastText != overridden)
        {
            lastText = overridden;
            lastFolder = juce::File (juce::CharPointer_UTF8 (overridden));
        }
        return lastFolder;
    }

    // Finding the executable reads links in the file system; it does not move while it runs, and
    // every gesture made from a factory sound asks for the folder.
    static const auto executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return executableFolder;
}

juce::File getDefaultSoundsFolder()    { struct DefaultSounds; return cachedChild<DefaultSounds> (getInstallFolder(), "DefaultSounds"); }
juce::File getSynthesisFolder()        { struct Synthesis; return cachedChild<Synthesis> (getInstallFolder(), "Synthesis"); }
juce::File getLanguagesFolder()        { return getInstallFolder().getChildFile ("Languages"); }
juce::File getDocumentationFolder()    { return getInstallFolder().getChildFile ("Documentation"); }
juce::File getCompiledPluginsFolder()  { return getInstallFolder().getChildFile ("CompiledPlugins"); }

juce::File getDocumentsFolder()
{
    auto parent = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! isUsableFolderPath (parent))
        parent = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (! isUsableFolderPath (parent))
        parent = productTempRoot();

    return parent.getChildFile ("ScribtoneDocuments");
}

juce::File getProjectFilesFolder()     { return getDocumentsFolder().getChildFile ("ProjectFiles"); }
juce::File getUserSoundsFolder()       { return getDocumentsFolder().getChildFile ("UserSounds"); }
juce::File getRecordedSoundsFolder()   { return getDocumentsFolder().getChildFile ("UserRecordedSounds"); }
juce::File getCustomEquationsFolder()  { return getDocumentsFolder().getChildFile ("CustomEquations"); }

juce::File getSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Scribtone3");
}

juce::File getAppTempFolder()
{
    return productTempRoot().getChildFile ("instance-" + juce::String ((int) getpid()));
}

bool createUserFolders()
{
    bool allMade = true;
    for (const auto& folder : { getProjectFilesFolder(), getRecordedSoundsFolder(), getAppTempFolder(),
                                getUserSoundsFolder(), getCustomEquationsFolder() })
        allMade = folder.createDirectory().wasOk() && allMade;

    return allMade;
}

void deleteTemporaryFolder()
{
    getAppTempFolder().deleteRecursively (false);

    // Removing a folder only succeeds when it is empty, so another instance's files stay.
    ::rmdir (productTempRoot().getFullPathName().toRawUTF8());
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty()
        && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::XmlElement> parseXmlFromRegularFile (const juce::File& file)
{
    return XmlReader::readFile (file).document;
}
