// The row component of the gesture list: what a row shows, how it is painted, and the press,
// drag and rename that start from it.
#include "canvas/GestureList.h"

#include "app/AppServices.h"
#include "canvas/DisplayArea.h"
#include "document/AudioMediator.h"
#include "document/DocumentNames.h"

using ListItem = GestureList::GestureListModel::ListItem;

namespace
{
/** Whether a gesture other than `gesture` bears `name`. */
bool nameIsTakenByAnother (AudioMediator& hub, const Gesture* gesture, const juce::String& name)
{
    for (auto* other : hub.getGestureComponents())
        if (other != gesture && other->getDisplayName() == name)
            return true;

    return false;
}
} // namespace

ListItem::ListItem (GestureListModel& owner) : model (owner)
{
    label.setFont (juce::Font (13.0f));
    label.setBorderSize ({ 0, 2, 0, 2 });
    label.setMinimumHorizontalScale (1.0f);
    label.addListener (this);
    addAndMakeVisible (label);
}

ListItem::~ListItem()
{
    label.removeListener (this);
}

void ListItem::setRow (int row)
{
    // A row past the last keeps what it showed: it lies outside the list's content.
    auto* shown = gesture.get();
    if (const auto content = model.lookUpRow (row))
    {
        group = content->group;
        header = content->isHeader();
        shown = model.getGestureAt (*content);
    }

    // The row now shows another gesture (or none): a rename typed for the old one is dropped
    // rather than given to the new one.
    if (label.isBeingEdited() && shown != gesture.get())
        label.hideEditor (true);

    gesture = shown;

    // A header's name is no editor: a press on it is a press on the header, which opens or
    // closes the group; a gesture's name takes its presses to open the editor.
    label.setInterceptsMouseClicks (! header, ! header);

    if (header)
    {
        label.setEditable (false);
        label.setText (TRANS ("Group #") + juce::String (group), juce::dontSendNotification);
    }
    else if (! label.isBeingEdited())
    {
        label.setEditable (shown != nullptr, false, false);
        label.setText (shown != nullptr ? shown->getDisplayName() : juce::String(), juce::dontSendNotification);
    }

    label.setColour (juce::Label::textColourId, getTextColour());
    resized();
    repaint();
}

int ListItem::getIndent() const
{
    return ! header && group > 0 ? juce::jmin (getWidth(), 10) : 0;
}

juce::Rectangle<int> ListItem::labelBounds (int width, int height, int indent)
{
    return { indent + 6, 6, (int) (0.6 * (width - indent)), juce::jmax (0, height - 12) };
}

void ListItem::resized()
{
    label.setBounds (labelBounds (getWidth(), getHeight(), getIndent()));
}

juce::String ListItem::getDragDescription() const
{
    if (header)
        return group > 0 ? "%group:" + juce::String (group) : juce::String();

    if (auto* g = gesture.get())
        return "%gesture:" + g->getUuidText();

    return {};
}

juce::String ListItem::getRightHandText() const
{
    if (header)
    {
        const auto entry = model.getGroups().find (group);
        const auto count = entry != model.getGroups().end() ? (int) entry->second.gestures.size() : 0;
        return count == 0 ? TRANS ("No Gestures") : juce::String (count) + TRANS (" Gestures");
    }

    if (auto* g = gesture.get())
        return juce::String (g->getCueTime(), 2) + " s";

    return {};
}

juce::Colour ListItem::getRowColour() const
{
    auto* shown = gesture.get();
    return AudioMediator::getGroupColour (header || shown == nullptr ? group : shown->getGroup());
}

juce::Colour ListItem::getFillColour() const
{
    const bool current = ! header && gesture != nullptr && gesture.get() == model.getHub().getCurrentGesture();
    return getRowColour().withAlpha (current ? 0.5f : 0.2f);
}

juce::Colour ListItem::getTextColour() const
{
    // Contrasting with what is seen: the translucent fill over the list's background.
    return findColour (juce::ListBox::backgroundColourId, true).overlaidWith (getFillColour()).contrasting (1.0f);
}

void ListItem::paint (juce::Graphics& g)
{
    if (! header && gesture == nullptr)
        return;   // its gesture is gone; the next rebuild of the rows repairs the row

    const int indent = getIndent();
    const juce::Rectangle<float> frame ((float) indent + 3.0f, 3.0f, (float) juce::jmax (0, getWidth() - indent - 6),
                                        (float) juce::jmax (0, getHeight() - 6));
    g.setColour (getFillColour());
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (getRowColour());
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    g.setColour (getTextColour());
    g.setFont (12.0f);
    g.drawText (getRightHandText(), indent + 8, 8, juce::jmax (0, getWidth() - indent - 16), juce::jmax (0, getHeight() - 16),
                juce::Justification::centredRight, true);
}

//==============================================================================
void ListItem::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;

    auto* shown = gesture.get();
    if (header || shown == nullptr || ! model.getHub().getGestureComponents().contains (shown))
        return;

    model.getHub().setCurrentGesture (shown);
    showGestureOnCanvas (*shown);
}

void ListItem::showGestureOnCanvas (Gesture& shown)
{
    auto* canvas = AppServices::displayArea();
    if (auto* gestures = canvas != nullptr ? canvas->getDisplayGestures() : nullptr)
        gestures->showGesture (shown);
}

void ListItem::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted || event.getDistanceFromDragStart() < dragThreshold)
        return;

    // From here on the press is a drag, even where nothing can be dragged: its release opens or
    // closes no group.
    dragStarted = true;

    const auto description = getDragDescription();
    if (description.isEmpty())
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (description, this);
}

void ListItem::mouseUp (const juce::MouseEvent& event)
{
    if (header && group > 0 && ! dragStarted && ! event.mouseWasDraggedSinceMouseDown())
        model.toggleGroup (group);

    dragStarted = false;
}

void ListItem::labelTextChanged (juce::Label*)
{
    auto* renamed = gesture.get();
    auto& hub = model.getHub();
    if (header || renamed == nullptr || ! hub.getGestureComponents().contains (renamed))
        return;

    const auto current = renamed->getDisplayName();
    const auto wanted = label.getText().trim();

    // An empty name is refused, and a name another gesture bears is numbered: names stay unique.
    if (wanted.isEmpty() || wanted == current)
    {
        label.setText (current, juce::dontSendNotification);
        return;
    }

    const auto name = nameIsTakenByAnother (hub, renamed, wanted) ? hub.makeUniqueGestureName (wanted) : wanted;

    hub.getUndoManager().beginNewTransaction();
    renamed->getState().setProperty (IDs::DisplayName, name, &hub.getUndoManager());
    label.setText (name, juce::dontSendNotification);
}
