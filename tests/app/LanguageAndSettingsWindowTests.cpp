// The running program's language switch and its settings window: the program is started in
// process with its main window (under Xvfb), the language is chosen in the language window as
// the user chooses it, and the texts that are set once are read back from the windows.
#include <gtest/gtest.h>

#include "app/LanguageSettingsWindow.h"
#include "app/MainContentComponent.h"
#include "app/ScribtoneApp.h"
#include "app/SettingsGUI.h"
#include "app/SideBar.h"
#include "app/Translations.h"
#include "canvas/GestureList.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/MessageLoop.h"
#include "support/ModalWindows.h"
#include "support/ScopedInstallFolder.h"
#include "support/PaintedTexts.h"
#include "support/ShownTexts.h"

#include <optional>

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
    EXPECT_TRUE (program.settingsSections().contains ("Pitch Style")) << "shown as written";

    program.choose (2);
    EXPECT_EQ (program.tabNames()[0], utf8 ("\xce\x89\xcf\x87\xce\xbf\xce\xb9"));   // Ήχοι
    EXPECT_EQ (program.menuNames()[0], utf8 ("\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf"));   // Αρχείο

    program.choose (0);
    EXPECT_EQ (program.tabNames(), juce::StringArray ({ "Sounds", "Synthesis", "Recordings", "Gestures", "X" }));
    EXPECT_EQ (program.menuNames()[0], "File");
    EXPECT_TRUE (program.settingsSections().contains ("Appearance"));
}

TEST (LanguageSwitch, EveryWindowOpenOrHiddenIsTranslatedAtOnceAndBack)
{
    SKIP_WITHOUT_DISPLAY();
    RunningProgram program;

    // Open: the settings, automata, language and plug-in list windows beside the main window and
    // the mixer; the settings window is then closed again, so its panel is hidden.
    program.content().showSettingsWindow (true);
    program.content().showAutomataWindow();
    program.content().showLanguageWindow();
    ScribtoneApp::getCommandManager().invokeDirectly (MainContentComponent::showPluginList, false);
    pumpMessages (100);

    const auto read = [&]
    {
        auto texts = shown_texts::ofEveryWindow();
        texts.merge (shown_texts::ofMenus (*ScribtoneApp::getMainWindow()->getMenuModel()));
        return texts;
    };
    const auto english = read();
    ASSERT_GT (english.size(), 100u);

    // Texts that every language shows as they are written: names of languages, of the program,
    // of plug-ins and files, and the few texts the program never translates.
    const juce::StringArray asWritten { "X", "+", "Basic Synthesis", "Custom Equations", "Pitch Style", "Midics / Notes / Freq ",
                                        "Project Settings", "English", utf8 ("Fran\xc3\xa7" "ais"),
                                        utf8 ("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xae"), "Scribtone3",
                                        "Audio Input", "Audio Output", "GainPlugin", "PanPlugin", "Enable DPI awareness",
                                        "Show debug log", "Test state save/load" };
    const auto isWord = [] (const juce::String& text) { return text.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"); };

    // A text the French file gives as it is ("additive") is as good as translated.
    const auto frenchFile = Translations::load (Translations::fileFor ("French"));
    ASSERT_NE (frenchFile, nullptr);
    const auto sameInFrench = [&] (const juce::String& text) { return frenchFile->getMappings().containsKey (text); };

    program.choose (1);
    const auto french = read();
    juce::StringArray untranslated;
    for (const auto& [place, shown] : english)
        if (const auto now = french.find (place); now != french.end() && now->second.text == shown.text
            && isWord (shown.text) && ! asWritten.contains (shown.text) && ! sameInFrench (shown.text))
            untranslated.add (shown.where + ": \"" + shown.text + "\"");
    EXPECT_TRUE (untranslated.isEmpty()) << "still in English after the switch to French:\n  " << untranslated.joinIntoString ("\n  ");

    program.choose (0);
    const auto back = read();
    juce::StringArray notBack;
    for (const auto& [place, shown] : english)
        if (const auto now = back.find (place); now != back.end() && now->second.text.trim() != shown.text.trim())
            notBack.add (shown.where + ": \"" + now->second.text + "\" instead of \"" + shown.text + "\"");
    EXPECT_TRUE (notBack.isEmpty()) << "not in English again:\n  " << notBack.joinIntoString ("\n  ");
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
        EXPECT_TRUE (window.isUsingNativeTitleBar()) << window.getName();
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
