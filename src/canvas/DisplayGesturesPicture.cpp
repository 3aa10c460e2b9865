// The gesture layer's picture of itself: what the layer and its gestures painted, kept until a
// repaint marks a part of it. A canvas shown again (exposed, or its holder repainted) then costs
// one copy, and a change paints again only the gestures in the part it marked. While a part is
// painted at scale 1, gestures that show only their name and pitch curve write them straight
// into the picture's pixels (Gesture::paintIntoLayerPicture).
#include "canvas/DisplayGestures.h"

class DisplayGestures::LayerPicture : public juce::CachedComponentImage
{
public:
    explicit LayerPicture (DisplayGestures& layerToPaint) : layer (layerToPaint) {}

    const PixelPainting::Target* getTarget() const noexcept { return target; }

    void paint (juce::Graphics& g) override
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto bounds = layer.getLocalBounds();
        const auto pictureBounds = bounds * scale;

        if (image.isNull() || image.getBounds() != pictureBounds)
        {
            image = juce::Image (juce::Image::RGB, juce::jmax (1, pictureBounds.getWidth()), juce::jmax (1, pictureBounds.getHeight()),
                                 false, juce::SoftwareImageType());
            invalidateAll();
        }

        dirty.clipTo (bounds);
        if (! dirty.isEmpty())
        {
            // Parts painted one by one, each clipped to a rectangle (what the straight painting
            // clips to); a scatter of many is painted as one.
            dirty.consolidate();
            if (dirty.getNumRectangles() > 8)
                dirty = juce::RectangleList<int> (dirty.getBounds());

            const auto parts = dirty;
            dirty.clear();

            for (const auto& part : parts)
                paintPart (part, scale);
        }

        g.setColour (juce::Colours::black.withAlpha (layer.getAlpha()));
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                     (float) bounds.getHeight() / (float) image.getHeight()), false);
    }

    bool invalidateAll() override                             { dirty = juce::RectangleList<int> (layer.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area); return true; }
    void releaseResources() override                          { image = {}; }

private:
    void paintPart (juce::Rectangle<int> part, float scale)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (! g.reduceClipRegion (part))
            return;

        if (scale != 1.0f)
        {
            layer.paintEntireComponent (g, true);
            return;
        }

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        const PixelPainting::Target partTarget { pixels, part };
        target = &partTarget;
        layer.paintEntireComponent (g, true);
        target = nullptr;
    }

    DisplayGestures& layer;
    juce::Image image;
    juce::RectangleList<int> dirty;
    const PixelPainting::Target* target = nullptr;
};

void DisplayGestures::keepPicture()
{
    picture = new LayerPicture (*this);
    setCachedComponentImage (picture);
}

const PixelPainting::Target* DisplayGestures::getPictureTarget() const noexcept
{
    return picture != nullptr ? picture->getTarget() : nullptr;
}
