#include "canvas/ParamEnvelopeEditor.h"

ParamEnvelopeEditor::ParamEnvelopeEditor (const PluginParamAddress& addressToUse, float initialValue, int interpolationMode)
    : address (addressToUse), envelope (interpolationMode)
{
    envelope.addPoint ((double) startTime, (double) initialValue);
    envelope.addPoint ((double) (startTime + length), (double) initialValue);
}

double ParamEnvelopeEditor::getValueAt (double seconds) const
{
    const double minimum = valueMinimum.load(), maximum = valueMaximum.load();
    return minimum + (maximum - minimum) * envelope.getValueAt (seconds - (double) startTime);
}
