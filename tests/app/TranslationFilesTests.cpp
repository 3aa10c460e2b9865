// The factory translation files against the program's texts: every text the program passes to
// the translation function, read from its sources, has an entry in "fr.txt" and in "gr.txt".
// When texts are added, the failure lists the missing entries ready to be completed and pasted;
// scripts/translations prints them too.
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "support/Fixtures.h"
#include "support/TranslationKeyScan.h"

#include <iostream>
#include <map>
#include <set>

namespace
{
juce::File factoryLanguagesFolder()
{
    return juce::File (SCRIBTONE_FACTORY_DIR).getChildFile ("Languages");
}

/** Texts that reach the translation function through variables, by the file that passes them:
    the titles of windows given to their constructors. */
struct FixedList
{
    const char* file;
    std::vector<const char*> texts;
};

const std::vector<FixedList>& fixedLists()
{
    static const std::vector<FixedList> lists {
        { "app/SettingsGUI.cpp", { "Settings", "Automaton Settings" } },   // the windows' titles, kept as keys
        { "app/LanguageSettingsWindow.cpp", { "Language Settings" } },
    };
    return lists;
}

/** The framework's sources of the classes whose texts the program's windows, menus, dialogs
    and messages show: the audio device selector, the file dialogs and their browser, the plug-in
    list with its scan dialogs, message boxes, the menus of text editors and tables, combo boxes
    and property panels, plug-ins' parameter values and the plug-in formats' messages. Every text
    they pass to the translation function needs an entry; what they show past it, the program
    gives in its own words (app/Translations.h). */
const char* const frameworkSources[] = {
    "juce_audio_utils/gui/juce_AudioDeviceSelectorComponent.cpp",
    "juce_gui_basics/filebrowser/juce_FileBrowserComponent.cpp",
    "juce_gui_basics/filebrowser/juce_FileChooserDialogBox.cpp",
    "juce_gui_basics/filebrowser/juce_FileSearchPathListComponent.cpp",
    "juce_audio_processors/scanning/juce_PluginListComponent.cpp",
    "juce_gui_basics/windows/juce_AlertWindow.cpp",
    "juce_gui_basics/widgets/juce_TextEditor.cpp",
    "juce_gui_basics/widgets/juce_TableListBox.cpp",
    "juce_gui_basics/widgets/juce_ComboBox.cpp",
    "juce_gui_basics/properties/juce_PropertyPanel.cpp",
    "juce_gui_basics/buttons/juce_Button.cpp",
    "juce_audio_processors/processors/juce_AudioPluginInstance.cpp",
    "juce_audio_processors/utilities/juce_AudioParameterBool.cpp",
    "juce_audio_processors/format/juce_AudioPluginFormatManager.cpp",
    "juce_audio_processors/format/juce_AudioPluginFormat.cpp",
    "juce_audio_processors/format_types/juce_VST3PluginFormat.cpp",
};

/** Texts of the program's windows that are shown as they are written (the languages' names, the
    program's name), or are no words for the user at all: file names and settings keys, drag and
    action messages, names of threads, fonts and components, texts compared with others' names,
    and lines for the standard error stream, by file. */
const std::map<juce::String, juce::StringArray>& writtenAsIs()
{
    static const std::map<juce::String, juce::StringArray> texts {
        { "app/SettingsGUI.cpp", { "PitchMidics", "PitchNames", "PitchFrequency" } },
        { "app/LanguageSettingsWindow.cpp", { "Project Settings", "English", "French", "Greek" } },
        { "app/QuorToolbar.cpp", { "ButtonDraw.png", "ButtonLine.png", "Language", "Select" } },
        { "app/ProcessLifetime.cpp", { "/proc/", "/exe", "/stat", "/children" } },
        { "app/Translations.cpp", { "line ", "French", "Greek", "Scribtone3: the translation file ", "; the texts stay as they are",
                                    "is not a regular file", "is too large to be a translation file", "cannot be read",
                                    "does not hold UTF-8 text", "Scribtone3: ", " line(s) are no translation and were skipped, the first: " } },
        { "app/CompositeSynthesisView.cpp", { "equation", ".txt", "save text" } },
        { "app/SoundLibsFileTreeView.cpp", { "file_double_clicked:", "Dragged from FileTreeView" } },
        { "app/SoundLibsFileTreeView.h", { "audio file preview" } },
        { "app/SettingsFile.cpp", { ".bad", "Scribtone3", "Scribtone3: " } },
        { "app/MainContentComponent.cpp", { "Width", "Height", "Documentation", "Scribtone3: cannot write the settings file " } },
        { "app/MainContentFileDialogs.cpp", { ".wav", "Scribtone3", "Project files", "Audio files" } },
        { "app/MainContentRecording.cpp", { "Snd" } },
        { "app/MainContentCommands.cpp", { "Settings", "Plugins" } },   // categories of commands
        { "app/MouseActivityTimer.cpp", { "the tooltip window polls with a timer" } },
        { "app/ScribtoneApp.cpp", { "French", "English", "Juce Audio Plugin Host.settings", "Scribtone3: cannot write the settings file ",
                                    "Scribtone3: no display available (DISPLAY not set or X server unreachable)",
                                    "Scribtone3: ended by a signal; the changes made since the project was last saved are lost" } },
        { "app/ScribtoneApp.h", { "Scribtone3" } },
        { "app/SideBar.cpp", { "WAV file", "AIFF file" } },
        { "app/SideBar.h", { "preview read-ahead" } },
        { "automata/AutomataSettingsView.cpp", { "Automata Generation", "line text", "suite type choice", "operation choice", "Automata: " } },
        { "canvas/DisplayGestures.cpp", { "DejaVu Sans" } },
        { "canvas/VisibleArea.cpp", { " kHz-", " Hz-" } },
        { "canvas/GestureListItem.cpp", { "%group:", "%gesture:" } },
        { "plugin_ui/MixTableWindow.cpp", { "Audio Input", "Audio Output", "Gain PlugIn", "Internal" } },
        { "plugin_ui/MixTableWindowCommands.cpp", { "General" } },
        { "plugin_ui/ParamPluginChooser.cpp", { "Param" } },
        { "plugin_ui/PluginBlockOrganiser.cpp", { "Audio Input", "Audio Output" } },
        { "plugin_ui/PluginDebugWindow.h", { "Log" } },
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

    for (auto* path : frameworkSources)
    {
        const auto file = juce::File (SCRIBTONE_JUCE_MODULES_DIR).getChildFile (path);
        for (const auto& key : translation_scan::scan (file.loadFileAsString()).keys)
            found.keys.emplace (key.text, juce::String ("the framework's ") + path + ":" + juce::String (key.line));
        if (! file.existsAsFile())
            found.unresolvedCalls.add (juce::String ("the framework's source ") + path + " is missing: is it another version?");
    }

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

int countOf (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + part.length(), part))
        ++count;
    return count;
}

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
        tree.setProperty (IDs::Name, "pitchStyle", nullptr);        // a key, not shown
        for (auto [label, text] : { std::pair { &basic, "Basic Synthesis" }, std::pair { &log, "Log" } })   // shown later
            label->setText (text, juce::dontSendNotification);
        #include "app/Some Folder/Some File.h"
        auto fonts = { "fr.txt", "DejaVu Sans", "audioDeviceState", "x" };
    )src");

    juce::StringArray texts;
    for (const auto& text : scanned.shownUntranslated)
        texts.add (juce::String (text.line) + ": " + text.text);
    EXPECT_EQ (texts, juce::StringArray ({ "2: Group #", "3:  Gestures", "3: No Gestures", "4: Language", "5: Language Settings",
                                           "6: Audio ", "6: Input", "12: Basic Synthesis", "12: Log", "15: DejaVu Sans" }))
        << texts.joinIntoString (" | ");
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

            // What the program puts in after translating ("%1", or the framework's "XXX") must
            // stay in the translation, as often as in the key.
            for (auto* marker : { "%1", "%2", "%3", "XXX", "XYZ", "FLNM", "MAX" })
                EXPECT_EQ (countOf (entry.translation, marker), countOf (entry.key, marker))
                    << name << " line " << entry.lineNumber << ": \"" << marker << "\" in \"" << entry.translation << "\"";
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
