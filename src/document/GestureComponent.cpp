// The gesture as a component on the canvas's gesture layer: its place, its painting, and its mouse
// handling with the select tool (select, move, duplicate, resize, menus). The model side is in
// Gesture.cpp, the sounds dropped on it in GestureComponentDrop.cpp.
#include "document/Gesture.h"

#include "app/AppServices.h"
#include "app/WindowPlacement.h"
#include "canvas/DisplayGestures.h"
#include "canvas/VisibleArea.h"
#include "document/AudioMediator.h"
#include "document/DisplayStyle.h"

namespace
{
/** Paints a gesture that shows only its name and pitch curve straight into its layer's picture,
    and any other as its parent would. */
class GesturePainter : public juce::CachedComponentImage
{
public:
    explicit GesturePainter (Gesture& g) : gesture (g) {}

    void paint (juce::Graphics& g) override
    {
        if (! gesture.paintIntoLayerPicture (g))
            gesture.paintEntireComponent (g, false);
    }

    // Nothing is kept here: every repaint goes on to the layer, which keeps the picture.
    bool invalidateAll() override                        { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override                     {}

private:
    Gesture& gesture;
};

constexpr int commitDistance = 9;   // a release this close to its press moves nothing
const juce::Colour dropMarkColour (0xffff0000);

/** The curve colours are those of the default display style, whatever the application's is. */
const DisplayStyle& defaultStyle()
{
    static const DisplayStyle defaults;
    return defaults;
}

/** How far a set of ranges [low, high] may move by: within [lowest, highest], and never further
    out for ranges that lie outside already. */
double limitedOffset (double offset, double currentLow, double currentHigh, double lowest, double highest)
{
    const double down = juce::jmin (0.0, lowest - currentLow);
    const double up = juce::jmax (0.0, highest - currentHigh);
    return juce::jlimit (down, juce::jmax (down, up), offset);
}
} // namespace

//==============================================================================
DisplayGestures* Gesture::getLayer() const
{
    return dynamic_cast<DisplayGestures*> (getParentComponent());
}

void Gesture::setUpComponentParts()
{
    // Nothing of a gesture draws outside its bounds: a canvas of many gestures then paints each
    // without clipping it against every gesture above it.
    setPaintingIsUnclipped (true);
    pitchEditor->setPaintingIsUnclipped (true);
    setCachedComponentImage (new GesturePainter (*this));

    addAndMakeVisible (*pitchEditor);
    pitchEditor->setEnvelope (&pitchEnvelope);
    pitchEditor->setCurveColour (defaultStyle().colours[4]);
    pitchEditor->addChangeListener (this);

    // The right edge alone lengthens or shortens the gesture, never below one pixel of time.
    borderConstrainer.setMinimumWidth (2 * borderSize + 1);
}

void Gesture::makeHoverParts()
{
    // A document of thousands of gestures opens without them: few gestures are ever hovered.
    if (amplitudeEditor != nullptr)
        return;

    // Above the pitch curve, hidden, and passive unless the gesture is being edited.
    amplitudeEditor = std::make_unique<EnvelopeEditor> (juce::Colour (0xffadd8e6));
    amplitudeEditor->setPaintingIsUnclipped (true);
    amplitudeEditor->setEnvelope (&amplitudeEnvelope);
    amplitudeEditor->setCurveColour (defaultStyle().colours[5]);
    amplitudeEditor->setPassive (! editing);
    amplitudeEditor->addChangeListener (this);
    amplitudeEditor->setBounds (getLocalBounds());
    addChildComponent (*amplitudeEditor, getIndexOfChildComponent (pitchEditor.get()) + 1);

    // The resize edge above both.
    border = std::make_unique<BroadcastingBorder> (this, &borderConstrainer);
    border->setBorderThickness (juce::BorderSize<int> (0, 0, 0, borderSize));
    border->addChangeListener (this);
    border->setBounds (getLocalBounds());
    addChildComponent (*border, getIndexOfChildComponent (amplitudeEditor.get()) + 1);
}

void Gesture::leaveLayer()
{
    if (auto* layer = getLayer())
        layer->forgetGesture (*this);
}

void Gesture::activateEditors()
{
    editing = true;
    pitchEditor->setPassive (false);
    if (amplitudeEditor != nullptr)
        amplitudeEditor->setPassive (false);
}

void Gesture::deactivateEditors()
{
    editing = false;
    pitchEditor->setPassive (true);
    if (amplitudeEditor != nullptr)
        amplitudeEditor->setPassive (true);

    // The hover was held while editing: a mouse that left meanwhile leaves no frame behind.
    if (hovered && ! isMouseOver (true))
        setHovered (false);
}

void Gesture::setHovered (bool isHovered)
{
    hovered = isHovered;

    if (isHovered)
        makeHoverParts();

    if (amplitudeEditor != nullptr)
    {
        amplitudeEditor->setVisible (isHovered);
        border->setVisible (isHovered);
    }

    repaint();
}

void Gesture::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted != shouldBeHighlighted)
    {
        highlighted = shouldBeHighlighted;
        repaint();
    }
}

void Gesture::setHiddenByTrack (bool shouldBeHidden)
{
    hiddenByTrack = shouldBeHidden;
    setVisible (! shouldBeHidden && getLayer() != nullptr);
}

//==============================================================================
juce::Rectangle<int> Gesture::boundsOnLayer (juce::Rectangle<float> visibleArea, int width, int height) const
{
    const int left = VisibleArea::xOfTime (visibleArea, getCueTime(), width);
    const int right = VisibleArea::xOfTime (visibleArea, getCueTime() + getCueLength(), width);
    const int top = VisibleArea::yOfValue (visibleArea, getMaxMidics(), height);
    const int bottom = VisibleArea::yOfValue (visibleArea, getMinMidics(), height);

    return { left - borderSize, top - borderSize,
             juce::jmax (right - left + 2 * borderSize, 0), juce::jmax (bottom - top + 2 * borderSize, 0) };
}

void Gesture::updateBounds()
{
    if (auto* layer = getLayer())
    {
        const auto bounds = boundsOnLayer (layer->getVisibleArea(), layer->getWidth(), layer->getHeight());
        if (bounds != getBounds())
        {
            setBounds (bounds);
            if (! hiddenByTrack)
                setVisible (true);
        }
    }

    repaint();
}

void Gesture::resized()
{
    pitchEditor->setBounds (getLocalBounds());

    if (amplitudeEditor != nullptr)
    {
        amplitudeEditor->setBounds (getLocalBounds());
        border->setBounds (getLocalBounds());
    }
}

//==============================================================================
namespace
{
juce::Rectangle<float> innerArea (const juce::Component& gesture)
{
    return { 2.0f, 2.0f, (float) juce::jmax (gesture.getWidth() - 4, 0), (float) juce::jmax (gesture.getHeight() - 4, 0) };
}
} // namespace

void Gesture::layOutName (juce::Rectangle<float> inner)
{
    // The name is measured once; it is laid out again only when it or the size changes.
    if (! nameGlyphs.hasText (displayName))
    {
        nameGlyphs.setText (displayName, DisplayGesturesLookAndFeel::canvasFont (14.0f));
        nameLaidOut = false;
    }

    if (nameLaidOut && inner == laidOutArea)
        return;

    nameLaidOut = true;
    laidOutArea = inner;

    // A name too long for its gesture is cut with an ellipsis; one of which not even a letter
    // would show is left out, rather than a row of dots.
    if (nameGlyphs.getShortestWidth() <= inner.getWidth())
        nameGlyphs.layOut (inner.getWidth(), inner, juce::Justification::centredBottom);
    else
        nameGlyphs.clearLayout();
}

void Gesture::takeInkOf (const DisplayStyle& layerStyle)
{
    // Painted after this component, the curve is drawn in it already; the editor's own repaint
    // request, made only when the ink changed, costs one more painting.
    if (pitchEditor->getCurveColour() != layerStyle.inkColour())
        pitchEditor->setCurveColour (layerStyle.inkColour());
}

void Gesture::paint (juce::Graphics& g)
{
    auto* layer = getLayer();
    if (layer == nullptr)
        return;

    const auto& style = layer->getDisplayStyle();
    takeInkOf (style);
    if (style.onlyPitchCurvesAreDisplayed)
        return;

    const auto inner = innerArea (*this);
    const auto frameColour = AudioMediator::getGroupColour (getGroup());
    const bool current = layer->getHub().getCurrentGesture() == this;

    if (hovered || selected || highlighted)
    {
        g.setColour (frameColour.withAlpha (current ? 0.5f : 0.2f));
        g.fillRoundedRectangle (inner, (float) borderSize);
        g.setColour (dragOver ? dropMarkColour : frameColour.withAlpha (current ? 1.0f : 0.5f));
        g.drawRoundedRectangle (inner, (float) borderSize, 2.0f);
    }

    layOutName (inner);
    g.setColour (style.inkColour());
    nameGlyphs.draw (g);
}

bool Gesture::looksPlain() const
{
    const auto shown = [] (const std::unique_ptr<EnvelopeEditor>& editor) { return editor != nullptr && editor->isVisible(); };

    return ! (hovered || selected || highlighted || dragOver || editing)
           && pitchEditor->isPassive() && pitchEditor->isVisible() && pitchEditor->getPosition().isOrigin()
           && ! shown (amplitudeEditor) && (border == nullptr || ! border->isVisible())
           && getAlpha() == 1.0f && pitchEditor->getAlpha() == 1.0f
           && ! isTransformed() && ! pitchEditor->isTransformed()
           && getComponentEffect() == nullptr && pitchEditor->getComponentEffect() == nullptr;
}

bool Gesture::paintIntoLayerPicture (juce::Graphics& g)
{
    auto* layer = getLayer();
    const auto* target = layer != nullptr ? layer->getPictureTarget() : nullptr;
    if (target == nullptr || ! looksPlain())
        return false;

    // What the component would paint, in its order: the name, then the pitch editor's curve.
    const auto offset = getPosition();
    const PixelPainting::Target part { target->pixels, (g.getClipBounds() + offset).getIntersection (target->clip) };
    if (part.clip.isEmpty())
        return true;

    const auto& style = layer->getDisplayStyle();
    takeInkOf (style);
    if (! style.onlyPitchCurvesAreDisplayed)
    {
        layOutName (innerArea (*this));
        if (! nameGlyphs.drawInto (part, offset, style.inkColour()))
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.setColour (style.inkColour());
            nameGlyphs.draw (g);
        }
    }

    if (! pitchEditor->paintCurveInto (part, offset))
    {
        juce::Graphics::ScopedSaveState saved (g);
        pitchEditor->paintEntireComponent (g, false);
    }

    return true;
}

bool Gesture::hitTest (int x, int y)
{
    // With any tool but select, clicks reach the layer beneath.
    return AppServices::currentTool() == CanvasTool::select && juce::Component::hitTest (x, y);
}

//==============================================================================
void Gesture::mouseEnter (const juce::MouseEvent&)
{
    if (! editing)
        setHovered (true);
}

void Gesture::mouseExit (const juce::MouseEvent&)
{
    // Moving onto the resize edge is no exit; leaving the edge outwards is (the edge tells).
    if (! editing && ! isMouseOver (true))
        setHovered (false);
}

void Gesture::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    popupOnRelease = modifiers.isCtrlDown();
}

juce::Array<Gesture*> Gesture::gesturesMovedWith() const
{
    juce::Array<Gesture*> gestures;
    auto* layer = getLayer();
    if (layer == nullptr)
        return gestures;

    if (const int group = getGroup(); group > 0)
        gestures = layer->getHub().getGesturesInGroup (group);
    else if (layer->getLassoSelection().isSelected (const_cast<Gesture*> (this)))
        gestures = layer->getLassoSelection().getItemArray();

    if (gestures.isEmpty())
        gestures.add (const_cast<Gesture*> (this));
    return gestures;
}

void Gesture::mouseDown (const juce::MouseEvent& e)
{
    auto* layer = getLayer();

    if (e.mods.isRightButtonDown() && layer != nullptr)
    {
        const int trackNumber = (int) layer->getHub().getTracksTree().getProperty (IDs::SelectedTrack, 0);
        showMenu (4, trackNumber, e.getScreenPosition());
        popupOnRelease = false;
    }

    if (AppServices::currentTool() != CanvasTool::select || layer == nullptr)
        return;

    auto& hub = layer->getHub();
    if (! selected)
    {
        layer->clearSelection();
        hub.setCurrentGesture (this);
    }

    if (const int group = getGroup(); group > 0)
        for (auto* member : hub.getGesturesInGroup (group))
            member->setHighlighted (true);

    lastDragPosition = e.getEventRelativeTo (layer).position.roundToInt();
    minMidicsAtPress = getMinMidics();
    duplicateOnDrag = e.mods.isAltDown();

    // What is dragged is what the release moves in the document.
    movingSet.clearQuick();
    for (auto* gesture : gesturesMovedWith())
        movingSet.add (gesture);
}

void Gesture::mouseDrag (const juce::MouseEvent& e)
{
    auto* layer = getLayer();
    if (AppServices::currentTool() != CanvasTool::select || layer == nullptr)
        return;

    const auto position = e.getEventRelativeTo (layer).position.roundToInt();
    if (position == lastDragPosition && ! duplicateOnDrag)
        return;

    if (duplicateOnDrag)
    {
        // The copy stays where the gesture was; this one goes on moving.
        duplicateOnDrag = false;
        layer->getHub().getGesturesTree().appendChild (makeDuplicateTree (-1.0, -1.0), AudioMediator::getUndoManagerForWrites());
    }

    const auto offset = position - lastDragPosition;
    lastDragPosition = position;

    for (auto& moving : movingSet)
        if (auto* gesture = moving.get())
            gesture->setTopLeftPosition (gesture->getPosition() + offset);
}

void Gesture::mouseUp (const juce::MouseEvent& e)
{
    if (popupOnRelease)
    {
        showMenu (3, 0, e.getScreenPosition());
        popupOnRelease = false;
    }

    duplicateOnDrag = false;

    auto* layer = getLayer();
    if (AppServices::currentTool() != CanvasTool::select || layer == nullptr)
        return;

    const auto pressed = e.getEventRelativeTo (layer).mouseDownPosition;
    const auto released = e.getEventRelativeTo (layer).position;

    juce::Array<Gesture*> moved;
    for (auto& moving : movingSet)
        if (auto* gesture = moving.get())
            moved.add (gesture);
    movingSet.clearQuick();

    if (juce::roundToInt (pressed.getDistanceFrom (released)) <= commitDistance)
    {
        // Nothing is committed: what the drag moved goes back to where the document has it.
        for (auto* gesture : moved)
            gesture->updateBounds();
        layer->repaint();
        return;
    }

    const double newStart = layer->xToTime ((float) (getX() + borderSize));
    const double newLowest = layer->yToMidics ((float) (getBottom() - borderSize));
    double dt = newStart - getCueTime();
    double dp = newLowest - minMidicsAtPress;

    // A drag past the canvas's ends stops there: at 0 and 3600 s, at 0 midics and 20 kHz.
    double earliest = getCueTime(), latest = earliest, lowest = getMinMidics(), highest = getMaxMidics();
    for (auto* gesture : moved)
    {
        earliest = juce::jmin (earliest, gesture->getCueTime());
        latest = juce::jmax (latest, gesture->getCueTime() + gesture->getCueLength());
        lowest = juce::jmin (lowest, gesture->getMinMidics());
        highest = juce::jmax (highest, gesture->getMaxMidics());
    }
    dt = limitedOffset (dt, earliest, latest, 0.0, (double) VisibleArea::pieceEnd);
    dp = limitedOffset (dp, lowest, highest, lowestMovePitch, highestMovePitch);

    for (auto* gesture : moved)
    {
        gesture->moveBy (dt, dp);
        gesture->updateBounds();
    }
}

void Gesture::mouseDoubleClick (const juce::MouseEvent&)
{
    if (AppServices::currentTool() == CanvasTool::select && ! selected)
        activateEditors();
}

//==============================================================================
void Gesture::moveBy (double seconds, double semitones)
{
    write (state, IDs::CueTime, getCueTime() + seconds);
    write (state, IDs::MinMidics, getMinMidics() + semitones);
    write (state, IDs::MaxMidics, getMaxMidics() + semitones);
}

void Gesture::commitResize()
{
    auto* layer = getLayer();
    if (layer == nullptr)
        return;

    // A click on the edge that did not change the width changes nothing.
    if (getBounds() == boundsOnLayer (layer->getVisibleArea(), layer->getWidth(), layer->getHeight()))
        return;

    const double length = layer->xToTime ((float) (getRight() - borderSize)) - layer->xToTime ((float) (getX() + borderSize));
    const double onePixel = layer->getWidth() > 0 ? (double) layer->getVisibleArea().getWidth() / layer->getWidth() : 0.0;
    const double longest = juce::jmax (onePixel, (double) VisibleArea::pieceEnd - getCueTime());
    write (state, IDs::CueLength, juce::jlimit (onePixel, longest, length));
}

//==============================================================================
juce::PopupMenu Gesture::makeMenu (int numItems)
{
    juce::PopupMenu menu;
    menu.addItem (createGroupItem, TRANS ("Create Group with selected Gestures"));
    menu.addItem (breakGroupItem, TRANS ("Break selected group"));
    menu.addItem (editGestureItem, TRANS ("Edit this gesture"));
    if (numItems > 3)
        menu.addItem (assignTrackItem, TRANS ("Assign to currently selected Track"));
    return menu;
}

void Gesture::showMenu (int numItems, int trackNumber, juce::Point<int> screenPosition)
{
    // Where the user clicked, not under the whole gesture.
    makeMenu (numItems)
        .showMenuAsync (WindowPlacement::menuBesidePointer (screenPosition),
                        [gesture = SafePointer<Gesture> (this), trackNumber] (int chosen)
                        {
                            if (gesture != nullptr)
                                gesture->performMenuItem (chosen, trackNumber);
                        });
}

void Gesture::performMenuItem (int itemId, int trackNumber)
{
    switch (itemId)
    {
        case createGroupItem: groupSelectedGestures(); break;
        case breakGroupItem:  breakGroup(); break;
        case editGestureItem: activateEditors(); break;
        case assignTrackItem: assignTrack (trackNumber, true); break;
        default: break;
    }
}

void Gesture::groupSelectedGestures()
{
    auto* layer = getLayer();
    if (layer == nullptr)
        return;

    auto& hub = layer->getHub();
    int newGroup = 0;

    for (auto* gesture : layer->getLassoSelection().getItemArray())
    {
        if (gesture->getGroup() != 0)
            continue;

        if (newGroup == 0)
            newGroup = hub.getFirstFreeGroupNumber();

        // With every number in use a new group would merge into another one.
        if (newGroup > 32)
        {
            if (layer->showMessage != nullptr)
                layer->showMessage (TRANS ("No free group"), TRANS ("Every group number from 1 to 32 is in use: break a group first."));
            return;
        }

        gesture->setGroup (newGroup);
    }

    // The gesture list rebuilds its group rows on the hub's change message.
    hub.sendChangeMessage();
    layer->repaint();
}

void Gesture::breakGroup()
{
    const int group = getGroup();
    auto* layer = getLayer();
    if (group == 0 || layer == nullptr)
        return;

    for (auto* gesture : layer->getHub().getGesturesInGroup (group))
        gesture->setGroup (0);

    layer->getHub().sendChangeMessage();
}
