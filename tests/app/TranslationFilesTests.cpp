// The factory translation files against the program's texts: every text the program passes to
// the translation function, read from its sources, has an entry in "fr.txt" and in "gr.txt".
// When texts are added, the failure lists the missing entries ready to be completed and pasted;
// scripts/translations prints them too.
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "support/TranslationKeyScan.h"

#include <iostream>
#include <map>
#include <set>

namespace
{
juce::File sourceFolder()
{
    return juce::File (SCRIBTONE_TEST_SOURCE_DIR).getSiblingFile ("src");
}

juce::File factoryLanguagesFolder()
{
    return juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Languages");
}

/** Texts that reach the translation function through variables, by the file that passes them:
    the menu names and the commands' names and descriptions. */
struct FixedList
{
    const char* file;
    std::vector<const char*> texts;
};

const std::vector<FixedList>& fixedLists()
{
    static const std::vector<FixedList> lists {
        { "app/MainWindow.cpp", { "File", "Edit", "Play", "View", "Help", "Settings", "Plugins", "Automata", "Windows" } },
        { "app/SettingsGUI.cpp", { "Settings", "Automaton Settings" } },   // the windows' titles, kept as keys
        { "app/LanguageSettingsWindow.cpp", { "Language Settings" } },
        { "app/MainContentCommands.cpp", {
            "Open Project...", "Select a project to open", "Save", "Save the current project", "Save Project As...",
            "New Project...", "Clear all and start fresh", "Render Project...", "Export the piece into an audio file",
            "Quit...", "Quit Application", "Undo", "Undo the last step", "Redo", "Redo the last undo step",
            "Delete", "Delete the selected gesture", "Copy", "Copy the selected gesture", "Paste",
            "Paste the gesture in the clipboard", "Sounds Library", "Open Sounds Library", "Synthesis Library",
            "Open Synthesis Library", "Recordings", "Show the list of recordings", "Gestures List",
            "Shows a list of gestures", "Close Sidebar", "Closes the sidebar", "About", "Show information about the program",
            "Help", "Show help how to use the program", "Settings", "Show program settings", "Show Plugin Tracks",
            "Show Plugin List", "Show plugin list", "Automata Settings", "Show automata settings for event generation",
            "Open Automata Settings", "choose a settings file to open", "Save Automata Settings",
            "Saves the settings of the automata window" } },
    };
    return lists;
}

/** The framework's own texts in the parts of it the program shows: the audio device selector of
    the settings panel and the message boxes' button. */
const std::vector<const char*>& frameworkTexts()
{
    static const std::vector<const char*> texts {
        "Audio device type:", "Output:", "Input:", "Device:", "Test", "Plays a test tone", "Sample rate:",
        "Audio buffer size:", "Active output channels:", "Active input channels:", "(no audio output channels found)",
        "(no audio input channels found)", "Show advanced settings...", "Control Panel", "Opens the device's own control panel",
        "Reset Device", "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel",
        "Error when trying to open audio device!", "none", "OK" };
    return texts;
}

/** Texts of the program's windows that are shown as they are written, or are no words for the
    user at all (file names, settings keys, drag descriptions), by file. */
const std::map<juce::String, juce::StringArray>& writtenAsIs()
{
    static const std::map<juce::String, juce::StringArray> texts {
        { "app/SettingsGUI.cpp", { "Project Settings", "Pitch Style", "Midics / Notes / Freq ", "PitchMidics", "PitchNames", "PitchFrequency" } },
        { "app/LanguageSettingsWindow.cpp", { "Project Settings" } },
        { "app/QuorToolbar.cpp", { "ButtonDraw.png", "ButtonLine.png" } },
        { "app/ProcessLifetime.cpp", { "/proc/", "/exe" } },
        { "app/Translations.cpp", { "line " } },
        { "app/CompositeSynthesisView.cpp", { "equation", ".txt" } },
        { "app/SoundLibsFileTreeView.cpp", { "file_double_clicked:" } },
        { "app/SettingsFile.cpp", { ".bad" } },
        { "app/MainContentFileDialogs.cpp", { ".wav" } },
        { "canvas/VisibleArea.cpp", { " kHz-", " Hz-" } },
        { "canvas/GestureListItem.cpp", { "%group:", "%gesture:" } },
        { "plugin_ui/PluginBlock.cpp", { "Enable DPI awareness", "Show debug log", "Test state save/load" } },
        { "plugin_ui/TrackEditorParts.cpp", { "PLUGIN: " } },
        { "plugin_ui/AvailablePluginListWindow.cpp", { "lastPluginScanPath_" } },
    };
    return texts;
}

/** The folders whose files make what the windows show. */
bool isWindowCode (const juce::String& relativePath)
{
    return relativePath.startsWith ("app/") || relativePath.startsWith ("canvas/") || relativePath.startsWith ("plugin_ui/")
        || relativePath.startsWith ("automata/AutomataSettingsView");
}

struct ProgramTexts
{
    std::map<juce::String, juce::String> keys;   // text -> where it was first found
    juce::StringArray unresolvedCalls;
    juce::StringArray shownUntranslated;          // "  file:line: text"
};

/** Every text of the program's sources that goes through the translation function. */
ProgramTexts scanProgram()
{
    ProgramTexts found;
    const auto root = sourceFolder();

    for (auto* text : frameworkTexts())
        found.keys.emplace (text, "the framework's components");

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.cpp;*.h", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto relative = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
        const auto scanned = translation_scan::scan (file.loadFileAsString());

        for (const auto& key : scanned.keys)
            found.keys.emplace (key.text, relative + ":" + juce::String (key.line));

        const auto fixed = std::find_if (fixedLists().begin(), fixedLists().end(),
                                         [&] (const FixedList& l) { return relative == l.file; });
        if (fixed != fixedLists().end())
            for (auto* text : fixed->texts)
                found.keys.emplace (text, relative + " (its list)");

        if (isWindowCode (relative))
        {
            const auto asIs = writtenAsIs().find (relative);
            for (const auto& text : scanned.shownUntranslated)
                if (asIs == writtenAsIs().end() || ! asIs->second.contains (text.text))
                    found.shownUntranslated.add ("  " + relative + ":" + juce::String (text.line) + ": " + text.text);
        }

        // Literals passed through variables are found only where the file marks them.
        if (! scanned.marksTexts && fixed == fixedLists().end())
            for (const auto& call : scanned.nonLiteralCalls)
                found.unresolvedCalls.add (relative + ":" + juce::String (call.line) + ": " + call.argument);
    }

    return found;
}

struct LanguageFile
{
    juce::String name;
    std::vector<Translations::Entry> entries;
    juce::StringArray brokenLines;
};

LanguageFile readLanguageFile (const juce::String& name)
{
    LanguageFile result { name, {}, {} };
    const auto file = factoryLanguagesFolder().getChildFile (name);
    result.entries = Translations::parse (file.loadFileAsString(), result.brokenLines);
    return result;
}
} // namespace

TEST (TranslationKeyScan, FindsTheTextsPassedToTheTranslationFunction)
{
    const auto scanned = translation_scan::scan (R"src(
        // TRANS ("in a comment") is no text of the program
        label.setText (TRANS ("Show grid"), juce::dontSendNotification);
        auto a = juce::translate ("Display on page: ");          /* the trailing blank counts */
        auto b = TRANS ("Two " "parts"), c = TRANS ("Quote \" and tab\t");
        const char* names[] = { NEEDS_TRANS ("Sounds"), NEEDS_TRANS ("Synthesis") };
        area.translate (3, 4);                                    // a rectangle's, not a text's
        auto d = TRANS (names[i]) + TRANS ("It's") + juce::String (juce::translate ("x" "y", "fallback"));
        auto e = juce::LocalisedStrings::translateWithCurrentMappings (R"(raw "text")");
        auto f = TRANS ("a)b") + TRANS ('c' == 'c' ? "yes" : "no");
    )src");

    juce::StringArray keys;
    for (const auto& key : scanned.keys)
        keys.add (key.text);
    EXPECT_EQ (keys, juce::StringArray ({ "Show grid", "Display on page: ", "Two parts", "Quote \" and tab\t", "Sounds",
                                          "Synthesis", "It's", "xy", "raw \"text\"", "a)b" }));
    EXPECT_EQ (scanned.keys.front().line, 3);
    EXPECT_TRUE (scanned.marksTexts);

    ASSERT_EQ (scanned.nonLiteralCalls.size(), 2u);
    EXPECT_EQ (scanned.nonLiteralCalls[0].argument, "names [ i ]");
    EXPECT_EQ (scanned.nonLiteralCalls[1].line, 10);
}

TEST (TranslationKeyScan, FindsTextsShownWithoutTheTranslationFunctionAlsoWhenBuiltOfParts)
{
    const auto scanned = translation_scan::scan (R"src(
        label.setText ("Group #" + juce::String (group), juce::dontSendNotification);
        return count == 0 ? juce::String ("No Gestures") : juce::String (count) + " Gestures";
        panel->addSection ("Language", properties);
        auto window = std::make_unique<LanguageSettingsWindow> ("Language Settings", colour, 4, true);
        g.drawFittedText ("Audio " "Input", area, juce::Justification::centred, 2);
        button.setButtonText (TRANS ("Play"));                     // translated: not reported
        label.setText (TRANS ("Group #") + juce::String (n), juce::dontSendNotification);
        auto path = folder + "/" + name;                            // no word
        auto time = juce::String (t, 2) + " s";                     // a unit's letter alone
        tree.setProperty (IDs::Name, "Name", nullptr);              // not shown
    )src");

    juce::StringArray texts;
    for (const auto& text : scanned.shownUntranslated)
        texts.add (juce::String (text.line) + ": " + text.text);
    EXPECT_EQ (texts, juce::StringArray ({ "2: Group #", "3:  Gestures", "4: Language", "5: Language Settings", "6: Audio ", "6: Input" })) << texts.joinIntoString (" | ");
}

TEST (TranslationFiles, AreReadableTranslationFilesWithOneEntryPerKey)
{
    for (auto name : { "fr.txt", "gr.txt" })
    {
        const auto language = readLanguageFile (name);
        EXPECT_TRUE (language.brokenLines.isEmpty()) << name << ":\n" << language.brokenLines.joinIntoString ("\n");
        EXPECT_GT (language.entries.size(), 100u) << name;

        // Keys match whatever their case, so of two keys that differ only in case the file's
        // reader keeps the later one: each must be there once.
        std::map<juce::String, int> lineOfKey;
        for (const auto& entry : language.entries)
        {
            EXPECT_TRUE (entry.translation.trim().isNotEmpty()) << name << " line " << entry.lineNumber;
            const auto [place, isNew] = lineOfKey.emplace (entry.key.toLowerCase(), entry.lineNumber);
            EXPECT_TRUE (isNew) << name << ": \"" << entry.key << "\" on line " << entry.lineNumber
                                << " repeats the key of line " << place->second << " (letter case aside)";
        }

        // The framework reads the file the same way.
        const auto mappings = Translations::load (factoryLanguagesFolder().getChildFile (name));
        ASSERT_NE (mappings, nullptr) << name;
        EXPECT_EQ (mappings->getMappings().size(), (int) language.entries.size()) << name;
        EXPECT_TRUE (mappings->getMappings().getIgnoresCase());
    }
}

TEST (TranslationFiles, EveryTextOfTheProgramHasAnEntryInBothFiles)
{
    const auto program = scanProgram();
    ASSERT_GT (program.keys.size(), 50u) << "the scan found too few texts: is " << sourceFolder().getFullPathName() << " the source folder?";

    EXPECT_TRUE (program.unresolvedCalls.isEmpty())
        << "These calls pass the translation function a variable, so their texts cannot be read from the call. Mark the "
           "literals the variable takes with NEEDS_TRANS (\"...\") where they are written:\n  "
        << program.unresolvedCalls.joinIntoString ("\n  ");

    EXPECT_TRUE (program.shownUntranslated.isEmpty())
        << "These texts are shown without the translation function: pass each through TRANS (\"...\") (a text built "
           "of parts, part by part), or list it among the texts written as they are:\n"
        << program.shownUntranslated.joinIntoString ("\n");

    for (auto name : { "fr.txt", "gr.txt" })
    {
        const auto language = readLanguageFile (name);
        std::set<juce::String> present;
        for (const auto& entry : language.entries)
            present.insert (entry.key.toLowerCase());

        juce::StringArray missing, places;
        for (const auto& [text, place] : program.keys)
            if (present.count (text.toLowerCase()) == 0)
            {
                missing.add (Translations::formatLine (text, {}));
                places.add ("  " + place + ": " + text);
            }

        EXPECT_TRUE (missing.isEmpty())
            << name << " lacks " << missing.size() << " text(s) of the program; add these lines with their translation:\n"
            << "missing in " << name << ":\n" << missing.joinIntoString ("\n") << "\nwhere the texts are:\n"
            << places.joinIntoString ("\n");
    }

    // Two texts of the program that differ only in case share one entry; worth knowing when
    // translating them.
    std::map<juce::String, juce::StringArray> byLowerCase;
    for (const auto& [text, place] : program.keys)
        byLowerCase[text.toLowerCase()].add (text);
    for (const auto& [lower, texts] : byLowerCase)
        if (texts.size() > 1)
            std::cout << "note: these texts share one translation: \"" << texts.joinIntoString ("\", \"") << "\"" << std::endl;
}
