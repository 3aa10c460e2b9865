// The hub's tracks and parameter curves: their settings in the tree, and the curves the canvas shows.
#include "document/AudioMediator.h"

#include "document/DocumentNames.h"
#include "document/FileNumbers.h"
#include "tracks/MessageThreadCheck.h"
#include "tracks/RenderLock.h"

void AudioMediator::paramEditorAdded (ParamEnvelopeEditor& editor)
{
    // The curve records its edits in this document, and the canvas, when there is one, shows it.
    editor.setDocument (this);

    if (parameterCurveHost != nullptr)
        parameterCurveHost->showParameterCurve (editor);
}

juce::ValueTree AudioMediator::getTracksTree()
{
    return getOrCreateChild (getProjectSettingsTree(), IDs::Tracks, nullptr);
}

namespace
{
/** The first child of `parent` whose `property` is present and equals `number`. */
juce::ValueTree childWithNumber (const juce::ValueTree& parent, const juce::Identifier& property, int number,
                                 const juce::Identifier& type = {})
{
    for (const auto& child : parent)
        if ((type.isNull() || child.hasType (type)) && child.hasProperty (property)
            && FileNumbers::readInteger (child.getProperty (property), (juce::int64) number + 1) == number)
            return child;

    return {};
}
} // namespace

juce::ValueTree AudioMediator::getTrackTree (int trackNumber)
{
    // A look-up adds nothing: an empty "Tracks" made here would make a project saved, opened
    // and saved again differ.
    return childWithNumber (getProjectSettingsTree().getChildWithName (IDs::Tracks), IDs::TrackNumber, trackNumber, IDs::Track);
}

void AudioMediator::setTrackNumber (int trackNumber)
{
    if (getTrackTree (trackNumber).isValid())
        return;

    juce::ValueTree track (IDs::Track);
    track.setProperty (IDs::TrackNumber, trackNumber, nullptr);
    getTracksTree().appendChild (track, nullptr);
}

void AudioMediator::setTrackSetting (const juce::String& settingName, const juce::var& value)
{
    if (settingName == IDs::TrackOnOff.toString())
    {
        const auto tracks = getTracksTree();
        if (tracks.hasProperty (IDs::SelectedTrack))
            setTrackSetting (settingName, value, FileNumbers::readInt (tracks.getProperty (IDs::SelectedTrack), 0));
    }
    else if (settingName == IDs::TrackNumber.toString())
    {
        getTracksTree().setProperty (IDs::SelectedTrack, value, nullptr);
    }
}

void AudioMediator::setTrackSetting (const juce::String& settingName, const juce::var& value, int trackNumber)
{
    if (settingName == IDs::TrackOnOff.toString())
    {
        // A number that names no track changes nothing.
        if (auto track = getTrackTree (trackNumber); track.isValid())
            track.setProperty (IDs::TrackOnOff, value, nullptr);
    }
    else
        setTrackSetting (settingName, value);
}

juce::ValueTree AudioMediator::getParameterTree (const PluginParamAddress& address)
{
    if (address.trackNumber == -1)
        return {};

    const auto track = getTrackTree (address.trackNumber);
    if (address.nodeId == -1)
        return track;

    const auto node = childWithNumber (track, IDs::NodeUniqueID, address.nodeId);
    if (address.parameterIndex == -1)
        return node;

    return childWithNumber (node, IDs::parameterID, address.parameterIndex);
}

void AudioMediator::storeParameterCurve (const juce::String& kindName, juce::ValueTree curveTree, const PluginParamAddress& address)
{
    if (kindName != IDs::PluginParamCurvePoints.toString() || ! curveTree.isValid())
        return;

    auto parameter = getParameterTree (address);
    if (! parameter.hasType (IDs::PluginParameter) || curveTree.getParent() == parameter)
        return;

    // A parameter follows one curve: a curve left from an earlier binding would otherwise be
    // saved beside the new one.
    for (int i = parameter.getNumChildren(); --i >= 0;)
        if (parameter.getChild (i).hasType (IDs::PluginParamCurvePoints))
            parameter.removeChild (i, nullptr);

    if (auto oldParent = curveTree.getParent(); oldParent.isValid())
        oldParent.removeChild (curveTree, nullptr);

    parameter.addChild (curveTree, 0, nullptr);
}

void AudioMediator::setParameterCurveState (PluginParamAddress address, float value, bool editable, bool visible, int interpolationMode)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    auto parameter = getParameterTree (address);
    auto setFlag = [&parameter] (const juce::Identifier& flag, bool yes)
    {
        if (parameter.isValid())
            parameter.setProperty (flag, yes ? 2 : 1, nullptr);
    };

    const int index = indexOfParamEditor (address);
    auto* editor = paramEditors[index];

    if (editable && editor != nullptr)
    {
        if (editor->isVisible() != visible)
        {
            editor->setVisible (visible);
            setFlag (IDs::PluginParamCurveIsVisible, visible);
            sendChangeMessage();
        }
    }
    else if (editable)
    {
        addParamEditor (address, value, interpolationMode);
        setFlag (IDs::PluginParamIsEditableByCurve, true);
        setFlag (IDs::PluginParamCurveIsVisible, true);
        sendChangeMessage();
    }
    else if (editor != nullptr)
    {
        removeParamEditor (address);
        setFlag (IDs::PluginParamIsEditableByCurve, false);
        setFlag (IDs::PluginParamCurveIsVisible, false);
        sendChangeMessage();
    }
    else
    {
        setFlag (IDs::PluginParamCurveIsVisible, visible);
    }
}

ParamEnvelopeEditor* AudioMediator::addParamEditor (const PluginParamAddress& address, const juce::ValueTree& storedCurve)
{
    auto* editor = new ParamEnvelopeEditor (address, storedCurve);
    editor->setVisible (true);
    changeParamEditors (editor, nullptr);
    paramEditorAdded (*editor);
    return editor;
}

ParamEnvelopeEditor* AudioMediator::addParamEditor (const PluginParamAddress& address, float value, int interpolationMode)
{
    auto* editor = new ParamEnvelopeEditor (address, value, interpolationMode);
    editor->setVisible (true);
    changeParamEditors (editor, nullptr);
    paramEditorAdded (*editor);

    // Stored at once: a curve the user never edits must still be saved with its parameter.
    storeParameterCurve (IDs::PluginParamCurvePoints.toString(), editor->getCurveTree(), address);
    return editor;
}

int AudioMediator::indexOfParamEditor (const PluginParamAddress& address) const
{
    for (int i = 0; i < paramEditors.size(); ++i)
        if (paramEditors.getUnchecked (i)->getAddress() == address)
            return i;

    return -1;
}

void AudioMediator::removeParamEditor (const PluginParamAddress& address)
{
    if (auto* editor = paramEditors[indexOfParamEditor (address)])
        changeParamEditors (nullptr, editor);
}

void AudioMediator::removeAllParamEditors()
{
    juce::OwnedArray<ParamEnvelopeEditor> removed;
    {
        const render_lock::ScopedEditLock sl (paramEditorsLock);
        paramEditors.swapWith (removed);
    }
    // `removed` deletes the curves here, after the audio thread has let go of them.
}

void AudioMediator::changeParamEditors (ParamEnvelopeEditor* toAdd, ParamEnvelopeEditor* toRemove)
{
    SCRIBTONE_ASSERT_MESSAGE_THREAD;
    // The new list is allocated before the lock and the old storage freed after it, so the audio
    // thread never waits on an allocation or a deletion.
    juce::OwnedArray<ParamEnvelopeEditor> replacement;
    replacement.ensureStorageAllocated (paramEditors.size() + 1);
    {
        const render_lock::ScopedEditLock sl (paramEditorsLock);
        for (auto* editor : paramEditors)
            if (editor != toRemove)
                replacement.add (editor);
        if (toAdd != nullptr)
            replacement.add (toAdd);

        paramEditors.clearQuick (false);
        paramEditors.swapWith (replacement);
    }

    delete toRemove;
}
