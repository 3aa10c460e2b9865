// Looking for plug-ins: each file is scanned in a process of its own, so a plug-in that crashes
// there is recorded and reported while the program carries on; and the "Available Plugins"
// window that scans, lists and keeps them.
#include "plugin_ui/PluginUiTestSupport.h"
#include "app/MainContentComponent.h"
#include "plugin_ui/AvailablePluginListWindow.h"
#include "plugin_ui/PluginScanner.h"

using namespace plugin_ui_testing;

namespace
{
// A VST3 plug-in is a bundle, that is a folder, so its presence is tested with isDirectory; the
// scanner is an ordinary file.
bool scannerBuilt()
{
    return OutOfProcessPluginScanner::getDefaultScannerProgram().existsAsFile() && crashingPluginFile().isDirectory();
}

// This has to be a macro because GTEST_SKIP returns from the function it stands in; inside a
// helper function it would leave only the helper. The closing else takes the caller's semicolon
// and keeps an else written after the macro from attaching to its if.
#define SKIP_WITHOUT_SCANNER() \
    if (! scannerBuilt()) { GTEST_SKIP() << "the scanner program and test plug-ins are not built here"; } else (void) 0

/** A folder that looks like a VST3 plug-in but holds no library. */
juce::File notAPlugin (const juce::File& folder)
{
    // The text file sits where a VST3 bundle keeps its 64-bit Linux library, so the bundle has the
    // right shape and fails only on loading. The bundle is returned, not the library, since
    // bundles are what gets scanned.
    const auto bundle = folder.getChildFile ("NotAPlugin.vst3");
    const auto library = bundle.getChildFile ("Contents/x86_64-linux/NotAPlugin.so");
    library.getParentDirectory().createDirectory();
    library.replaceWithText ("this is no plug-in");
    return bundle;
}

struct Scanning : ::testing::Test
{
    ~Scanning() override { folder.deleteRecursively(); }

    // createTempFile only chooses an unused name and creates nothing, so a test that needs the
    // folder makes it. The destructor may run whether or not the folder exists.
    juce::File folder = juce::File::createTempFile ("scan");
    juce::VST3PluginFormat vst3;
};
} // namespace

TEST_F (Scanning, APlugInThatCrashesIsRecordedAndTheProgramCarriesOn)
{
    SKIP_WITHOUT_SCANNER();
    folder.createDirectory();

    juce::KnownPluginList list;
    OutOfProcessPluginScanner::installOn (list);

    struct Case { juce::File file; bool listed, blacklisted; };
    // The crashing plug-in comes first on purpose: the two files after it can only give their
    // results if the crash stayed in the other process. A file that merely is no plug-in is
    // neither listed nor blacklisted; only the crash leads to the blacklist.
    const Case cases[] = {
        { crashingPluginFile(), false, true },
        { notAPlugin (folder), false, false },
        { paramZooFile(), true, false },
    };

    for (const auto& c : cases)
    {
        // A fresh array for each file keeps the counts apart; a shared one would still hold the
        // finds of earlier files.
        juce::OwnedArray<juce::PluginDescription> found;
        list.scanAndAddFile (c.file.getFullPathName(), true, found, vst3);
        EXPECT_EQ (found.size(), c.listed ? 1 : 0) << c.file.getFileName();
        EXPECT_EQ (list.getBlacklistedFiles().contains (c.file.getFullPathName()), c.blacklisted) << c.file.getFileName();
    }

    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "ParamZoo");

    // The record of failed files travels with the saved list.
    EXPECT_TRUE (list.createXml()->toString().contains ("CrashingPlugin.vst3"));
}

TEST_F (Scanning, TheFactoryAndBuiltInPlugInsAreScannedHere)
{
    // The program named here does not exist, which forces the scan into this process. The second
    // argument is the folder whose plug-ins are scanned here even when the program is available,
    // as the later part of the test does with the test plug-ins.
    OutOfProcessPluginScanner scanner (folder.getChildFile ("no-such-scanner"), folder);
    juce::OwnedArray<juce::PluginDescription> found;

    // Without the scanner program, files are looked at in this process.
    EXPECT_TRUE (scanner.findPluginTypesFor (vst3, found, notAPlugin (folder).getFullPathName()));
    // The scan succeeded and found nothing. The two must stay distinct, because a false result
    // makes JUCE's list blacklist the file.
    EXPECT_TRUE (found.isEmpty());

    // The part above needs no built plug-in, so it has already run in full; only the rest is left
    // out here.
    if (! paramZooFile().isDirectory())
        return;

    OutOfProcessPluginScanner trusting (OutOfProcessPluginScanner::getDefaultScannerProgram(), testPluginsFolder());
    EXPECT_TRUE (trusting.findPluginTypesFor (vst3, found, paramZooFile().getFullPathName()));
    EXPECT_EQ (found.size(), 1);
}

TEST (ScannerProgram, WritesWhatItFoundAndNothingForAnUnknownFormat)
{
    juce::TemporaryFile result;
    // The exit codes tell the failures apart: 3 for a format the program does not know, 2 for
    // missing arguments. A file without plug-ins is no failure: it gives 0 and a result with the
    // root tag and no children, so an empty answer differs from none at all.
    EXPECT_EQ (runPluginScannerProcess ({ "AU", "/nowhere", result.getFile().getFullPathName() }), 3);
    EXPECT_EQ (runPluginScannerProcess ({ "VST3" }), 2);

    EXPECT_EQ (runPluginScannerProcess ({ "VST3", "/nowhere/Nothing.vst3", result.getFile().getFullPathName() }), 0);
    const auto answer = juce::parseXML (result.getFile());
    ASSERT_NE (answer, nullptr);
    EXPECT_TRUE (answer->hasTagName (OutOfProcessPluginScanner::resultTag));
    EXPECT_EQ (answer->getNumChildElements(), 0);
}

//==============================================================================
namespace
{
/** The whole main window, whose main content owns the available-plug-ins window. */
struct MainWindowFixture : GestureDocument
{
    // Without a display the window stays null, and content() dereferences it. Each test therefore
    // has to begin with SKIP_WITHOUT_DISPLAY, before it calls any helper.
    MainWindowFixture()
    {
        if (isDisplayAvailable())
            window = std::make_unique<ScribtoneApp::MainWindow> ("Scribtone3", app.get().getDeviceManager(), hub);
    }

    // Open alerts are dismissed while the main window still exists, and the window goes before the
    // base fixture, whose device manager and hub it was given.
    ~MainWindowFixture() override
    {
        dismissAlerts();
        window.reset();
    }

    MainContentComponent& content() { return *window->getMainContent(); }

    void showPluginList()
    {
        // The command is performed directly on the main content, so the test depends on no menu or
        // key mapping.
        content().perform (juce::ApplicationCommandTarget::InvocationInfo (MainContentComponent::showPluginList));
    }

    std::unique_ptr<ScribtoneApp::MainWindow> window;
};
} // namespace

TEST_F (MainWindowFixture, TheAvailablePlugInsWindowIsOneAndRemembersItsPlace)
{
    SKIP_WITHOUT_DISPLAY();
    showPluginList();
    auto* list = content().getPluginListWindow();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getName(), "Available Plugins");

    showPluginList();
    EXPECT_EQ (content().getPluginListWindow(), list) << "one window, brought forward";

    // The position and size differ from what a default would plausibly give, so finding them again
    // after reopening means they were remembered across the window's destruction.
    list->setBounds (70, 80, 500, 700);
    list->closeButtonPressed();
    EXPECT_EQ (content().getPluginListWindow(), nullptr);

    // Where it was, as tall as it was, and never narrower than its columns (the screen has room).
    showPluginList();
    ASSERT_NE (content().getPluginListWindow(), nullptr);
    const auto reopened = content().getPluginListWindow()->getBounds();
    // The width is replaced by 500 before comparing because the window may reopen wider to fit its
    // columns. Position and height must match exactly, and the width has its own lower bound on
    // the next line.
    EXPECT_EQ (reopened.withWidth (500), juce::Rectangle<int> (70, 80, 500, 700));
    EXPECT_GE (reopened.getWidth(), content().getPluginListWindow()->getListWidthForColumns());

    // A first scan looks in the factory folder too.
    const auto path = juce::PluginListComponent::getLastSearchPath (*ScribtoneApp::getAppProperties().getUserSettings(), *ScribtoneApp::getPluginFormatManager().getFormat (0));
    EXPECT_TRUE (path.toString().contains (FilterGraphFormat::getPlatformPluginsFolder().getFullPathName())) << path.toString();
}

TEST_F (MainWindowFixture, AScanListsThePlugInsReportsTheBadOnesAndSavesTheList)
{
    SKIP_WITHOUT_DISPLAY();
    SKIP_WITHOUT_SCANNER();
    tempFolder.createDirectory();
    showPluginList();
    auto& component = content().getPluginListWindow()->getListComponent();
    auto& vst3 = *ScribtoneApp::getPluginFormatManager().getFormat (0);

    // The two bad files come before the good one, so "ParamZoo" is listed only if the scan goes on
    // after a crash and after a failed load.
    component.scanFor (vst3, { crashingPluginFile().getFullPathName(), notAPlugin (tempFolder).getFullPathName(),
                               paramZooFile().getFullPathName() });
    // The scan advances while messages are handled, so the test pumps them until it ends, for at
    // most 30 seconds. The short pause afterwards leaves time for the report to open.
    ASSERT_TRUE (graph_testing::pumpUntil ([&] { return ! component.isScanning(); }, 30000));
    pumpMessages (200);

    auto& known = ScribtoneApp::getSoundsPlayer()->getKnownPluginList();
    juce::StringArray names;
    for (const auto& type : known.getTypes())
        names.add (type.name);
    EXPECT_TRUE (names.contains ("ParamZoo"));
    EXPECT_TRUE (known.getBlacklistedFiles().contains (crashingPluginFile().getFullPathName()));
    EXPECT_NE (findAlert ("Scan complete"), nullptr) << "the files that failed are reported";

    // The settings are read back from the file on disk, not from memory, so an update that was
    // never written would fail here.
    const auto settings = ScribtoneApp::getAppProperties().getUserSettings()->getFile().loadFileAsString();
    EXPECT_TRUE (settings.contains ("ParamZoo")) << "the list is saved at once";
    // A plug-in that was scanned without trouble must not remain in the crash record, or it would
    // be taken for one that crashed.
    EXPECT_FALSE (AvailablePluginListWindow::getCrashRecordFile().loadFileAsString().contains ("ParamZoo"));
}
