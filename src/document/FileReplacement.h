#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Files written whole or not at all.

    The text goes to a temporary file in the target's folder, so that moving it into place is one
    rename; a failure leaves the old file as it was. The temporary file is hidden, named
    ".<name>_temp<hex><extension>": a save cut short by a crash or a kill leaves nothing the user
    sees among their files, and the next save of the same target removes what such a save left.

    Every file the program writes goes through here: projects, settings, filter graphs, automata
    settings, equations, exports and recordings.
*/
namespace FileReplacement
{
    /** A hidden temporary file beside `target`, which `overwriteTargetFileWithTemporary` moves
        into place; the temporaries that earlier writes of `target` left are removed first. */
    std::unique_ptr<juce::TemporaryFile> temporaryFor (const juce::File& target);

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
