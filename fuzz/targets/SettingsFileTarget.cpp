#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

#include "app/ScribtoneApp.h"
#include "app/SettingsFile.h"
#include "app/WindowPlace.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/MixTableWindow.h"

namespace
{
/** Every value, each as a settings file can hold it. */
juce::StringPairArray storable (const juce::StringPairArray& values)
{
    juce::StringPairArray result (false);
    for (int i = 0; i < values.size(); ++i)
        result.set (SettingsFile::storableText (values.getAllKeys()[i]), SettingsFile::storableText (values.getAllValues()[i]));
    return result;
}

void checkSame (const juce::StringPairArray& expected, const juce::StringPairArray& actual, const char* what)
{
    if (expected.size() != actual.size())
        fuzzing::fail (juce::String (what) + ": " + juce::String (expected.size()) + " values, then " + juce::String (actual.size()));

    for (int i = 0; i < expected.size(); ++i)
        if (expected.getAllKeys()[i] != actual.getAllKeys()[i] || expected.getAllValues()[i] != actual.getAllValues()[i])
            fuzzing::fail (juce::String (what) + ": the value of \"" + expected.getAllKeys()[i] + "\" differs at "
                           + fuzzing::describeDifference (expected.getAllValues()[i], actual.getAllValues()[i]));
}

/** The program's readings of the application settings' keys, run on the values read. */
void readAsTheProgramDoes (SettingsFile& read)
{
    auto& settings = *ScribtoneApp::getAppProperties().getUserSettings();
    {
        const juce::ScopedLock sl (settings.getLock());
        settings.getAllProperties() = read.getAllProperties();
    }

    // The plug-in list as the engine loads it; the mixer, listening, stores it again.
    ScribtoneApp::getSoundsPlayer()->loadKnownPluginList();
    fuzzing::pumpMessages();

    const auto sortMethod = MixTableWindow::readSortMethod (settings);
    fuzzing::check (sortMethod >= juce::KnownPluginList::defaultOrder && sortMethod <= juce::KnownPluginList::sortByInfoUpdateTime,
                    "the plug-in sort method read is none of the framework's");

    MixTableWindow::usesDoublePrecision();

    // The filter graphs' list of recent files, as the track graphs read it.
    juce::RecentlyOpenedFilesList recentGraphs;
    recentGraphs.restoreFromString (settings.getValue ("recentFilterGraphFiles"));
    recentGraphs.getFile (0);

    if (auto state = settings.getXmlValue ("audioDeviceState"))
        state->isEquivalentTo (state.get(), false);

    // The windows' places: without a display nothing is placed, but the text is still checked.
    static juce::DocumentWindow window ("place", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    for (const auto* key : { "mainWindowPos", "listWindowPos" })
    {
        const auto place = settings.getValue (key);
        restoreWindowPlace (window, place);

        if (isUsableWindowPlace (place))
        {
            juce::StringArray tokens;
            tokens.addTokens (place, false);
            tokens.removeEmptyStrings();
            for (const auto& token : tokens)
                fuzzing::check (token == "fs" || token == "frame" || std::abs (token.getLargeIntValue()) <= 1000000,
                                "a window place far off every screen is taken as usable");
        }
    }
}
} // namespace

int fuzzing::fuzzSettingsFile (const uint8_t* data, size_t size)
{
    // The format alone: what is read is written and read back the same.
    juce::StringPairArray values;
    const auto parsed = SettingsFile::parse (data, size, values);

    if (parsed.failed())
    {
        check (parsed.getErrorMessage().isNotEmpty(), "a refused settings file gives no message");
        check (values.size() == 0, "a refused settings file gives values");
    }
    else
    {
        juce::StringPairArray again;
        const auto text = SettingsFile::format (values);
        if (const auto reread = SettingsFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), again); reread.failed())
            fail ("written settings do not read again: " + reread.getErrorMessage());

        checkSame (storable (values), again, "settings written and read again");
    }

    // The file as the program opens it at start: damaged, it is kept aside and the defaults hold.
    const auto file = writeInput (data, size, "input.settings");
    const auto aside = file.getSiblingFile ("input.settings.bad");
    aside.deleteFile();

    {
        SettingsFile settings (file, -1);

        if (parsed.failed())
        {
            check (settings.getProblem().isNotEmpty(), "a damaged settings file is not reported");
            check (settings.getAllProperties().size() == 0, "a damaged settings file gives values");
            check (! file.exists() && aside.getSize() == (juce::int64) size, "a damaged settings file is not kept aside whole");
        }
        else
        {
            check (settings.getProblem().isEmpty(), "a readable settings file is reported as damaged");
            checkSame (values, settings.getAllProperties(), "settings read from the file");
        }

        readAsTheProgramDoes (settings);
    }

    // Saved by the program, the file reads back the same.
    {
        SettingsFile settings (file, -1);
        settings.setNeedsToBeSaved (true);
        check (settings.save(), "settings read cannot be saved");

        SettingsFile saved (file, -1);
        check (saved.getProblem().isEmpty(), "saved settings do not read again");
        checkSame (storable (settings.getAllProperties()), saved.getAllProperties(), "settings saved and read again");
    }

    pumpMessages();
    return 0;
}
