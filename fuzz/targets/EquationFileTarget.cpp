/*
 * Reads the input with the editor's reader and with the one the voices use, and requires the same
 * text from both. It then saves and reopens the text twice through one scratch file, calling the
 * editor's static functions without building its window.
 */
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/CompositeSynthesisView.h"
#include "document/AssetPath.h"
#include "document/TextBytes.h"

int fuzzing::fuzzEquationFile (const uint8_t* data, size_t size)
{
    // Opened in the equation editor.
    const auto file = writeInput (data, size, "input.txt");
    juce::String text;
    const auto read = CompositeSynthesisView::readEquationFile (file, text);

    if (read.failed())
    {
        check (read.getErrorMessage().isNotEmpty(), "a refused equation file gives no message");
        // A refusal is right only for bytes that are not UTF-8 or for more than 65536 of them;
        // valid text of exactly 65536 bytes must be read.
        check (! TextBytes::isValidUtf8 (data, size) || size > 64 * 1024, "an equation file of text is refused");
        return 0;
    }

    // The voices read the same text as the editor shows.
    const auto played = AssetPath::readEquationFile (file.getParentDirectory(), file.getFileName());
    check (played.has_value() && *played == text, "the voices read another text than the editor shows");

    // Run for its own sake: a text that is no valid equation may still be opened and saved, so the
    // answer is not checked.
    CompositeSynthesisView::equationError (text);

    // Saved by the editor and opened again, the text saves to the same file.
    const auto saved = scratchFile ("saved.txt");
    check (CompositeSynthesisView::writeTextFile (saved, text).wasOk(), "an equation read cannot be saved");

    juce::String reread;
    // This text is not compared with the first one. What must hold is that from here on another
    // save and reading change nothing.
    check (CompositeSynthesisView::readEquationFile (saved, reread).wasOk(), "a saved equation does not open again");
    check (CompositeSynthesisView::writeTextFile (saved, reread).wasOk(), "a reopened equation cannot be saved");

    juce::String savedTwice;
    check (CompositeSynthesisView::readEquationFile (saved, savedTwice).wasOk() && savedTwice == reread,
           "an equation saved, opened and saved again changes");

    return 0;
}
