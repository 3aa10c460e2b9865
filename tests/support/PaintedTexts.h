#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** The texts that a component and its children draw, read from their painting rather than from
    their picture: the component is painted into a graphics context that draws nothing and writes
    down each glyph it is given, which it turns back into its character. Glyphs drawn one after
    the other along one line make a run; a gap between two glyphs wider than a blank's narrowest
    width stands for a blank. What a component draws outside its parents' bounds is left out, as
    the screen leaves it out; what a component caches as a picture of its own is not read.
*/
namespace painted_texts
{
namespace detail
{
    /** The characters of a typeface's glyphs, for the scripts the program writes in. */
    inline const std::map<int, juce::juce_wchar>& charactersOf (juce::Typeface& typeface)
    {
        static std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> known;
        auto [place, isNew] = known.try_emplace (&typeface);
        if (! isNew)
            return place->second;

        // A glyph that several characters share (as a typeface draws a character it lacks with
        // the glyph of one it has) stands for the first of them, ASCII before the others.
        std::map<int, juce::juce_wchar> characters;
        const auto add = [&] (juce::juce_wchar first, juce::juce_wchar last)
        {
            for (auto c = first; c <= last; ++c)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
                if (glyphs.size() == 1 && glyphs[0] > 0)
                    characters.emplace (glyphs[0], c);
            }
        };
        add (0x21, 0x7e);        // ASCII
        add (0xa1, 0x17f);       // Latin-1 and Latin Extended-A (French)
        add (0x370, 0x3ff);      // Greek
        add (0x2010, 0x2027);    // dashes, quotes, ellipsis

        return place->second = characters;
    }

    class RecordingContext final : public juce::LowLevelGraphicsContext
    {
    public:
        explicit RecordingContext (juce::Rectangle<int> area)
        {
            states.push_back ({ {}, area.toFloat(), juce::Font() });
        }

        juce::StringArray runs;

        bool isVectorDevice() const override                                   { return false; }
        void setOrigin (juce::Point<int> o) override                            { addTransform (juce::AffineTransform::translation (o)); }
        void addTransform (const juce::AffineTransform& t) override             { state().transform = t.followedBy (state().transform); }
        float getPhysicalPixelScaleFactor() override                            { return 1.0f; }

        bool clipToRectangle (const juce::Rectangle<int>& r) override           { return clipTo (r.toFloat()); }
        bool clipToRectangleList (const juce::RectangleList<int>& r) override   { return clipTo (r.getBounds().toFloat()); }
        void excludeClipRectangle (const juce::Rectangle<int>&) override        {}
        void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { clipToDevice (p.getBoundsTransformed (t.followedBy (state().transform))); }
        void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
        {
            clipToDevice (i.getBounds().toFloat().transformedBy (t.followedBy (state().transform)));
        }

        bool clipRegionIntersects (const juce::Rectangle<int>& r) override
        {
            return state().clip.intersects (r.toFloat().transformedBy (state().transform));
        }

        juce::Rectangle<int> getClipBounds() const override
        {
            return states.back().clip.transformedBy (states.back().transform.inverted()).getSmallestIntegerContainer();
        }

        bool isClipEmpty() const override                                       { return states.back().clip.isEmpty(); }

        void saveState() override                                               { states.push_back (states.back()); }
        void restoreState() override                                            { if (states.size() > 1) states.pop_back(); }
        void beginTransparencyLayer (float) override                            { saveState(); }
        void endTransparencyLayer() override                                    { restoreState(); }

        void setFill (const juce::FillType&) override                           {}
        void setOpacity (float) override                                        {}
        void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
        void fillRect (const juce::Rectangle<int>&, bool) override              {}
        void fillRect (const juce::Rectangle<float>&) override                  {}
        void fillRectList (const juce::RectangleList<float>&) override          {}
        void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
        void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
        void drawLine (const juce::Line<float>&) override                       {}

        void setFont (const juce::Font& f) override                             { state().font = f; }
        const juce::Font& getFont() override                                    { return state().font; }

        void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
        {
            const auto& font = state().font;
            auto typeface = font.getTypefacePtr();
            if (typeface == nullptr)
                return;

            const auto& characters = charactersOf (*typeface);
            const auto found = characters.find (glyphNumber);
            const auto c = found != characters.end() ? found->second : (juce::juce_wchar) '?';

            const auto whole = t.followedBy (state().transform);
            const auto origin = juce::Point<float>().transformedBy (whole);
            if (! state().clip.expanded (1.0f).contains (origin))
                return;

            // The line the glyphs run along, and their size on it.
            const auto along = juce::Point<float> (1.0f, 0.0f).transformedBy (whole) - origin;
            const auto scale = along.getDistanceFromOrigin();
            if (scale <= 0.0f)
                return;
            const auto direction = along / scale;
            const auto height = font.getHeight() * scale;
            const auto advance = font.getStringWidthFloat (juce::String::charToString (c)) * scale;

            if (! runs.isEmpty() && std::abs (height - lastHeight) < 0.05f * height && direction.getDotProduct (lastDirection) > 0.99f)
            {
                const auto offset = origin - lastEnd;
                const auto forward = offset.getDotProduct (direction);
                const auto sideways = std::abs (offset.getDotProduct ({ -direction.y, direction.x }));

                if (sideways < 0.3f * height && forward > -0.3f * height && forward < 1.5f * height)
                {
                    auto& run = runs.getReference (runs.size() - 1);
                    if (forward > 0.15f * height)
                        run << ' ';
                    run << juce::String::charToString (c);
                    remember (origin + direction * advance, height, direction);
                    return;
                }
            }

            runs.add (juce::String::charToString (c));
            remember (origin + direction * advance, height, direction);
        }

    private:
        struct State
        {
            juce::AffineTransform transform;
            juce::Rectangle<float> clip;   // on the device, as a bounding box
            juce::Font font;
        };

        State& state() { return states.back(); }

        bool clipTo (juce::Rectangle<float> r)           { return clipToDevice (r.transformedBy (state().transform)); }
        bool clipToDevice (juce::Rectangle<float> r)     { state().clip = state().clip.getIntersection (r); return ! state().clip.isEmpty(); }

        void remember (juce::Point<float> end, float height, juce::Point<float> direction)
        {
            lastEnd = end;
            lastHeight = height;
            lastDirection = direction;
        }

        std::vector<State> states;
        juce::Point<float> lastEnd, lastDirection;
        float lastHeight = 0.0f;
    };
} // namespace detail

/** The runs of text that `component` and its children draw, in the order they are drawn. */
inline juce::StringArray of (juce::Component& component)
{
    detail::RecordingContext context (component.getLocalBounds());
    juce::Graphics g (context);
    component.paintEntireComponent (g, true);
    return context.runs;
}
} // namespace painted_texts
