#pragma once

#include "document/ZebAssetManager.h"

#include <optional>

/** A portable reference to a sound or resource file: its path relative to one of the resource
    folders (or an absolute path, location 0). Its text form is the location's placeholder
    ("%FactorySounds%/", "%*%/", ...) followed by the path; that text is what projects store and
    what the sample cache is keyed by.

    Paths are read with either '/' or '\' as separator (older projects were written with '\').
*/
struct AssetPath
{
    juce::String path;
    ZebAssetManager::Location location = ZebAssetManager::absolutePath;

    /** The placeholder of the location followed by the path; locations outside 1..8 write "%*%/". */
    static juce::String toPortableString (const AssetPath& asset);

    /** The inverse of toPortableString. Placeholders match case-sensitively; a text with none is
        a location-0 path as a whole.
    */
    static AssetPath fromPortableString (const juce::String& text);

    /** True when a regular file exists for the asset in one of the folders its location searches. */
    static bool existsAsFile (AssetPath asset);

    /** An open stream on the asset's file, or null. The folders are searched in a different order
        than existsAsFile, and for location 6 only existsAsFile looks in "DefaultSounds": callers
        must accept null after a positive existsAsFile.
    */
    static std::unique_ptr<juce::FileInputStream> createInputStream (AssetPath asset);

    /** The placeholder text of a location, "%*%/" for location 0 and unknown values. */
    static juce::String getPlaceholder (int location);

    /** The file a relative path names inside `folder`, reading both separators; an absolute path
        stands for itself.
    */
    static juce::File resolve (const juce::File& folder, const juce::String& path);

    /** The text of the equation sound's file that `path` names inside `folder` (either
        separator); nothing when the path leads outside the folder (a name from a project file
        must not), the file is not a regular file or it is larger than an equation ever is.
        The text is shared: a file is read again only once its status (size, modification time,
        identity) shows that it changed, so that one file serves any number of gestures for the
        price of a look at its status. Not for the audio thread.
    */
    static std::optional<juce::String> readEquationFile (const juce::File& folder, const juce::String& path);

    /** While one lives, readEquationFile looks at a file's status only the first time it is asked
        for it: a batch of gestures made in one call (an automata launch) reads each file's status
        once. Message thread. */
    struct ScopedEquationFileBatch
    {
        ScopedEquationFileBatch();
        ~ScopedEquationFileBatch();
        JUCE_DECLARE_NON_COPYABLE (ScopedEquationFileBatch)
    };

    bool operator== (const AssetPath& other) const noexcept { return location == other.location && path == other.path; }
    bool operator!= (const AssetPath& other) const noexcept { return ! operator== (other); }
};
