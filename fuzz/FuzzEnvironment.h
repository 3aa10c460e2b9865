#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>

class MixTableWindow;

/** What every fuzz target works in: the running application, headless, built once per process.

    Each target feeds one input to one reader of outside data and then checks what a user relies
    on. A broken promise (a check that fails, or a failed jassert of JUCE or of the program) ends
    the process through fail(), which the fuzzing engine and the replay driver report like a
    crash; the sanitizers report the rest.
*/
namespace fuzzing
{
    /** Builds the application on the calling thread, which becomes the message thread: JUCE's GUI
        services, the document hub, the sound engine prepared at 48 kHz in blocks of 512 with
        tracks 0 and 1, and a mixer window. HOME and TMPDIR point at a folder of the process's own,
        removed at exit. Called once; later calls do nothing.
    */
    void initialise();

    /** The mixer window whose tracks a project restores. */
    MixTableWindow& getMixer();

    /** A file of the process's own scratch folder, named `name`, holding the bytes (an empty
        file for none). */
    juce::File writeInput (const uint8_t* data, size_t size, const juce::String& name);

    /** A file of the scratch folder, for the targets' own saves. */
    juce::File scratchFile (const juce::String& name);

    /** Delivers what is due on the message thread: change messages and async calls. */
    void pumpMessages();

    /** Waits until the hub's sample analyses have ended, then delivers their messages, so that
        what a target saves does not depend on how fast an analysis ran. */
    void waitForAnalyses();

    /** Reports a broken promise and ends the process. */
    [[noreturn]] void fail (const juce::String& what);

    inline void check (bool condition, const char* what)
    {
        if (! condition)
            fail (what);
    }

    /** Where two texts part: the first line that differs, with a few lines of each around it. */
    juce::String describeDifference (const juce::String& expected, const juce::String& actual);

    /** Whether every sample of the buffer is finite. */
    bool isFinite (const juce::AudioBuffer<float>& buffer);

}
