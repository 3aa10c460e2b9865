/*
 * Builds a window whose rows pair a strip with a graph that the engine owns. addTrack() and
 * removeTrack() keep the strips, their layout items and the listener registrations in step, and
 * the selected index decides which strip the title and dropped files refer to. Change messages
 * come back through changeListenerCallback(), which stores the plug-in list or refreshes the
 * title, depending on the sender. Menu ids of known plug-ins have a meaning only together with the
 * descriptions that the last fillPluginMenu() kept.
 */
#include "plugin_ui/MixTableWindow.h"

#include "app/AppServices.h"
#include "app/Translations.h"
#include "app/WindowPlace.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"
#include "engine/SoundsPlayer.h"
#include "plugin_ui/PluginScanner.h"
#include "plugin_ui/WarningBox.h"
#include "tracks/AudioTrackGraph.h"
#include "tracks/InternalPluginFormat.h"
#include "tracks/MessageThreadCheck.h"

namespace
{
    // Stored untranslated and passed through TRANS at each use, so the title can follow a change
    // of language.
    const char* const windowTitle = NEEDS_TRANS ("Plugin Tracks");

    // Lets the constructor bind its reference member in the initialiser list. The player must stay
    // declared before knownPlugins, which is taken from it.
    SoundsPlayer& mixerPlayer()
    {
        auto* player = AppServices::soundsPlayer();
        jassert (player != nullptr);   // the mixer is built after the engine
        return *player;
    }

    // With a basis of 0 and equal growth the strips share the height whatever their own size: two
    // strips in a container 600 high get 300 each.
    juce::FlexItem stripItem (juce::Component& strip)
    {
        return juce::FlexItem (strip).withFlex (0.5f, 1.0f, 0.0f);
    }
}

MixTableWindow::MixTableWindow (juce::AudioPluginFormatManager& formats, juce::AudioDeviceManager& devices)
    : DocumentWindow (TRANS (windowTitle), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons, false),
      player (mixerPlayer()),
      knownPlugins (player.getKnownPluginList()),
      deviceManager (devices),
      formatManager (formats)
{
    const auto onScreen = isDisplayAvailable();
    if (onScreen)
        addToDesktop();

    // The answer may arrive after the window is gone, hence the safe pointer in the callback.
    juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio,
                                       [safe = juce::Component::SafePointer<MixTableWindow> (this)] (bool granted)
                                       {
                                           if (safe != nullptr)
                                               safe->restoreAudioDeviceState (granted);
                                       });

    setResizable (true, false);
    setSize (1200, 400);
    setResizeLimits (400, 200, 1400, 700);
    // Without a screen there is nothing to centre on (the tests' and fuzzers' headless runs).
    if (onScreen)
        centreWithSize (1200, 700);
    else
        setSize (1200, 700);
    // The container is a member, so the window must not delete it as its content.
    setContentNonOwned (&stripContainer, false);

    addTrack (0);
    addTrack (1);

    // The kept place replaces the centred one set above, so this has to come after it. Without a
    // screen the kept place is ignored.
    if (auto* settings = AppServices::userSettings())
        if (const auto state = settings->getValue ("mainWindowPos"); onScreen && state.isNotEmpty())
            restoreWindowPlace (*this, state);

    if (onScreen)
        setVisible (true);

    // The order of this list matters: getPluginForMenuId() turns menu ids into positions in it.
    InternalPluginFormat internalFormat;
    for (const auto& type : internalFormat.getAllTypes())
        internalTypes.push_back (type);

    player.loadKnownPluginList();

    // Without settings the order stays by manufacturer, the member's initial value.
    if (auto* settings = AppServices::userSettings())
        sortMethod = readSortMethod (*settings);

    // A plug-in that crashes while it is scanned takes down only the scanning process.
    OutOfProcessPluginScanner::installOn (knownPlugins);

    knownPlugins.addChangeListener (this);
    for (auto* strip : strips)
        strip->getGraph().addChangeListener (this);

    // What the first tracks found (the factory plug-ins) was added while nobody listened.
    changeListenerCallback (&knownPlugins);

    // The application's keys work here too; the window's own commands are asked first.
    if (auto* appCommands = AppServices::commandManager())
        addKeyListener (appCommands->getKeyMappings());

    commands.registerAllCommandsForTarget (this);
    // With a fixed first target, the manager starts at this window instead of searching from the
    // component that has the focus.
    commands.setFirstCommandTarget (this);
    // Key listeners are asked from the last added to the first, so adding this one after the
    // application's puts the window's own keys ahead.
    addKeyListener (commands.getKeyMappings());

    juce::Process::setPriority (juce::Process::HighPriority);
}

MixTableWindow::~MixTableWindow()
{
    // The broadcasters belong to the engine and can outlive the window, so they must forget it
    // before it goes. The engine's graphs themselves are left in place here, unlike in
    // removeTrack().
    knownPlugins.removeChangeListener (this);
    for (auto* strip : strips)
    {
        strip->getGraph().removeChangeListener (this);
        removeMouseListener (strip);
    }

    // The mappings belong to the command manager, a member that is destroyed before the base class
    // holding the list of key listeners.
    removeKeyListener (commands.getKeyMappings());
    if (auto* appCommands = AppServices::commandManager())
        removeKeyListener (appCommands->getKeyMappings());

    if (auto* settings = AppServices::userSettings())
        settings->setValue ("mainWindowPos", getWindowStateAsString());

    clearContentComponent();
    // The layout items refer to the strips, so they go before the strips are deleted.
    stripContainer.flexBox.items.clear();
    strips.clear();
}

juce::KnownPluginList::SortMethod MixTableWindow::readSortMethod (const SettingsFile& settings)
{
    using List = juce::KnownPluginList;
    // The two bounds are the first and last orders of the framework's enum, so a number within
    // them can be cast; an order added after the last would need the upper bound moved.
    return (List::SortMethod) settings.getIntValueWithin ("pluginSortMethod", List::defaultOrder, List::sortByInfoUpdateTime,
                                                          List::sortByManufacturer);
}

void MixTableWindow::restoreAudioDeviceState (bool inputsGranted)
{
    std::unique_ptr<juce::XmlElement> saved;
    if (auto* settings = AppServices::userSettings())
        saved = settings->getXmlValue ("audioDeviceState");

    // A state of another kind, or one whose device fails to open, gives the default device.
    if (saved != nullptr && ! saved->getTagName().equalsIgnoreCase ("DEVICESETUP"))
        saved.reset();

    // Refused recording asks for no inputs but still opens the outputs. The 256 is an upper limit
    // on the channels wanted; a device with fewer opens with what it has.
    deviceManager.initialise (inputsGranted ? 256 : 0, 256, saved.get(), true);
}

//==============================================================================
void MixTableWindow::addTrack (int trackNumber)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto* graph = player.addTrack (trackNumber);
    graph->setTrackNumber (trackNumber);

    auto* strip = strips.add (new TrackEditor (deviceManager, knownPlugins, *graph, trackNumber));
    // The new strip's index is size - 1: with selectedTrack at 0, the first strip added is marked
    // and the second is not.
    strip->setSelected (strips.size() - 1 == selectedTrack);

    // The strip hears every press in the window, to know when one selects it.
    addMouseListener (strip, true);
    graph->addChangeListener (this);

    // Items and strips are appended together, so item i lays out strip i; removeTrack() relies on
    // this when it removes both by one index.
    stripContainer.flexBox.items.add (stripItem (*strip));
    stripContainer.flexBox.flexDirection = juce::FlexBox::Direction::column;
    stripContainer.addAndMakeVisible (strip);

    // Every strip's height depends on how many there are: laid out once for tracks added one
    // after another, rather than all of them again for each (every move of a component shown
    // on screen asks the display server whether the window is minimised).
    stripContainer.layOutSoon();
}

void MixTableWindow::removeTrack (int index)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    // The array gives null for a negative index or one past the end.
    auto* strip = strips[index];
    if (strip == nullptr)
        return;

    stripContainer.flexBox.items.remove (index);
    // The graph is fetched while the strip still exists, because it is needed after the strip has
    // been deleted. The strip goes first, as it works on the graph, and the engine lets go of the
    // graph last.
    auto& graph = strip->getGraph();
    graph.removeChangeListener (this);
    removeMouseListener (strip);
    strips.removeObject (strip);

    // The engine's track list would otherwise keep every graph a rebuild of the tracks replaced,
    // and gestures would find the old ones by number.
    player.removeTrack (&graph);
}

juce::XmlElement MixTableWindow::getTrackGraphXml (int index) const
{
    if (auto* strip = strips[index])
        return *strip->getGraph().createXml (index);

    return juce::XmlElement ("MixerSettingsForTrack");
}

void MixTableWindow::storeParameterValues (AudioMediator& hub) const
{
    // The address carries no parameter name; the track, node and parameter numbers find the tree.
    // Parameters without a tree, or whose tree has no value yet, are skipped, so no property is
    // added. The null undo manager keeps these writes out of the undo history.
    for (auto* strip : strips)
        for (auto* node : strip->getGraph().getAudioTrack().getNodes())
            if (auto* processor = node->getProcessor())
                for (auto* parameter : processor->getParameters())
                    if (auto tree = hub.getParameterTree ({ {}, strip->getTrackNumber(), (int) node->nodeID.uid, parameter->getParameterIndex() });
                        tree.isValid() && tree.hasProperty (IDs::PluginParamValue))
                        tree.setProperty (IDs::PluginParamValue, parameter->getValue(), nullptr);
}

bool MixTableWindow::areChainsListed() const
{
    for (auto* strip : strips)
    {
        // Three counts must agree: a chain of 4 with 4 nodes in the graph but 3 blocks in the
        // editor is not listed yet. A chain of fewer than two nodes counts as not made. With no
        // strips at all the answer is true.
        auto& graph = strip->getGraph();
        const auto& chain = graph.getChainOrder();
        if (chain.size() < 2 || graph.getAudioTrack().getNumNodes() != chain.size()
            || strip->getChainEditor().getNumBlocks() != chain.size())
            return false;
    }
    return true;
}

void MixTableWindow::selectTrack (int index)
{
    // The index is not checked: one that names no strip leaves every strip unmarked, and
    // getSelectedStrip() then gives null, which its callers test for.
    selectedTrack = index;

    for (int i = 0; i < strips.size(); ++i)
        strips.getUnchecked (i)->setSelected (i == index);
}

//==============================================================================
void MixTableWindow::fillPluginMenu (juce::PopupMenu& menu)
{
    if (getSelectedStrip() != nullptr)
    {
        // The id rises only for types that are shown, so skipped types leave no gap and the first
        // item has id 1.
        int id = 0;
        for (const auto& type : internalTypes)
            if (type.name != "Audio Input" && type.name != "Audio Output" && type.name != "Gain PlugIn")
                menu.addItem (++id, type.name + " (" + Translations::pluginFormat (type.pluginFormatName) + ")");
    }

    menu.addSeparator();

    // A copy, kept as a member, because the framework's menu ids are positions in exactly this
    // array: they still resolve if the known list changes while the menu is open. The loop runs
    // backwards so that a removal does not shift entries yet to be looked at.
    menuDescriptions = knownPlugins.getTypes();
    for (int i = menuDescriptions.size(); --i >= 0;)
        if (menuDescriptions.getReference (i).pluginFormatName == "Internal" || menuDescriptions.getReference (i).isInstrument)
            menuDescriptions.remove (i);

    juce::KnownPluginList::addToMenu (menu, menuDescriptions, sortMethod);

    // The framework names the submenus by the plug-ins' categories or formats as they are.
    if (sortMethod == juce::KnownPluginList::sortByCategory || sortMethod == juce::KnownPluginList::sortByFormat)
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& item = it.getItem(); item.subMenu != nullptr)
                item.text = sortMethod == juce::KnownPluginList::sortByCategory ? Translations::pluginCategory (item.text)
                                                                                : Translations::pluginFormat (item.text);
}

juce::PluginDescription MixTableWindow::getPluginForMenuId (int menuId) const
{
    // The built-in items skip the first three types: the audio input, the gain and the output.
    if (menuId >= 1 && menuId < 1 + (int) internalTypes.size())
        return menuId + 2 < (int) internalTypes.size() ? internalTypes[(size_t) menuId + 2] : juce::PluginDescription();

    // A menu closed without a choice gives 0, which the framework's lookup answers with -1, and so
    // an empty description.
    const auto index = juce::KnownPluginList::getIndexChosenByMenu (menuDescriptions, menuId);
    return juce::isPositiveAndBelow (index, menuDescriptions.size()) ? menuDescriptions.getReference (index) : juce::PluginDescription();
}

//==============================================================================
void MixTableWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &knownPlugins)
    {
        // Saved at once rather than at exit, so that the results of a scan are not lost if the
        // program ends abruptly.
        if (auto* settings = AppServices::userSettings())
        {
            if (auto xml = knownPlugins.createXml())
            {
                settings->setValue ("pluginList", xml.get());
                settings->saveIfNeeded();
            }
        }
        return;
    }

    // The other senders are the tracks' graphs. Which one changed is not looked at: a change in an
    // unselected track just sets the same title again.
    if (source != nullptr)
        showTitle();
}

void MixTableWindow::showTitle()
{
    auto* strip = getSelectedStrip();
    if (strip == nullptr)
        return;

    const auto file = strip->getGraph().getFile();
    // A graph whose file has since been deleted or moved gets the plain title, like one never
    // saved. Otherwise the title reads, for example, "lead.filtergraph - Plugin Tracks".
    const auto hasFile = file != juce::File() && file.existsAsFile();
    setName (hasFile ? file.getFileName() + " - " + TRANS (windowTitle) : TRANS (windowTitle));
}

void MixTableWindow::updateTexts()
{
    // showTitle() returns without touching the name when no strip is selected, so that case is
    // translated here.
    if (getSelectedStrip() != nullptr)
        showTitle();
    else
        setName (TRANS (windowTitle));
}

void MixTableWindow::filesDropped (const juce::StringArray& files, int x, int y)
{
    auto* strip = getSelectedStrip();
    if (strip == nullptr)
        return;

    // A single graph file replaces the track's graph; several files dropped together, graph files
    // among them, are handled as plug-in files below.
    if (files.size() == 1 && juce::File (files[0]).hasFileExtension (".filtergraph"))
    {
        // The graph is replaced only once the user has answered about its unsaved changes.
        juce::WeakReference<AudioTrackGraph> graph (&strip->getGraph());
        strip->getGraph().saveIfNeededAndUserAgreesAsync ([graph, file = juce::File (files[0])] (juce::FileBasedDocument::SaveResult result)
        {
            // The question is answered later, when the track may already have been removed; the
            // weak reference is then null and nothing is loaded.
            if (graph != nullptr && result != juce::FileBasedDocument::userCancelledSave)
                graph->loadFrom (file, true);
        });
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    // Plug-ins found here also join the known list, whose change message then has
    // changeListenerCallback() store it.
    knownPlugins.scanAndAddDragAndDroppedFiles (formatManager, files, found);

    if (found.isEmpty())
    {
        showWarningBox (TRANS ("Couldn't create plugin"),
                        TRANS ("No plug-in this program can load was found in:") + "\n" + files.joinIntoString ("\n"));
        return;
    }

    auto& chain = strip->getChainEditor();
    // The drop position is relative to the window and must be converted to the chain editor's
    // coordinates.
    const auto point = chain.getLocalPoint (this, juce::Point<int> (x, y));

    // At most five blocks are made per drop, all at the same point: of seven plug-ins found, the
    // first five are tried, though all seven are known from then on.
    for (int i = 0; i < juce::jmin (5, found.size()); ++i)
        if (auto* type = found[i]; type != nullptr && type->name.isNotEmpty())
            chain.createPlugin (*type, point);
}

//==============================================================================
void MixTableWindow::FlexBoxContainer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffe0ffff));
}

void MixTableWindow::FlexBoxContainer::resized()
{
    // This layout covers whatever layOutSoon() asked for, so a request still waiting is dropped:
    // two tracks added and then a resize cost one layout. handleAsyncUpdate() comes through here
    // too.
    cancelPendingUpdate();
    flexBox.performLayout (juce::Rectangle<int> (0, 0, getWidth(), getHeight()));
}
