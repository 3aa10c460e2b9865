/*
 * Checks how a locale becomes a language code, what the application's services answer before,
 * during and after its life, and how translations are switched. The application is reached through
 * static getters: a TestApplication brings it into being and its destruction takes it away again.
 * The checks of the empty state therefore need a moment with no application alive, and the test
 * that changes environment variables puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/AppServices.h"
#include "app/UserLocale.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "engine/SoundsPlayer.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestApplication.h"
#include "tracks/InternalPluginFormat.h"

TEST (UserLocale, LanguageCodeOfLocale)
{
    struct Case { const char* locale; const char* code; };
    // The code is what stands before the first '_', '.' or '@', with its letter case kept:
    // fr_BE@euro gives fr and FR_fr gives FR. C, POSIX and an empty name give en.
    const Case cases[] = {
        { "fr_FR.UTF-8", "fr" }, { "fr_CA.UTF-8", "fr" }, { "fr", "fr" }, { "fr_BE@euro", "fr" },
        { "el_GR.UTF-8", "el" }, { "en_US", "en" }, { "C", "en" }, { "POSIX", "en" }, { "", "en" },
        { "FR_fr", "FR" }, { "C.UTF-8", "en" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (languageCodeOfLocale (c.locale), c.code) << c.locale;

    // As the environment gives it: bytes that are not UTF-8 are no locale name. The framework
    // once read "fr\xc3_FR" as one broken character swallowing the '_'.
    for (const auto& [bytes, code] : { std::pair { "fr_FR.UTF-8", "fr" }, { "fr\xc3_FR", "en" }, { "\xc0\x80", "en" }, { "\xff", "en" } })
        EXPECT_EQ (languageCodeOfLocaleBytes (bytes, std::strlen (bytes)), code) << bytes;
}

TEST (UserLocale, VariablesAreReadInOrder)
{
    // Copies the text, since later changes to the environment may invalidate getenv's pointer. The
    // single character \x01 marks a variable that was not set, which is not the same as one set to
    // nothing.
    const auto keep = [] (const char* name) { const char* v = std::getenv (name); return v ? std::string (v) : std::string ("\x01"); };
    const auto restore = [] (const char* name, const std::string& v) { if (v == "\x01") unsetenv (name); else setenv (name, v.c_str(), 1); };
    const auto all = keep ("LC_ALL"), messages = keep ("LC_MESSAGES"), lang = keep ("LANG");

    // Each variable set below outranks those set before it, so the earlier ones can stay: at the
    // end LC_ALL=C gives en although LANG says el and LC_MESSAGES says fr.
    unsetenv ("LC_ALL"); unsetenv ("LC_MESSAGES"); unsetenv ("LANG");
    EXPECT_EQ (getUserLanguageCode(), "en");
    setenv ("LANG", "el_GR.UTF-8", 1);
    EXPECT_EQ (getUserLanguageCode(), "el");
    setenv ("LC_MESSAGES", "fr_FR.UTF-8", 1);
    EXPECT_EQ (getUserLanguageCode(), "fr");
    setenv ("LC_ALL", "C", 1);
    EXPECT_EQ (getUserLanguageCode(), "en");

    // Reached even after a failed expectation, because EXPECT, unlike ASSERT, does not leave the
    // test.
    restore ("LC_ALL", all); restore ("LC_MESSAGES", messages); restore ("LANG", lang);
}

TEST (AppServices, AnswerForARunWithoutAndWithTheApplication)
{
    // The first half describes a run without an application, so the test stops here if one is
    // still alive.
    ASSERT_EQ (ScribtoneApp::getApp(), nullptr);
    EXPECT_EQ (AppServices::userSettings(), nullptr);
    EXPECT_FALSE (AppServices::applicationStyleColour (3).has_value());
    EXPECT_EQ (AppServices::currentTool(), CanvasTool::select);
    // Style colours are numbered from 1 and stored from 0: number 3 is colours[2]. Without an
    // application they come from a default DisplayStyle, while applicationStyleColour gives no
    // value.
    for (int number = 1; number <= 9; ++number)
        EXPECT_EQ (AppServices::displayStyleColour (number), DisplayStyle().colours[(size_t) number - 1]) << number;
    EXPECT_EQ (AppServices::audioMediator(), nullptr);
    EXPECT_EQ (AppServices::soundsPlayer(), nullptr);
    EXPECT_EQ (AppServices::displayArea(), nullptr);
    EXPECT_EQ (AppServices::mixTableWindow(), nullptr);
    EXPECT_EQ (AppServices::commandManager(), nullptr);
    // There is no result to compare: the check is that the call returns with no application there.
    AppServices::setMainWindowTitle ("piece.zebxml");

    TestApplication app;
    EXPECT_EQ (AppServices::userSettings(), ScribtoneApp::getAppProperties().getUserSettings());
    EXPECT_EQ (AppServices::audioMediator(), ScribtoneApp::getAudioMediator());
    EXPECT_EQ (AppServices::soundsPlayer(), ScribtoneApp::getSoundsPlayer());
    EXPECT_EQ (AppServices::commandManager(), &ScribtoneApp::getCommandManager());
    AppServices::setMainWindowTitle ("piece.zebxml");   // no main window: nothing to title

    // Changes the application's own style through the reference, so both lookups must now read
    // that style and not the defaults used above.
    ScribtoneApp::getDisplayStyle().colours[2] = juce::Colours::hotpink;
    EXPECT_EQ (AppServices::displayStyleColour (3), juce::Colours::hotpink);
    EXPECT_EQ (AppServices::applicationStyleColour (3), juce::Colours::hotpink);

    struct Case { int stored; CanvasTool tool; };
    // Both directions are checked: the stored number 2 reads as freehand, and freehand maps back
    // to 2.
    for (const auto& c : { Case { 1, CanvasTool::navigate }, Case { 2, CanvasTool::freehand }, Case { 3, CanvasTool::pointByPoint },
                           Case { 0, CanvasTool::select } })
    {
        ScribtoneApp::setCurrentTool (c.stored);
        EXPECT_EQ (AppServices::currentTool(), c.tool) << c.stored;
        EXPECT_EQ (toolNumber (c.tool), c.stored);
    }
}

TEST (ScribtoneApp, ServicesAreReachableThroughTheGetters)
{
    EXPECT_EQ (ScribtoneApp::getApp(), nullptr);
    EXPECT_EQ (ScribtoneApp::getAudioMediator(), nullptr);

    {
        // The inner scope ends the application's life before the last checks, which expect its
        // temporary folder and the pointer to it to be gone.
        TestApplication app;
        EXPECT_EQ (ScribtoneApp::getApp(), &app.get());
        ASSERT_NE (ScribtoneApp::getAudioMediator(), nullptr);
        ASSERT_NE (ScribtoneApp::getSoundsPlayer(), nullptr);
        EXPECT_EQ (ScribtoneApp::getMainWindow(), nullptr);
        EXPECT_EQ (ScribtoneApp::getDisplayArea(), nullptr);
        EXPECT_EQ (ScribtoneApp::getMixTableWindow(), nullptr);
        EXPECT_EQ (ScribtoneApp::getDisplayStyle().pitchStyle, "PitchNames");
        // Compares addresses: the getter must hand out the mediator's own object, not a second
        // one.
        EXPECT_EQ (&ScribtoneApp::getGestureComponents(), &ScribtoneApp::getAudioMediator()->getGestureComponents());

        EXPECT_EQ (ScribtoneApp::getCurrentTool(), 0);
        ScribtoneApp::setCurrentTool (17); // stored as given
        EXPECT_EQ (ScribtoneApp::getCurrentTool(), 17);

        auto& formats = ScribtoneApp::getPluginFormatManager();
        // Stops the test on a wrong count, because the lines below use the formats at index 0 and
        // 1 without a null check.
        ASSERT_EQ (formats.getNumFormats(), 2);
        EXPECT_EQ (formats.getFormat (0)->getName(), "VST3");
        EXPECT_EQ (formats.getFormat (1)->getName(), "Internal");
        EXPECT_EQ (ScribtoneApp::getSoundsPlayer()->getInternalPluginDescriptions().size(),
                   InternalPluginFormat().getAllTypes().size());

        // no sound card here: that is a normal state
        EXPECT_EQ (ScribtoneApp::getSoundsPlayer()->getSampleRate(), 0.0);

        const auto settingsFile = ScribtoneApp::getAppProperties().getUserSettings()->getFile();
        EXPECT_EQ (settingsFile.getFileName(), "Juce Audio Plugin Host.settings");
        EXPECT_EQ (settingsFile.getParentDirectory().getFileName(), "Scribtone3");
        EXPECT_EQ (settingsFile.getParentDirectory().getParentDirectory(),
                   juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

        EXPECT_TRUE (getAppTempFolder().isDirectory());
    }

    EXPECT_FALSE (getAppTempFolder().exists());
    EXPECT_EQ (ScribtoneApp::getApp(), nullptr);
}

TEST (ScribtoneApp, SetLanguageLoadsTranslationFiles)
{
    // Declared before the application, so it is destroyed after it.
    ScopedInstallFolder install;
    writeTextFile (getLanguagesFolder().getChildFile ("fr.txt"),
                   "language: French\ncountries: fr be ch ca\n\n\"File\" = \"Fichier\"\n");

    TestApplication app;
    app.get().setLanguage ("French");
    EXPECT_EQ (juce::translate ("File"), "Fichier");
    EXPECT_EQ (juce::translate ("file"), "Fichier"); // keys match whatever the case

    app.get().setLanguage ("Greek");                  // no file: the French texts stay
    EXPECT_EQ (juce::translate ("File"), "Fichier");
    EXPECT_EQ (app.get().getLanguage(), "Greek");

    app.get().setLanguage ("English");
    // No English file was written: the French texts are dropped and a text is again its own
    // translation.
    EXPECT_EQ (juce::translate ("File"), "File");
}
