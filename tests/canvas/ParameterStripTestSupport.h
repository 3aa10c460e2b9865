#pragma once

#include "canvas/DisplayPluginParam.h"
#include "canvas/ParamEnvelopeEditor.h"
#include "canvas/SyntheticMouse.h"
#include "document/GestureTestSupport.h"

/** A parameter layer of 1000 × 250 pixels showing 0..10 s, over a document that holds what the
    mixer writes for track 0's gain plug-in: node 3 with its parameter `parameterIndex`.
*/
struct ParameterStripParts
{
    ParameterStripParts (AudioMediator& hubToUse, int parameterIndex)
        : hub (hubToUse), address { "Gain", 0, 3, parameterIndex }
    {
        auto tracks = hub.getTracksTree();
        juce::ValueTree track (IDs::Track), node (IDs::PluginBlock), parameter (IDs::PluginParameter);
        track.setProperty (IDs::TrackNumber, 0, nullptr);
        node.setProperty (IDs::NodeUniqueID, 3, nullptr);
        node.setProperty ("PluginType", "GainPlugin", nullptr);
        parameter.setProperty (IDs::parameterID, parameterIndex, nullptr);
        parameter.setProperty (IDs::PluginParamName, "Gain", nullptr);
        parameter.setProperty (IDs::PluginParamIsEditableByCurve, 1, nullptr);
        parameter.setProperty (IDs::PluginParamCurveIsVisible, 1, nullptr);
        node.appendChild (parameter, nullptr);
        track.appendChild (node, nullptr);
        tracks.appendChild (track, nullptr);

        layer.setSize (1000, 250);
        layer.setVisible (true);
        layer.setVisibleArea ({ 0.0f, 0.0f, 10.0f, 1.0f });
        pumpMessages();
    }

    ~ParameterStripParts() { ScribtoneApp::setCurrentTool (0); }

    /** Binds the gain to a new flat curve, as the mixer's curve button does. */
    ParamEnvelopeEditor& bind (float value, int mode = 1)
    {
        hub.setParameterCurveState (address, value, true, true, mode);
        pumpMessages();
        return *hub.getParamEditors()[hub.indexOfParamEditor (address)];
    }

    juce::ValueTree parameterTree() { return hub.getParameterTree (address); }

    /** The point editor's pixel for a time and a value of the curve. */
    static juce::Point<float> pixelOf (ParamEnvelopeEditor& curve, double seconds, double value)
    {
        auto* points = curve.getPointEditor();
        return { (float) points->timeToX (seconds), (float) points->valueToY (value) };
    }

    /** The (time, value) points the document stores for the curve. */
    std::vector<std::pair<double, double>> storedCurve()
    {
        return storedPoints (parameterTree().getChildWithName (IDs::PluginParamCurvePoints).getChildWithName (IDs::Pitch));
    }

    AudioMediator& hub;
    const PluginParamAddress address;
    DisplayPluginParam layer { hub };
};

struct ParameterStrip : GestureDocument, ParameterStripParts
{
    ParameterStrip() : ParameterStripParts (GestureDocument::hub, 0) {}
    AudioMediator& hub = GestureDocument::hub;
};
