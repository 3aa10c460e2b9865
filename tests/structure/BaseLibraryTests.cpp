// The base library (scribtone_base in CMakeLists.txt) holds the code that reaches nothing in the
// GUI folders nor in the rest of the core. Every file listed for it may include only other listed
// files, the pitch trackers or outside libraries; a failure names the file and line of each
// include that crosses that line, so the unit can be mended or taken out of the list on purpose.
#include <gtest/gtest.h>

#include "support/Fixtures.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
/** The file of `src` that an include names (relative to the including file's folder first, then
    to `src`, as the compiler looks), as a path under `src`; empty for a file outside it. */
juce::String includedFile (const juce::File& src, const juce::String& includingFile, const juce::String& name)
{
    for (const auto& candidate : { src.getChildFile (includingFile).getParentDirectory().getChildFile (name),
                                   src.getChildFile (name) })
        if (candidate.existsAsFile() && candidate.isAChildOf (src))
            return candidate.getRelativePathFrom (src);

    return {};
}

/** "file:line: includes X, ..." for every include in the listed files of one that is neither
    listed nor one of the pitch trackers. */
std::vector<std::string> boundaryCrossings (const juce::File& src, const juce::StringArray& listed)
{
    std::vector<std::string> crossings;

    for (const auto& file : listed)
    {
        juce::StringArray lines;
        lines.addLines (src.getChildFile (file).loadFileAsString());

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();
            if (! line.startsWith ("#") || ! line.substring (1).trimStart().startsWith ("include"))
                continue;

            const auto name = line.fromFirstOccurrenceOf ("include", false, false).trim()
                                  .removeCharacters ("\"<>").upToFirstOccurrenceOf (" ", false, false);
            const auto included = includedFile (src, file, name);
            if (included.isEmpty() || listed.contains (included) || included.startsWith ("pitch/"))
                continue;

            const auto folder = included.upToFirstOccurrenceOf ("/", false, false);
            const bool gui = folder == "app" || folder == "canvas" || folder == "plugin_ui";
            crossings.push_back (("src/" + file + ":" + juce::String (i + 1) + ": includes " + included
                                  + (gui ? ", a file of a GUI folder" : ", a unit of the core")).toStdString());
        }
    }

    return crossings;
}
} // namespace

TEST (BaseLibrary, ItsFilesIncludeNothingOfTheGuiFoldersNorOfTheCore)
{
    juce::StringArray listed;
    listed.addLines (juce::File (SCRIBTONE_BINARY_DIR).getChildFile ("scribtone_base_files.txt").loadFileAsString());
    listed.removeEmptyStrings();
    ASSERT_GT (listed.size(), 40) << "the build folder's scribtone_base_files.txt lists the base's files";

    for (const auto& crossing : boundaryCrossings (sourceFolder(), listed))
        ADD_FAILURE() << crossing;
}

TEST (BaseLibrary, TheCheckNamesTheFileAndLineOfEachCrossing)
{
    const juce::TemporaryFile folder;
    const auto src = folder.getFile();
    const auto write = [&] (const char* path, const char* text) {
        src.getChildFile (path).create();
        src.getChildFile (path).replaceWithText (text);
    };
    write ("engine/Tone.h", "#pragma once\n");
    write ("engine/Core.h", "#pragma once\n");
    write ("app/App.h", "#pragma once\n");
    write ("pitch/PyinCpp.h", "#pragma once\n");
    write ("engine/Tone.cpp", "#include \"engine/Tone.h\"\n"
                              "#include \"Tone.h\"\n"
                              "  #  include \"app/App.h\"\n"
                              "#include <juce_core/juce_core.h>\n"
                              "#include \"pitch/PyinCpp.h\"\n"
                              "#include <engine/Core.h>\n"
                              "#include \"Missing.h\"\n");

    const auto crossings = boundaryCrossings (src, { "engine/Tone.cpp", "engine/Tone.h" });

    EXPECT_EQ (crossings, (std::vector<std::string> { "src/engine/Tone.cpp:3: includes app/App.h, a file of a GUI folder",
                                                      "src/engine/Tone.cpp:6: includes engine/Core.h, a unit of the core" }));
    src.deleteRecursively();
}
