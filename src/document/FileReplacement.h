#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Files written whole or not at all.

    The text goes to a temporary file in the target's folder, so that moving it into place is one
    rename; a failure leaves the old file as it was. The temporary file is hidden, named
    ".<name>_temp<hex><extension>": a save cut short by a crash or a kill leaves nothing the user
    sees among their files, and the next save of the same target removes what such a save left.

    A target that is a symbolic link keeps being one: the file it leads to is the one replaced, with
    the temporary file beside it so that the move stays one rename. The replaced file keeps its
    permissions and, where the user may set them, its owner and group; the temporary file has them
    from its creation, so the text is never readable by more people than the file was. The text is
    on the disk before the rename, and the rename before the write counts as done.

    Every file the program writes goes through here: projects, settings, filter graphs, automata
    settings, equations, exports and recordings.
*/
namespace FileReplacement
{
    /** The file a write of `target` replaces: `target`, or the file at the end of its chain of
        symbolic links (which need not exist yet). */
    juce::File resolvedTarget (const juce::File& target);

    /** A hidden temporary file beside the file a write of `target` replaces, created empty with
        that file's permissions (a new file's when there is none yet), which `moveIntoPlace` moves
        there; the temporaries that earlier writes left are removed first. */
    std::unique_ptr<juce::TemporaryFile> temporaryFor (const juce::File& target);

    /** Moves a temporary file from `temporaryFor` into place: its text synced to the disk, one
        rename, then the rename synced. False, leaving the target as it was, when it fails. */
    bool moveIntoPlace (const juce::TemporaryFile& temporary);

    /** Writes `target` through a hidden temporary file with what `writeContent` puts into the
        stream; false, leaving `target` as it was, when the stream cannot be opened,
        `writeContent` returns false or a write or the final rename fails. */
    bool write (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent);

    /** `XmlElement::writeTo` for a file, through a hidden temporary file. */
    bool writeXml (const juce::XmlElement& xml, const juce::File& target,
                   const juce::XmlElement::TextFormat& format = {});

    /** Whether `candidate` is a name `temporaryFor (target)` gives. */
    bool isTemporaryOf (const juce::File& candidate, const juce::File& target);

    /** Removes the temporaries of `target` that writes cut short left beside it. */
    void removeStaleTemporaries (const juce::File& target);
}
