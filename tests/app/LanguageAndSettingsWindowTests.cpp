// The running program's language switch and its settings window: the program is started in
// process with its main window (under Xvfb), the language is chosen in the language window as
// the user chooses it, and the texts that are set once are read back from the windows.
#include <gtest/gtest.h>

#include "app/LanguageSettingsWindow.h"
#include "app/MainContentComponent.h"
#include "app/NativeWindows.h"
#include "app/ScribtoneApp.h"
#include "app/SettingsGUI.h"
#include "app/SideBar.h"
#include "app/Translations.h"
#include "canvas/GestureList.h"
#include "document/AudioMediator.h"
#include "document/Gesture.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"
#include "plugin_ui/PluginBlockOrganiser.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"
#include "support/ModalWindows.h"
#include "support/ScopedInstallFolder.h"
#include "support/PaintedTexts.h"
#include "support/ShownTexts.h"
#include "support/TestJackServer.h"

#include <map>
#include <optional>
#include <set>

namespace
{
/** Sets a locale variable for the lifetime of the object. */
struct ScopedLocale
{
    explicit ScopedLocale (const char* locale)
    {
        if (const char* old = std::getenv ("LC_ALL"))
            previous = old;
        setenv ("LC_ALL", locale, 1);
    }

    ~ScopedLocale()
    {
        if (previous.has_value())
            setenv ("LC_ALL", previous->c_str(), 1);
        else
            unsetenv ("LC_ALL");
    }

    std::optional<std::string> previous;
};

/** The program as it starts: services, main window, commands and the start-up language. */
struct RunningProgram
{
    explicit RunningProgram (const char* locale = "C")
    {
        const ScopedLocale startLocale (locale);
        app.initialise ({});
        pumpMessages (50);
    }

    ~RunningProgram()
    {
        closeModalWindows();
        app.shutdown();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    MainContentComponent& content()     { return *ScribtoneApp::getMainWindow()->getMainContent(); }
    SideBar& sideBar()                  { return *content().getSideBar(); }
    LanguageSettingsWindow& languages() { return *content().getLanguageWindow(); }

    /** Chooses an entry of the language window, as a click on its list does. */
    void choose (int languageIndex)
    {
        languages().getLanguageValue() = languageIndex;
        pumpMessages (50);
    }

    juce::StringArray tabNames()  { return sideBar().getTabs().getTabNames(); }
    juce::StringArray menuNames() { return ScribtoneApp::getMainWindow()->getMenuModel()->getMenuBarNames(); }
    juce::StringArray settingsSections() { return content().getSettingsGUI()->getPropertyPanel()->getSectionNames(); }

    ScribtoneApp app;
};

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** Two sine gestures in group 1. */
void makeGroupOfTwoGestures (AudioMediator& hub)
{
    using Stroke = juce::Array<juce::Point<float>>;
    hub.createGestures ({ "Basic/Sine.txt", ZebAssetManager::synthesis },
                        { Stroke { juce::Point<float> (1.0f, 60.0f), juce::Point<float> (2.0f, 62.0f) },
                          Stroke { juce::Point<float> (3.0f, 64.0f), juce::Point<float> (4.0f, 65.0f) } }, 1);
}

/** What the running program shows, read as a user reads it: the texts of the components of
    every window, shown or hidden, of the menus with their keys, and the runs of text every shown
    window paints, in the states a user brings them to one after the other (each side-bar tab,
    the equation editor, a block's menu, the mixer's plug-in menu, a file dialog, a message box). */
namespace screen_texts
{
/** A character of a word: a letter of the Latin or Greek scripts. */
bool isLetter (juce::juce_wchar c)
{
    return c < 128 ? juce::CharacterFunctions::isLetter (c) : (c >= 0xc0 && c != 0xd7 && c != 0xf7 && c < 0x2000);
}

/** The words of a text, in lower case: runs of two letters or more. */
juce::StringArray wordsOf (const juce::String& text)
{
    juce::StringArray words;
    juce::String word;
    for (auto c : text + " ")
    {
        if (isLetter (c))
        {
            word << juce::String::charToString (c);
            continue;
        }
        if (word.length() >= 2)
            words.add (word.toLowerCase());
        word.clear();
    }
    return words;
}

struct Reading
{
    shown_texts::Texts components;
    std::vector<std::pair<juce::String, juce::String>> painted;   // where, text

    std::set<juce::String> words() const
    {
        std::set<juce::String> all;
        for (const auto& [word, where] : placesOfWords())
            all.insert (word);
        return all;
    }

    /** True when some text of the reading holds `part`. */
    bool shows (const juce::String& part) const
    {
        return std::any_of (components.begin(), components.end(), [&] (const auto& c) { return c.second.text.contains (part); })
            || std::any_of (painted.begin(), painted.end(), [&] (const auto& p) { return p.second.contains (part); });
    }

    /** Each word with the first place that shows it. */
    std::map<juce::String, juce::String> placesOfWords() const
    {
        std::map<juce::String, juce::String> places;
        const auto add = [&] (const juce::String& where, const juce::String& text)
        {
            for (const auto& word : wordsOf (text))
                places.emplace (word, where + ": \"" + text + "\"");
        };
        for (const auto& [place, shown] : components)
            add (shown.where, shown.text);
        for (const auto& [where, text] : painted)
            add (where, text);
        return places;
    }
};

/** Paints every shown window and keeps what it draws. */
void readPainted (Reading& reading, const juce::String& state)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            for (const auto& run : painted_texts::of (*window))
                reading.painted.emplace_back (state + ", painted in \"" + window->getName() + "\" (" + typeid (*window).name() + ")", run);
}

template <typename Type>
void forEachInside (juce::Component& root, std::function<void (Type&)> visit)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        visit (*found);
    for (auto* child : root.getChildren())
        forEachInside<Type> (*child, visit);
}

juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    juce::Button* found = nullptr;
    forEachInside<juce::Button> (root, [&] (juce::Button& b) { if (b.getButtonText() == text) found = &b; });
    return found;
}

/** The mixer's blocks of plug-ins that have windows of their own. */
std::vector<PluginBlockOrganiser::PluginBlock*> blocksWithEditors (MainContentComponent& content)
{
    std::vector<PluginBlockOrganiser::PluginBlock*> blocks;
    if (auto* mixer = content.getMixTableWindow())
        forEachInside<PluginBlockOrganiser::PluginBlock> (*mixer, [&] (PluginBlockOrganiser::PluginBlock& block)
        {
            if (auto* node = block.getNode(); node != nullptr && node->getProcessor()->hasEditor())
                blocks.push_back (&block);
        });
    return blocks;
}

/** True when a menu's window is on the desktop and shown. */
bool isShowingAMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing()
            && juce::String (typeid (*window).name()).contains ("PopupMenu"))
            return true;
    return false;
}

/** Waits for a modal window of the given kind; the limit only ends a failing test. */
template <typename Type>
Type* waitForModal()
{
    pumpMessagesUntil ([] { return dynamic_cast<Type*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }, 10000);
    return dynamic_cast<Type*> (juce::Component::getCurrentlyModalComponent());
}

Reading readEverything (MainContentComponent& content)
{
    Reading reading;
    auto& sideBar = *content.getSideBar();

    // The side bar's pages one after the other, the Sounds page last, so that the others are
    // hidden at the next switch of language; the editor is open on the Synthesis page.
    for (int tab : { SideBar::gesturesTab, SideBar::recordingsTab, SideBar::synthesisTab, SideBar::soundsTab })
    {
        sideBar.getTabs().setCurrentTabIndex (tab);
        if (tab == SideBar::synthesisTab)
            sideBar.getSynthesisView().openInEditor (getCustomEquationsFolder().getChildFile ("bad.txt"));
        pumpMessages (100);
        readPainted (reading, "side-bar tab " + juce::String (tab));
    }

    reading.components = shown_texts::ofEveryWindow();
    reading.components.merge (shown_texts::ofMenus (*ScribtoneApp::getMainWindow()->getMenuModel()));

    // The mixer's menus: a block's, and the one of plug-ins to add.
    if (auto* mixer = content.getMixTableWindow())
    {
        juce::PopupMenu plugIns;
        mixer->fillPluginMenu (plugIns);
        shown_texts::addMenu (reading.components, plugIns, "the mixer's plug-in menu", "the mixer's plug-in menu");
    }
    for (auto* block : blocksWithEditors (content))
    {
        block->showBlockMenu (block->getScreenBounds().getCentre());
        // The menu opens on a later message; the limit only ends a failing test.
        pumpMessagesUntil ([] { return isShowingAMenuWindow(); }, 10000);
        readPainted (reading, "a block's menu");
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
        break;
    }

    // A file dialog (whose list shows a file's size and date) and a message box.
    content.chooseAutomataSettingsFileToOpen();
    if (auto* dialog = waitForModal<juce::FileChooserDialogBox>())
    {
        // The dialog reads its folder on a thread of its own: its list shows the file once read.
        juce::ListBox* list = nullptr;
        forEachInside<juce::ListBox> (*dialog, [&] (juce::ListBox& l) { list = &l; });
        pumpMessagesUntil ([&] { return list != nullptr && list->getModel() != nullptr && list->getModel()->getNumRows() > 0; });
        pumpMessages (200);
        readPainted (reading, "the file dialog");
        reading.components.merge (shown_texts::ofEveryWindow());
    }
    closeModalWindows();

    content.confirmDeleteAll();
    if (waitForModal<juce::AlertWindow>() != nullptr)
    {
        pumpMessages (100);
        readPainted (reading, "a message box");
    }
    closeModalWindows();

    return reading;
}

/** The words of the names the windows show, which no language translates: files and folders,
    devices and their channels, plug-ins and their parameters, gestures, the program and the
    languages, and what the user typed. */
std::set<juce::String> namesShown (MainContentComponent& content, const juce::File& typed)
{
    // The languages are named in their own languages; units are written alike in all of them.
    juce::StringArray names { "Scribtone3", "English", utf8 ("Fran\xc3\xa7" "ais"), utf8 ("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xae"),
                              "Hz", "kHz", "ms", typed.loadFileAsString() };

    for (auto folder : { getInstallFolder(), getDocumentsFolder() })
    {
        for (auto f = folder; f != juce::File() && ! f.isRoot(); f = f.getParentDirectory())
            names.add (f.getFileName());
        int count = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            if (++count < 5000)
                names.add (entry.getFile().getFileName());
    }
    for (auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory); f != juce::File() && ! f.isRoot(); f = f.getParentDirectory())
        names.add (f.getFileName());

    auto& devices = ScribtoneApp::getDeviceManager();
    for (auto* type : devices.getAvailableDeviceTypes())
    {
        names.add (type->getTypeName());
        names.addArray (type->getDeviceNames (false));
        names.addArray (type->getDeviceNames (true));
    }
    if (auto* device = devices.getCurrentAudioDevice())
    {
        names.addArray (device->getOutputChannelNames());
        names.addArray (device->getInputChannelNames());
    }

    for (const auto& plugIn : ScribtoneApp::getSoundsPlayer()->getKnownPluginList().getTypes())
        names.addArray ({ plugIn.name, plugIn.descriptiveName, plugIn.manufacturerName });
    if (auto* mixer = content.getMixTableWindow())
        forEachInside<PluginBlockOrganiser::PluginBlock> (*mixer, [&] (PluginBlockOrganiser::PluginBlock& block)
        {
            if (auto* node = block.getNode())
            {
                names.add (node->getProcessor()->getName());
                for (auto* parameter : node->getProcessor()->getParameters())
                    names.add (parameter->getName (100));
            }
        });

    for (auto* gesture : content.getMediator().getGestureComponents())
        names.add (gesture->getDisplayName());

    std::set<juce::String> words;
    for (const auto& name : names)
        for (const auto& word : wordsOf (name))
            words.insert (word);
    return words;
}

/** The words of a translation file's translations. */
std::set<juce::String> vocabularyOf (const juce::File& file)
{
    juce::StringArray broken;
    std::set<juce::String> words;
    for (const auto& entry : Translations::parse (file.loadFileAsString(), broken))
        for (const auto& word : wordsOf (entry.translation))
            words.insert (word);
    return words;
}
} // namespace screen_texts

#define SKIP_WITHOUT_DISPLAY() \
    if (! isDisplayAvailable()) GTEST_SKIP() << "the program's windows need an X display (scripts/test starts Xvfb)"
} // namespace

TEST (LanguageSwitch, TheFactoryFilesTranslateTheTextsSetOnceAndEnglishBringsThemBack)
{
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program;
    ASSERT_TRUE (Translations::fileFor ("French").existsAsFile()) << "the factory files are beside the program";

    EXPECT_EQ (program.tabNames(), juce::StringArray ({ "Sounds", "Synthesis", "Recordings", "Gestures", "X" }));
    EXPECT_EQ (program.languages().getLanguageValue().getValue(), juce::var (0));

    program.choose (1);
    EXPECT_EQ (program.app.getLanguage(), "French");
    EXPECT_EQ (program.tabNames(), juce::StringArray (juce::Array<juce::String> { "Sons", utf8 ("Synth\xc3\xa8se"), "Enregistrements", "Gestes", "X" }));
    EXPECT_EQ (program.menuNames()[0], "Fichier");
    EXPECT_EQ (program.menuNames()[2], "Lecture");
    EXPECT_TRUE (program.settingsSections().contains ("Apparence"));
    EXPECT_TRUE (program.settingsSections().contains ("Affichage des hauteurs"));

    program.choose (2);
    EXPECT_EQ (program.tabNames()[0], utf8 ("\xce\x89\xcf\x87\xce\xbf\xce\xb9"));   // Ήχοι
    EXPECT_EQ (program.menuNames()[0], utf8 ("\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf"));   // Αρχείο

    program.choose (0);
    EXPECT_EQ (program.tabNames(), juce::StringArray ({ "Sounds", "Synthesis", "Recordings", "Gestures", "X" }));
    EXPECT_EQ (program.menuNames()[0], "File");
    EXPECT_TRUE (program.settingsSections().contains ("Appearance"));
}

TEST (LanguageSwitch, NoEnglishWordIsLeftOnScreenInFrenchOrGreekAndEnglishComesBack)
{
    SKIP_WITHOUT_DISPLAY();
    const TestJackServer jack;   // a device, for the settings' rows of channels, rates and sizes
    RunningProgram program;
    auto& content = program.content();

    // What the windows show: a group of gestures in the list, an equation that does not compile
    // in the editor, the settings with their advanced rows, the automata, language, plug-in list
    // and mixer windows.
    makeGroupOfTwoGestures (content.getMediator());
    const auto equation = getCustomEquationsFolder().getChildFile ("bad.txt");
    ASSERT_TRUE (equation.replaceWithText ("sin(x)*+"));
    const auto settingsFile = getProjectFilesFolder().getChildFile ("mine.azebxml");
    ASSERT_TRUE (settingsFile.replaceWithText ("<AutomataSettings/>"));
    content.showSettingsWindow (true);
    content.showAutomataWindow();
    content.showLanguageWindow();
    for (auto command : { MainContentComponent::showPluginList, MainContentComponent::showPluginTracks })
        ScribtoneApp::getCommandManager().invokeDirectly (command, false);
    pumpMessages (100);
    if (auto* advanced = screen_texts::findButton (content.getSettingsGUI()->getDeviceSelector(), "Show advanced settings..."))
        advanced->triggerClick();
    pumpMessages (100);

    const auto english = screen_texts::readEverything (content);
    const auto names = screen_texts::namesShown (content, equation);
    ASSERT_GT (english.components.size(), 100u);

    for (auto [index, file] : { std::pair { 1, "fr.txt" }, std::pair { 2, "gr.txt" } })
    {
        program.choose (index);
        const auto translated = screen_texts::readEverything (content);
        const auto vocabulary = screen_texts::vocabularyOf (getLanguagesFolder().getChildFile (file));
        const auto englishWords = english.words();

        // A name cut short where its column ends ("JU..." for "JUCE") is still a name.
        const auto isName = [&] (const juce::String& word)
        {
            return std::any_of (names.begin(), names.end(), [&] (const juce::String& name) { return name.startsWith (word); });
        };

        juce::StringArray left;
        for (const auto& [word, where] : translated.placesOfWords())
            if (englishWords.count (word) > 0 && vocabulary.count (word) == 0 && ! isName (word))
                left.add ("\"" + word + "\" in " + where);
        EXPECT_TRUE (left.isEmpty()) << left.size() << " English word(s) left on screen in " << file << ":\n  " << left.joinIntoString ("\n  ");

        // The reading reached every text once left in English: the device's rows, the settings' last
        // section, the synthesis page, the equation's fault, the menus' keys, the group's row,
        // the mixer's blocks and menus, the file dialog and the plug-in list's categories.
        if (index == 1)
            for (auto* text : { "Type de p\xc3\xa9riph\xc3\xa9rique audio :", "Canaux de sortie actifs :", "Masquer les r\xc3\xa9glages avanc\xc3\xa9s...",
                                "\xc3\xa9" "chantillons", "Affichage des hauteurs", "Midics / Notes / Fr\xc3\xa9q.", "Synth\xc3\xa8se de base",
                                "\xc3\x89quations personnalis\xc3\xa9" "es", "Enregistrer le texte", "Fermer l'\xc3\xa9" "diteur",
                                "L'\xc3\xa9quation \xc2\xab sin(x)*+ \xc2\xbb", "Retour arri\xc3\xa8re, Supprimer", "Groupe n\xc2\xb0" "1",
                                "Entr\xc3\xa9" "e audio", "Sortie audio", "(Interne)", "Adapter \xc3\xa0 la r\xc3\xa9solution", "journal de d\xc3\xa9" "bogage",
                                "fichier :", "Nouveau dossier", "Effet" })
                EXPECT_TRUE (translated.shows (utf8 (text))) << "nowhere on screen: " << text;
    }

    program.choose (0);
    const auto back = screen_texts::readEverything (content);
    juce::StringArray notBack;
    for (const auto& [place, shown] : english.components)
        if (const auto now = back.components.find (place); now != back.components.end() && now->second.text.trim() != shown.text.trim())
            notBack.add (shown.where + ": \"" + now->second.text + "\" instead of \"" + shown.text + "\"");
    EXPECT_TRUE (notBack.isEmpty()) << "not in English again:\n  " << notBack.joinIntoString ("\n  ");
    EXPECT_EQ (back.words(), english.words());

    equation.deleteFile();
    settingsFile.deleteFile();
}

TEST (LanguageSwitch, AGroupRowOfTheGesturesListFollowsTheLanguageAlsoWhileItsTabIsHidden)
{
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program;
    makeGroupOfTwoGestures (program.content().getMediator());
    auto& tabs = program.sideBar().getTabs();
    auto& list = program.sideBar().getGestureList();

    // What the group's row draws: its name and, at the right, its size.
    const auto groupRow = [&]
    {
        tabs.setCurrentTabIndex (SideBar::gesturesTab);
        pumpMessages (50);
        auto* row = list.getListBox().getComponentForRowNumber (0);
        if (row == nullptr)
            return juce::String ("no row");
        auto runs = painted_texts::of (*row);
        runs.sort (false);
        return runs.joinIntoString (" | ");
    };
    EXPECT_EQ (groupRow(), "2 Gestures | Group #1");

    const struct { int language; const char* row; } cases[] = {
        { 2, "2 \xcf\x87\xce\xb5\xce\xb9\xcf\x81\xce\xbf\xce\xbd\xce\xbf\xce\xbc\xce\xaf\xce\xb5\xcf\x82 | \xce\x9f\xce\xbc\xce\xac\xce\xb4\xce\xb1 #1" },   // 2 χειρονομίες | Ομάδα #1
        { 1, "2 gestes | Groupe n\xc2\xb0" "1" },
        { 0, "2 Gestures | Group #1" },
    };
    for (const auto& c : cases)
    {
        // The language changes while another page of the side bar is shown.
        tabs.setCurrentTabIndex (SideBar::soundsTab);
        pumpMessages (50);
        program.choose (c.language);
        EXPECT_EQ (groupRow(), utf8 (c.row)) << "language " << c.language;
    }
}

TEST (LanguageSwitch, KeysInAnotherCaseApplyAMissingFileChangesNothingAndBrokenLinesAreSkipped)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedInstallFolder install;
    writeTextFile (getLanguagesFolder().getChildFile ("fr.txt"),
                   "language: French\n"
                   "\"sounds\" = \"Sons\"\n"          // the program says "Sounds"
                   "\"PLAY\" = \"Lecture\"\n"         // and "Play"
                   "\"Synthesis = \"broken\"\n"       // broken lines are skipped ...
                   "this line is no translation\n"
                   "\"Gestures\" = \"Gestes\"\n");    // ... and the lines after them still count
    RunningProgram program;

    program.choose (1);
    EXPECT_EQ (program.tabNames(), juce::StringArray ({ "Sons", "Synthesis", "Recordings", "Gestes", "X" }));
    EXPECT_EQ (program.menuNames()[2], "Lecture");

    // There is no "gr.txt": the French texts stay, under the new name.
    program.choose (2);
    EXPECT_EQ (program.app.getLanguage(), "Greek");
    EXPECT_EQ (program.tabNames()[0], "Sons");

    // A file that is no translation file at all is refused as a whole.
    const char binary[] = { '"', 'S', 0, '"', (char) 0xff };
    getLanguagesFolder().getChildFile ("gr.txt").replaceWithData (binary, sizeof (binary));
    program.choose (0);
    program.choose (2);
    EXPECT_EQ (program.tabNames()[0], "Sounds");

    // Choosing the entry already chosen switches nothing.
    program.choose (1);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    program.choose (1);
    EXPECT_EQ (juce::translate ("Sounds"), "Sounds");
}

TEST (LanguageSwitch, AFrenchUserStartsInFrenchWhileTheWindowShowsEnglish)
{
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program ("fr_FR.UTF-8");

    EXPECT_EQ (program.tabNames()[0], "Sons");
    EXPECT_EQ (program.languages().getLanguageValue().getValue(), juce::var (0));

    program.choose (0);   // already chosen: nothing happens
    EXPECT_EQ (program.tabNames()[0], "Sons");

    program.choose (2);
    program.choose (0);
    EXPECT_EQ (program.tabNames()[0], "Sounds");
}

TEST (SettingsWindow, OpensAtItsPlaceOrWhereItWasClosedWithItsPanelFillingIt)
{
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program;
    auto& content = program.content();
    auto* settings = ScribtoneApp::getAppProperties().getUserSettings();
    settings->removeValue (SettingsGUIWindow::positionKey);

    // Without a device the program has opened it already; it starts afresh here.
    content.settingsWindowClosed();
    settings->removeValue (SettingsGUIWindow::positionKey);

    content.showSettingsWindow (true);
    auto* window = content.getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (60, 60, SettingsGUIWindow::defaultWidth, SettingsGUIWindow::defaultHeight));
    EXPECT_EQ (window->getName(), "Settings");
    EXPECT_NE (window->getCloseButton(), nullptr);
    EXPECT_NE (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);

    // The panel fills the window, whatever the main content makes of its size.
    auto* panel = content.getSettingsGUI();
    content.resized();
    pumpMessages();
    EXPECT_EQ (panel->getParentComponent(), window);
    EXPECT_EQ (panel->getWidth(), window->getWidth() - window->getContentComponentBorder().getLeftAndRight());

    // Showing the language window leaves it shown.
    content.showLanguageWindow();
    pumpMessages (50);
    EXPECT_TRUE (panel->isVisible());

    window->setBounds (200, 150, 320, 450);
    window->closeButtonPressed();
    pumpMessages();
    EXPECT_EQ (content.getSettingsWindow(), nullptr);
    EXPECT_TRUE (settings->getValue (SettingsGUIWindow::positionKey).startsWith ("200 150 320 450"));

    content.showSettingsWindow (true);
    EXPECT_EQ (content.getSettingsWindow()->getBounds(), juce::Rectangle<int> (200, 150, 320, 450));
    content.settingsWindowClosed();

    // A place no screen shows is brought onto the screen; no place at all gives the first place.
    settings->setValue (SettingsGUIWindow::positionKey, "90000 90000 300 400");
    content.showSettingsWindow (true);
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    EXPECT_TRUE (screen.contains (content.getSettingsWindow()->getBounds())) << content.getSettingsWindow()->getBounds().toString();
    content.settingsWindowClosed();

    settings->setValue (SettingsGUIWindow::positionKey, "not a place");
    content.showSettingsWindow (true);
    EXPECT_EQ (content.getSettingsWindow()->getBounds(), juce::Rectangle<int> (60, 60, SettingsGUIWindow::defaultWidth, SettingsGUIWindow::defaultHeight));
    content.settingsWindowClosed();
}

TEST (SettingsWindow, TheLanguageAndAutomataWindowsAreOnTheDesktopOnlyWhileShown)
{
    // A window on the desktop, hidden or not, keeps a display-rate timer of the framework running.
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program;
    auto& content = program.content();
    const auto show = [&] (juce::DocumentWindow& window, std::function<void()> showIt)
    {
        EXPECT_FALSE (window.isOnDesktop()) << window.getName() << " hidden";
        showIt();
        pumpMessages (50);
        EXPECT_TRUE (window.isShowing()) << window.getName();
        // The window manager's title bar where one runs; without one, a title bar of its own
        // whose close button closes it.
        EXPECT_EQ (window.isUsingNativeTitleBar(), NativeWindows::hasWindowManager()) << window.getName();
        if (! window.isUsingNativeTitleBar())
            EXPECT_NE (window.getCloseButton(), nullptr) << window.getName();
        EXPECT_TRUE (window.isAlwaysOnTop()) << window.getName();
        EXPECT_NE (window.getContentComponent(), nullptr) << window.getName();

        window.setBounds (120, 130, 340, 420);
        window.closeButtonPressed();
        pumpMessages (50);
        EXPECT_FALSE (window.isOnDesktop()) << window.getName() << " closed";
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (120, 130, 340, 420)) << window.getName() << " keeps its place";
    };

    show (program.languages(), [&] { content.showLanguageWindow(); });
    show (*content.getAutomataWindow(), [&] { content.showAutomataWindow(); });

    // Shown again, the language window still switches the language; the automata window,
    // switched while off the desktop, shows the new language once shown.
    content.showLanguageWindow();
    program.choose (1);
    EXPECT_EQ (program.app.getLanguage(), "French");
    content.showAutomataWindow();
    EXPECT_EQ (content.getAutomataWindow()->getName(), juce::String (juce::CharPointer_UTF8 ("R\xc3\xa9glages de l'automate")));
    content.getAutomataWindow()->closeButtonPressed();
    program.choose (0);
}
