/*
 * Draws the toggle pictures as vector shapes and hands them out through the image cache. Each
 * getter pairs a key with a size and a drawing function; cached() runs that function only when the
 * cache has no picture for the key. Shapes are placed by fractions of width and height, so they
 * follow the size passed in.
 */
#include "plugin_ui/PluginUiImages.h"

namespace
{
    // Keys of the framework's image cache, one per picture.
    enum : juce::int64 { eyeOpenKey = 0x5c7b0e01, eyeClosedKey, loudspeakerOnKey, loudspeakerOffKey };

    // A hit returns the stored picture without looking at the size or `draw`, so each key must
    // stand for one size and one drawing.
    template <typename Draw>
    juce::Image cached (juce::int64 key, int width, int height, Draw&& draw)
    {
        auto image = juce::ImageCache::getFromHashCode (key);

        if (! image.isValid())
        {
            // The last argument clears the pixels, so whatever the strokes don't cover stays
            // transparent.
            image = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            draw (g, (float) width, (float) height);
            juce::ImageCache::addImageToCache (image, key);
        }

        return image;
    }

    void drawEye (juce::Graphics& g, float w, float h, bool open)
    {
        const auto stroke = juce::jmax (4.0f, h * 0.08f);
        g.setColour (juce::Colours::white);

        juce::Path lid;
        lid.startNewSubPath (w * 0.06f, h * 0.5f);
        // A quadratic curve goes only halfway towards its control point, so points outside the
        // picture still give a lid inside it: the open one peaks at 0.175 h, the closed one sinks
        // to 0.775 h.
        lid.quadraticTo (w * 0.5f, open ? -h * 0.15f : h * 1.05f, w * 0.94f, h * 0.5f);

        if (open)
        {
            lid.quadraticTo (w * 0.5f, h * 1.15f, w * 0.06f, h * 0.5f);
            g.strokePath (lid, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            const auto pupil = h * 0.36f;
            g.fillEllipse (w * 0.5f - pupil * 0.5f, h * 0.5f - pupil * 0.5f, pupil, pupil);
            return;
        }

        g.strokePath (lid, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Lashes under the closed lid.
        for (auto x : { 0.25f, 0.42f, 0.58f, 0.75f })
        {
            // The roots follow the lid's curve: 0.72 h for the outer lashes, about 0.774 h for the
            // inner ones. The tips lean outwards, on the far left from x = 0.25 w to 0.1875 w.
            const auto bottom = h * (0.72f + 0.08f * (1.0f - std::abs (x - 0.5f) * 4.0f));
            g.drawLine (w * x, bottom, w * (x + (x - 0.5f) * 0.25f), bottom + h * 0.2f, stroke * 0.8f);
        }
    }

    void drawLoudspeaker (juce::Graphics& g, float w, float h, bool on)
    {
        const auto stroke = w * 0.05f;
        g.setColour (juce::Colours::white);

        juce::Path body;
        body.startNewSubPath (w * 0.12f, h * 0.38f);
        body.lineTo (w * 0.30f, h * 0.38f);
        body.lineTo (w * 0.52f, h * 0.18f);
        body.lineTo (w * 0.52f, h * 0.82f);
        body.lineTo (w * 0.30f, h * 0.62f);
        body.lineTo (w * 0.12f, h * 0.62f);
        body.closeSubPath();
        g.fillPath (body);

        for (int wave = 0; wave < 2; ++wave)
        {
            const auto radius = w * (0.14f + 0.12f * (float) wave);
            juce::Path arc;
            // Angles run clockwise from twelve o'clock, so 45 to 135 degrees gives a quarter
            // circle facing right.
            arc.addCentredArc (w * 0.55f, h * 0.5f, radius, radius, 0.0f,
                               juce::MathConstants<float>::pi * 0.25f, juce::MathConstants<float>::pi * 0.75f, true);
            g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (! on)
        {
            // The cross comes last so that it lies over the body and the waves.
            g.setColour (juce::Colours::red);
            g.drawLine (w * 0.1f, h * 0.1f, w * 0.9f, h * 0.9f, stroke * 1.4f);
            g.drawLine (w * 0.1f, h * 0.9f, w * 0.9f, h * 0.1f, stroke * 1.4f);
        }
    }
}

juce::Image PluginUiImages::getEye (bool open)
{
    if (open)
        return cached (eyeOpenKey, 138, 83, [] (juce::Graphics& g, float w, float h) { drawEye (g, w, h, true); });

    return cached (eyeClosedKey, 135, 96, [] (juce::Graphics& g, float w, float h) { drawEye (g, w, h, false); });
}

juce::Image PluginUiImages::getLoudspeaker (bool on)
{
    return cached (on ? loudspeakerOnKey : loudspeakerOffKey, 512, 512,
                   [on] (juce::Graphics& g, float w, float h) { drawLoudspeaker (g, w, h, on); });
}

void PluginUiImages::drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (area.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
