#include "document/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace FileReplacement
{
namespace
{
    /** What stands before and after the random part of a temporary's name. */
    juce::String prefixFor (const juce::File& target)    { return "." + target.getFileNameWithoutExtension() + "_temp"; }

    /** As many links as the system itself follows before it gives up on a loop. */
    constexpr int maximumLinksFollowed = 40;

   #if ! JUCE_WINDOWS
    /** The permissions, owner and group of the regular file `replaced`; false when there is none. */
    bool statusOf (const juce::File& replaced, struct stat& status)
    {
        return ::stat (replaced.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
    }

    /** Creates `temporary` empty, with the permissions, owner and group of `replaced` when it
        exists (what of the owner and group the user may not give is left as it is), else as any
        new file; the owner may always read and write it, for the writers that read back what
        they wrote. */
    void createLike (const juce::File& temporary, const juce::File& replaced)
    {
        struct stat existing {};
        const auto replacesAFile = statusOf (replaced, existing);
        const auto mode = (mode_t) (replacesAFile ? (existing.st_mode & 07777) | S_IRUSR | S_IWUSR : 0666);

        // Created with at most these permissions (the umask may take some away), and given
        // exactly those before a byte is written.
        const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return;   // the writer's stream then says that the file cannot be written

        if (replacesAFile)
        {
            // A change of owner clears the set-id bits: the mode comes after it.
            [[maybe_unused]] const auto owned = ::fchown (fd, existing.st_uid, existing.st_gid) == 0
                                                 || ::fchown (fd, (uid_t) -1, existing.st_gid) == 0;
            [[maybe_unused]] const auto moded = ::fchmod (fd, mode);
        }

        ::close (fd);
    }

    /** Syncs a file's or a folder's entry to the disk; false when it cannot be opened or synced. */
    bool syncToDisk (const juce::File& fileOrFolder, bool isFolder)
    {
        const auto fd = ::open (fileOrFolder.getFullPathName().toRawUTF8(), (isFolder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
        if (fd < 0)
            return false;

        const auto synced = ::fsync (fd) == 0;
        return ::close (fd) == 0 && synced;
    }
   #endif
}

juce::File resolvedTarget (const juce::File& target)
{
    auto file = target;

    for (int i = 0; i < maximumLinksFollowed && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();

    return file;
}

bool isTemporaryOf (const juce::File& candidate, const juce::File& target)
{
    if (candidate.getParentDirectory() != target.getParentDirectory())
        return false;

    const auto name = candidate.getFileName();
    const auto prefix = prefixFor (target);
    const auto suffix = target.getFileExtension();

    if (name.length() <= prefix.length() + suffix.length() || ! name.startsWith (prefix) || ! name.endsWith (suffix))
        return false;

    // The framework's random number in hexadecimal, and a number after '_' if that name was taken.
    return name.substring (prefix.length(), name.length() - suffix.length()).containsOnly ("0123456789abcdef_");
}

void removeStaleTemporaries (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return;

    // Every name is compared here: a wildcard made of the target's name would take its '*', '?'
    // and brackets as wildcards.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (isTemporaryOf (entry.getFile(), target))
            entry.getFile().deleteFile();
}

std::unique_ptr<juce::TemporaryFile> temporaryFor (const juce::File& target)
{
    const auto replaced = resolvedTarget (target);
    removeStaleTemporaries (replaced);
    auto temporary = std::make_unique<juce::TemporaryFile> (replaced, juce::TemporaryFile::useHiddenFile);

   #if ! JUCE_WINDOWS
    createLike (temporary->getFile(), replaced);
   #endif

    return temporary;
}

bool moveIntoPlace (const juce::TemporaryFile& temporary)
{
    // Still a link after every link was followed: a loop, which a rename would replace.
    if (temporary.getTargetFile().isSymbolicLink())
        return false;

   #if ! JUCE_WINDOWS
    if (! syncToDisk (temporary.getFile(), false))
        return false;

    // The replaced file's own permissions, where writing needed the owner's read and write.
    if (struct stat existing {}; statusOf (temporary.getTargetFile(), existing))
        ::chmod (temporary.getFile().getFullPathName().toRawUTF8(), existing.st_mode & 07777);
   #endif

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

   #if ! JUCE_WINDOWS
    // Without it, a power cut soon after could leave the old file in the folder, or none.
    syncToDisk (temporary.getTargetFile().getParentDirectory(), true);
   #endif

    return true;
}

bool write (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    const auto temporary = temporaryFor (target);

    {
        juce::FileOutputStream out (temporary->getFile());

        if (! out.openedOk() || ! writeContent (out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return moveIntoPlace (*temporary);
}

bool writeXml (const juce::XmlElement& xml, const juce::File& target, const juce::XmlElement::TextFormat& format)
{
    return write (target, [&] (juce::OutputStream& out)
    {
        xml.writeTo (out, format);
        return true;
    });
}
} // namespace FileReplacement
