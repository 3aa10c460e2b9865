// Draws the tool bar's pictures: a normal and a pressed picture for every button, and the two
// pictures of the pen menu. The committed PNGs in src/resources/pictures are this program's
// output; run it again after changing a drawing:
//
//     build/scribtone_draw_pictures src/resources/pictures
//
// Normal pictures are light grey discs (the file group's are rounded squares) with a black
// symbol; pressed pictures grey the symbol on a darker disc; the pen pictures of the tool button
// carry an orange-red triangle in the corner that marks its press-and-hold menu.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
using Draw = std::function<void (juce::Graphics&, juce::Colour ink)>;

// Every symbol is drawn in a box of 100 × 100 units, scaled onto the picture.
constexpr float unit = 100.0f;

// The line takes the colour g has at the time; render() sets the ink before it calls a symbol.
void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    g.drawLine (x1, y1, x2, y2, thickness);
}

// The triangle is built with its tip at the origin, pointing right, and is turned before it is
// moved, so the tip lands exactly on the given point. Size is its length; its base is 1.2 times as
// wide.
juce::Path arrowHead (juce::Point<float> tip, float angle, float size)
{
    juce::Path head;
    head.addTriangle (0.0f, 0.0f, -size, -size * 0.6f, -size, size * 0.6f);
    head.applyTransform (juce::AffineTransform::rotation (angle).translated (tip));
    return head;
}

void arrow (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, float headSize)
{
    const auto angle = std::atan2 (to.y - from.y, to.x - from.x);
    // The shaft stops short of the tip so that its square end is hidden in the head. From x 22 to
    // 80 with a head of 18, it ends at 65.6 while the head's base is at 62.
    const auto shaftEnd = to - juce::Point<float> (std::cos (angle), std::sin (angle)) * headSize * 0.8f;
    strokeLine (g, from.x, from.y, shaftEnd.x, shaftEnd.y, thickness);
    g.fillPath (arrowHead (to, angle, headSize));
}

// The outline starts at the lower left; its tab covers the first 35 percent of the width, and the
// rest of the top edge lies 15 percent lower.
void folder (juce::Graphics& g, float x, float y, float w, float h, bool open)
{
    juce::Path body;
    body.startNewSubPath (x, y + h);
    body.lineTo (x, y);
    body.lineTo (x + w * 0.35f, y);
    body.lineTo (x + w * 0.45f, y + h * 0.15f);
    body.lineTo (x + w, y + h * 0.15f);
    body.lineTo (x + w, y + h);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved));

    if (open)
    {
        // The flap reaches 12 percent beyond the folder's right side. In the open button's
        // picture, x 18 plus 1.12 times 62 is about 87, still inside the box.
        juce::Path flap;
        flap.addQuadrilateral (x + w * 0.15f, y + h * 0.4f, x + w * 1.12f, y + h * 0.4f,
                               x + w * 0.97f, y + h, x, y + h);
        g.fillPath (flap);
    }
}

void curvedArrow (juce::Graphics& g, bool clockwise)
{
    // Drawn anticlockwise (undo) over the top from the right to the left; redo is its mirror.
    juce::Graphics::ScopedSaveState state (g);
    // The mirror sends x to 100 - x, so the centre at 52 moves to 48. The saved state above takes
    // the transform off again on return.
    if (clockwise)
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (unit, 0.0f));

    // Arc angles are in radians, clockwise from the top: 1.9 is just below the right-hand side,
    // -1.25 just above the left. Going from the larger to the smaller runs anticlockwise over the
    // top.
    const float cx = 52.0f, cy = 58.0f, radius = 26.0f, from = 1.9f, to = -1.25f;
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // With angles measured from the top, x goes with the sine and y with minus the cosine, which
    // puts the end near (27, 50). The direction is the tangent there, pointing down and slightly
    // left.
    const juce::Point<float> end (cx + radius * std::sin (to), cy - radius * std::cos (to));
    const juce::Point<float> direction (-std::cos (to), -std::sin (to));
    // The tip lies 14 units past the arc's end and the head is 22 long, so its base covers the
    // arc's flat end.
    g.fillPath (arrowHead (end + direction * 14.0f, std::atan2 (direction.y, direction.x), 22.0f));
}

void pencil (juce::Graphics& g)
{
    juce::Path body;
    // The pencil is built upright around the origin: shaft, point and end cap, with gaps of 2 and
    // 3 units between them. The turn of 0.75 radians, about 43 degrees, then brings the point from
    // (0, 42) to about (21, 81), at the lower left.
    body.addRectangle (-9.0f, -38.0f, 18.0f, 58.0f);
    body.addTriangle (-9.0f, 22.0f, 9.0f, 22.0f, 0.0f, 42.0f);
    body.addRectangle (-9.0f, -48.0f, 18.0f, 7.0f);
    body.applyTransform (juce::AffineTransform::rotation (0.75f).translated (50.0f, 50.0f));
    g.fillPath (body);
}

void polyline (juce::Graphics& g)
{
    const juce::Point<float> points[] = { { 18, 75 }, { 45, 30 }, { 82, 58 } };
    juce::Path line;
    line.startNewSubPath (points[0]);
    line.lineTo (points[1]);
    line.lineTo (points[2]);
    g.strokePath (line, juce::PathStrokeType (6.0f));
    // The dots are wider than the line, so they cover its ends and its corner.
    for (auto p : points)
        g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (p));
}

//==============================================================================
struct Picture
{
    // Both names are files in the folder given to main(). They must be unique, since write()
    // deletes a file of the same name first.
    const char* normalName;
    const char* pressedName;   // null for the pen menu's pictures, which have no pressed picture
    bool roundedSquare;
    // Drawn on the pressed picture too, in the same colour.
    bool cornerTriangle;
    // The side in pixels. Symbols are drawn in units, so another size needs no change to them.
    int size;
    // Called with g already scaled to the box and set to the ink. The ink is passed as well for
    // symbols that change colour or differ when pressed.
    Draw draw;
};

// The grounds are also used by symbols that seem to have holes, such as the record button's
// grille, so symbol and ground must share these constants.
const juce::Colour normalBackground (0xffd3d3d3);
const juce::Colour pressedBackground (0xffa9a9a9);
const juce::Colour normalInk (0xff000000);
const juce::Colour pressedInk (0xff6e6e6e);
const juce::Colour recordRed (0xffd01818);
const juce::Colour triangleColour (0xffff4500);

std::vector<Picture> pictures()
{
    return {
        { "ButtonLanguage.png", "ButtonLanguageClicked.png", false, false, 360, [] (juce::Graphics& g, juce::Colour)
          {
              g.drawEllipse (20, 20, 60, 60, 5);
              g.drawEllipse (35, 20, 30, 60, 4);
              strokeLine (g, 50, 20, 50, 80, 4);
              strokeLine (g, 20, 50, 80, 50, 4);
              // At 15 units from the centre, a circle of radius 30 is about 52 wide, so lines from
              // 25 to 75 just about meet it.
              strokeLine (g, 25, 35, 75, 35, 3);
              strokeLine (g, 25, 65, 75, 65, 3);
          } },
        { "ButtonPlay.png", "ButtonPlayClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              juce::Path triangle;
              // The triangle spans x 34 to 78, but its centre of gravity is at about 48.7, close
              // to the middle of the disc.
              triangle.addTriangle (34, 24, 34, 76, 78, 50);
              g.fillPath (triangle);
          } },
        { "ButtonStop.png", "ButtonStopClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              g.fillRect (30, 30, 40, 40);
          } },
        { "ButtonREC.png", "ButtonRecClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour ink)
          {
              // The pressed state is known only from the ink, so the two inks must stay different.
              const bool pressed = ink != normalInk;
              g.setColour (pressed ? recordRed.withMultipliedSaturation (0.35f) : recordRed);
              g.fillEllipse (22, 22, 56, 56);
              // The microphone's grille.
              g.setColour (pressed ? pressedBackground : normalBackground);
              // Four bars across and three down, in the ground's colour, look like openings in the
              // red disc. Each is placed by its centre line, hence the subtracted half thickness.
              for (float y : { 38.0f, 46.0f, 54.0f, 62.0f })
                  g.fillRoundedRectangle (36, y - 2, 28, 4, 2);
              for (float x : { 42.0f, 50.0f, 58.0f })
                  g.fillRect (x - 1.5f, 34.0f, 3.0f, 32.0f);
          } },
        { "ButtonSwitch.png", "ButtonSwitchClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              // The second arrow is the first turned by half a circle about the centre: 22 becomes
              // 78, 80 becomes 20 and 38 becomes 62.
              arrow (g, { 22, 38 }, { 80, 38 }, 7, 18);
              arrow (g, { 78, 62 }, { 20, 62 }, 7, 18);
          } },
        { "ButtonOpen.png", "ButtonOpenClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              folder (g, 18, 26, 62, 48, true);
          } },
        { "ButtonSave.png", "ButtonSaveClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour ink)
          {
              juce::Path disk;
              disk.startNewSubPath (22, 22);
              disk.lineTo (70, 22);
              // The step from (70, 22) to (78, 30) cuts off the disk's corner.
              disk.lineTo (78, 30);
              disk.lineTo (78, 78);
              disk.lineTo (22, 78);
              disk.closeSubPath();
              g.fillPath (disk);
              g.setColour (ink == normalInk ? normalBackground : pressedBackground);
              g.fillRect (32, 22, 32, 18);          // the shutter
              g.fillRect (30, 52, 40, 20);          // the label
              // Back to the ink for the slot, which would vanish in the shutter if it kept the
              // ground's colour.
              g.setColour (ink);
              g.fillRect (54, 25, 6, 12);
          } },
        { "ButtonSoundLibs.png", "ButtonSoundLibsClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              folder (g, 14, 22, 56, 44, false);
              g.drawEllipse (50, 50, 26, 26, 6);
              // The lens has its centre at (63, 63) and a radius of 13; the handle starts about
              // 12.7 from that centre, so it joins the ring without a gap.
              strokeLine (g, 72, 72, 86, 86, 8);
          } },
        { "ButtonSettings.png", "ButtonSettingsClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              // The heights of the three knobs' centres, on sliders at x 28, 50 and 72.
              const float knobs[] = { 62, 34, 52 };
              for (int i = 0; i < 3; ++i)
              {
                  const float x = 28.0f + 22.0f * (float) i;
                  strokeLine (g, x, 20, x, 80, 5);
                  g.fillRoundedRectangle (x - 9, knobs[i] - 6, 18, 12, 3);
              }
          } },
        { "ButtonExport.png", "ButtonExportClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              juce::Path box;
              // The outline stays open at the upper right, where the arrow leaves the box.
              box.startNewSubPath (52, 30);
              box.lineTo (22, 30);
              box.lineTo (22, 78);
              box.lineTo (70, 78);
              box.lineTo (70, 56);
              g.strokePath (box, juce::PathStrokeType (6.0f));
              arrow (g, { 42, 58 }, { 82, 20 }, 7, 18);
          } },
        { "ButtonAbout.png", "ButtonAboutClicked.png", true, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              g.fillEllipse (43, 18, 14, 14);
              g.fillRoundedRectangle (43, 40, 14, 40, 3);
              g.fillRect (36, 40, 14, 6);
              // The foot ends at y 80, level with the stem.
              g.fillRect (36, 74, 28, 6);
          } },
        { "ButtonSelect.png", "ButtonSelectClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              juce::Path pointer;
              pointer.startNewSubPath (24, 18);
              pointer.lineTo (24, 68);
              pointer.lineTo (36, 56);
              pointer.lineTo (46, 76);
              pointer.lineTo (54, 72);
              pointer.lineTo (44, 52);
              pointer.lineTo (60, 52);
              pointer.closeSubPath();
              g.fillPath (pointer);
              // The ring and the two lines below share the centre (70, 70); the lines stick out 6
              // units beyond the ring.
              g.drawEllipse (58, 58, 24, 24, 4);
              strokeLine (g, 70, 52, 70, 88, 3);
              strokeLine (g, 52, 70, 88, 70, 3);
          } },
        { "ButtonNav.png", "ButtonNavClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              g.fillRoundedRectangle (30, 46, 40, 36, 12);
              // Each row holds a finger's left edge, top and length. Top plus length is 50 in
              // each, and the 8 added below takes every finger to y 58, well into the palm that
              // starts at 46, so the rounded lower ends are hidden.
              const float fingers[][3] = { { 31, 26, 24 }, { 41, 18, 32 }, { 51, 16, 34 }, { 61, 22, 28 } };
              for (auto& f : fingers)
                  g.fillRoundedRectangle (f[0], f[1], 8, f[2] + 8, 4);
              juce::Path thumb;
              thumb.addRoundedRectangle (-4.0f, -16.0f, 9.0f, 26.0f, 4.5f);
              // Turned about 40 degrees anticlockwise around a point inside the thumb, which is
              // then moved to the palm's left edge.
              thumb.applyTransform (juce::AffineTransform::rotation (-0.7f).translated (24, 56));
              g.fillPath (thumb);
          } },
        { "ButtonDrawTrg.png", "ButtonDrawClickedTrg.png", false, true, 170, [] (juce::Graphics& g, juce::Colour) { pencil (g); } },
        { "ButtonLineTrg.png", "ButtonLineClickedTrg.png", false, true, 170, [] (juce::Graphics& g, juce::Colour) { polyline (g); } },
        { "ButtonDraw.png", nullptr, false, false, 170, [] (juce::Graphics& g, juce::Colour) { pencil (g); } },
        { "ButtonLine.png", nullptr, false, false, 170, [] (juce::Graphics& g, juce::Colour) { polyline (g); } },
        { "ButtonClear.png", "ButtonClearClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              strokeLine (g, 28, 28, 72, 72, 10);
              strokeLine (g, 72, 28, 28, 72, 10);
          } },
        { "ButtonUndo.png", "ButtonUndoClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour) { curvedArrow (g, false); } },
        { "ButtonRedo.png", "ButtonRedoClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour) { curvedArrow (g, true); } },
        { "ButtonReset.png", "ButtonResetClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              g.fillRect (42, 42, 16, 16);
              // The four tips stop 4 units short of the square's corners, both across and down.
              arrow (g, { 16, 16 }, { 38, 38 }, 5, 12);
              arrow (g, { 84, 16 }, { 62, 38 }, 5, 12);
              arrow (g, { 16, 84 }, { 38, 62 }, 5, 12);
              arrow (g, { 84, 84 }, { 62, 62 }, 5, 12);
          } },
        { "ButtonHelp.png", "ButtonHelpClicked.png", false, false, 170, [] (juce::Graphics& g, juce::Colour)
          {
              juce::Path hook;
              // The arc runs clockwise from just below the left side, over the top, to the lower
              // right near (61, 50).
              hook.addCentredArc (50, 38, 16, 16, 0, -1.9f, 2.4f, true);
              // The control point lies straight above the end, so the curve arrives vertically at
              // (50, 62), over the dot.
              hook.quadraticTo (50, 50, 50, 62);
              g.strokePath (hook, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
              g.fillEllipse (44, 70, 12, 12);
          } },
    };
}

juce::Image render (const Picture& picture, bool pressed)
{
    const auto size = (float) picture.size;
    // True clears the image, so everything outside the ground stays transparent.
    juce::Image image (juce::Image::ARGB, picture.size, picture.size, true);
    juce::Graphics g (image);

    // A margin of 4 percent on each side: 6.8 pixels for a picture of 170.
    const auto area = juce::Rectangle<float> (size, size).reduced (size * 0.04f);
    g.setColour (pressed ? pressedBackground : normalBackground);
    if (picture.roundedSquare)
        g.fillRoundedRectangle (area, size * 0.16f);
    else
        g.fillEllipse (area);

    const auto ink = pressed ? pressedInk : normalInk;
    {
        juce::Graphics::ScopedSaveState state (g);
        // A size of 170 gives a factor of 1.7. The inner block ends the scaling, because the
        // corner triangle below is given in pixels.
        g.addTransform (juce::AffineTransform::scale (size / unit));
        g.setColour (ink);
        picture.draw (g, ink);
    }

    if (picture.cornerTriangle)
    {
        juce::Path triangle;
        // The right angle sits in the lower right corner of the ground's square. At 170 pixels the
        // short sides run from 112.2 to 163.2, 51 pixels each. Drawn last, it covers both ground
        // and symbol.
        triangle.addTriangle (size * 0.96f, size * 0.66f, size * 0.96f, size * 0.96f, size * 0.66f, size * 0.96f);
        g.setColour (triangleColour);
        g.fillPath (triangle);
    }

    return image;
}

bool write (const juce::Image& image, const juce::File& file)
{
    // An output stream opened on an existing file writes after its old content, so the file has to
    // go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: scribtone_draw_pictures <folder>\n";
        return 2;
    }

    // A relative folder is taken from the working directory; an absolute path is used as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // A failure here is not tested; it shows up when the first picture cannot be written.
    folder.createDirectory();

    for (const auto& picture : pictures())
    {
        // The first failure ends the run with 1 and leaves the pictures already written in place.
        // An entry without a pressed name is rendered only once.
        if (! write (render (picture, false), folder.getChildFile (picture.normalName))
            || (picture.pressedName != nullptr && ! write (render (picture, true), folder.getChildFile (picture.pressedName))))
        {
            std::cerr << "could not write into " << folder.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
