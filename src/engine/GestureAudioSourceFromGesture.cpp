// The voice made for a gesture of the document: the one part of the voice that knows Gesture.
#include "engine/GestureAudioSource.h"

#include "document/Gesture.h"

GestureAudioSource::GestureAudioSource (Gesture& g)
    : GestureAudioSource (g.getSynthMethod(), g.getOriginalFile(), g.getSynthExpression())
{
    setCueLength (g.getCueLength());
}
