#include "document/FileReplacement.h"

namespace FileReplacement
{
namespace
{
    /** What stands before and after the random part of a temporary's name. */
    juce::String prefixFor (const juce::File& target)    { return "." + target.getFileNameWithoutExtension() + "_temp"; }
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
    removeStaleTemporaries (target);
    return std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
}

bool write (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    const auto temporary = temporaryFor (target);

    {
        juce::FileOutputStream out (temporary->getFile());

        if (! out.openedOk() || ! writeContent (out))
            return false;

        out.flush();   // on POSIX this also syncs the file to the disk

        if (out.getStatus().failed())
            return false;
    }

    return temporary->overwriteTargetFileWithTemporary();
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
