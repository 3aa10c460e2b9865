#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** The fuzz targets, one per reader of outside data. Each takes one input, feeds it to its reader
    as the program would, and checks what a user relies on afterwards; it returns 0 (what the
    fuzzing engine expects). The environment (FuzzEnvironment.h) must be initialised first.
*/
namespace fuzzing
{
    /** The shared XML reader alone: a document it takes is written back by the framework's
        writer and read again to the same elements. */
    int fuzzXmlFile (const uint8_t* data, size_t size);

    /** A project opened with the mixer: an opened project saves, opens again and saves to the
        same file; an empty input stands for a new document, which must do the same. */
    int fuzzProjectFile (const uint8_t* data, size_t size);

    /** A ".filtergraph" file loaded into track 0: a loaded graph saves, loads again and saves to
        the same file. */
    int fuzzFilterGraph (const uint8_t* data, size_t size);

    /** An automata settings file, and the suite generation from the settings read; a first byte
        0xFF instead hands raw values (as a project's settings can hold them) to the generation.
        Settings read save to a file that reads back the same. */
    int fuzzAutomataSettings (const uint8_t* data, size_t size);

    /** One "Gesture" element appended to the document: the gesture plays finite blocks, and its
        tree as the framework writes it reads again. */
    int fuzzGesture (const uint8_t* data, size_t size);

    /** An equation played by an oscillator voice: every block is finite. */
    int fuzzEquation (const uint8_t* data, size_t size);

    /** A sound file analysed as a sample gesture's sound and played by a sample voice: the
        analysis ends (analysed or failed with a message) and every block is finite. */
    int fuzzSoundFile (const uint8_t* data, size_t size);

    /** An application settings file, as the format alone and as the program opens it at start:
        settings read save to a file that reads back the same; a damaged file is reported and
        kept aside whole, and the defaults hold; the program's readings of the keys run on what
        was read. */
    int fuzzSettingsFile (const uint8_t* data, size_t size);

    /** A translation file: taken exactly when it is UTF-8 text, and then with the entries read
        and nothing else; its bytes as the locale give a plain language code. */
    int fuzzTranslations (const uint8_t* data, size_t size);

    /** An equation file opened in the equation editor: the voices read the text the editor
        shows, and the editor's save opens again and saves to the same file. */
    int fuzzEquationFile (const uint8_t* data, size_t size);

    /** An automata settings file opened from the File menu into the document and the automata
        window: the choices shown are those a launch uses, and the document keeps the file's
        texts. */
    int fuzzAutomataOpen (const uint8_t* data, size_t size);

    /** Big integers from a sequence of operations: every result agrees with its inverse and with
        the other ways of computing it. */
    int fuzzBigInt (const uint8_t* data, size_t size);

    struct Target
    {
        const char* name;
        int (*run) (const uint8_t* data, size_t size);
    };

    /** Every target, by the name its corpus folder has. */
    const std::vector<Target>& getTargets();

    /** The target of that name, or null. */
    const Target* findTarget (const juce::String& name);
}
