// The hub's side of the parameter curves that the canvas shows.
#include "document/AudioMediator.h"

void AudioMediator::paramEditorAdded (ParamEnvelopeEditor& editor)
{
    // The curve records its edits in this document, and the canvas, when there is one, shows it.
    editor.setDocument (this);

    if (parameterCurveHost != nullptr)
        parameterCurveHost->showParameterCurve (editor);
}
