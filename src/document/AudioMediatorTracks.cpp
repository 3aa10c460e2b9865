// The hub's side of the parameter curves that the views follow: curves handed to the views that
// show them, and the curve flags of a parameter announced when they change.
#include "document/AudioMediator.h"

#include "document/DocumentNames.h"

template <typename Call>
void AudioMediator::callParameterCurveListeners (Call&& call)
{
    // A listener may leave while another is told (a view closing): each is asked if still there.
    const auto listeners = parameterCurveListeners;
    for (auto* listener : listeners)
        if (parameterCurveListeners.contains (listener))
            call (*listener);
}

void AudioMediator::paramEditorAdded (ParamEnvelopeEditor& editor)
{
    editor.setDocument (this);
    callParameterCurveListeners ([&editor] (ParameterCurveListener& l) { l.parameterCurveAdded (editor); });
}

void AudioMediator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != IDs::PluginParamIsEditableByCurve && property != IDs::PluginParamCurveIsVisible)
        return;

    const auto node = tree.getParent();
    const auto nodeId = (int) node.getProperty (IDs::NodeUniqueID, -1);
    const auto trackNumber = (int) node.getParent().getProperty (IDs::TrackNumber, -1);

    callParameterCurveListeners ([&] (ParameterCurveListener& l) { l.parameterCurveFlagsChanged (tree, trackNumber, nodeId); });
}
