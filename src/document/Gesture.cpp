/*
 * Keeps one drawn gesture, a pitch and an amplitude curve placed in a range of time and pitch, in
 * step with the ValueTree that stores it. A gesture starts either from a stored tree, whose values
 * are checked before they are taken over, or from the points of a stroke, which are normalised to
 * 0 ... 1 and written to a new tree. Later edits go to the tree, with undo, and the tree callbacks
 * bring the changed value back into the members, so undo and redo take the same path as an edit.
 * Readers of pitch map the normalised curve back onto the gesture's range.
 */
#include "document/Gesture.h"

#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/FileNumbers.h"
#include "document/GestureStoredNumbers.h"

#include <cmath>
#include <optional>

using namespace gesture_numbers;

namespace
{
// Both texts are stored in gesture trees as the synth method. If sampleMethod changed, readTree
// would no longer take the trees that hold the old text for sample gestures.
const juce::String oscillatorMethod ("BasicOscillator");
const juce::String sampleMethod ("ResynthFromSampleV2");

// A pitch curve spans 0 ... 1 over the gesture's range and an amplitude curve is a gain: a little
// beyond is kept, more could only be damage.
constexpr double lowestPitchValue = -1.0, highestPitchValue = 2.0;
// Applied on both sides of zero: stored amplitudes are read within -1000 ... 1000.
constexpr double maximumAmplitude = 1000.0;

/** A cue length: a real beyond the longest is cut to it, as a length is wherever it is edited;
    one that cannot be read, or is not finite, is 0. */
double readCueLength (const juce::var& value)
{
    // Read without a maximum on purpose: readReal gives its fallback for a number out of range, so
    // a length that is too long would become 0 instead of the longest one. As it is, 1e300 becomes
    // maximumSeconds and -2 becomes 0.
    const auto length = FileNumbers::readReal (value, 0.0);
    return juce::jlimit (0.0, maximumSeconds, length);
}

} // namespace

//==============================================================================
Gesture::Gesture()
    : pitchEditor (std::make_unique<EnvelopeEditor> (juce::Colour (0xffdb7093)))
{
}

Gesture::Gesture (const juce::ValueTree& gestureTree)
    : Gesture (gestureTree, StoredValues::read (gestureTree))
{
}

Gesture::Gesture (const juce::ValueTree& gestureTree, StoredValues stored)
    : Gesture()
{
    // Set before readTree, which may write a new UUID or a default synth method into it. A
    // ValueTree is a handle, so these writes reach the caller's tree too.
    state = gestureTree;
    readTree (std::move (stored));
    setUpSound (true, synthMethod);
}

Gesture::Gesture (const juce::String& soundPortablePath, const juce::Array<juce::Point<float>>& drawnPoints)
    : Gesture()
{
    // The order matters: makeNewTree stores the uuid and buildFromPoints the synth method, so both
    // are set before those calls. fillingNewTree is cleared last, so that what goes through
    // write() until then leaves no undo records.
    synthMethod = oscillatorMethod;
    uuid = juce::Uuid();
    state = makeNewTree();
    buildFromPoints (drawnPoints);
    setUpSound (false, soundPortablePath);
    fillingNewTree = false;
}

Gesture::Gesture (AudioMosaic::Ptr sample, const juce::Array<juce::Point<float>>& drawnPoints)
    : Gesture()
{
    synthMethod = sampleMethod;
    sampleGesture = true;
    audioMosaic = sample;
    uuid = juce::Uuid();
    state = makeNewTree();
    buildFromPoints (drawnPoints);
    // A null sample is accepted and gives an empty sound name.
    setUpSound (false, sample != nullptr ? sample->getName() : juce::String());
    fillingNewTree = false;
}

Gesture::~Gesture()
{
    // These two run first, while all members still exist.
    leaveLayer();
    detachVoice();

    // The broadcasters and the tree keep plain pointers to their listeners, and the shared sample
    // and tree may outlive this gesture: a registration left behind would call into a destroyed
    // object. The pitch editor needs no null check, as the default constructor that the others
    // delegate to creates it.
    if (audioMosaic != nullptr)
        audioMosaic->removeChangeListener (this);
    if (border != nullptr)
        border->removeChangeListener (this);
    if (amplitudeEditor != nullptr)
        amplitudeEditor->removeChangeListener (this);
    pitchEditor->removeChangeListener (this);
    // Turns the weak references to this gesture into null before its members are destroyed.
    masterReference.clear();
    state.removeListener (this);
}

//==============================================================================
juce::ValueTree Gesture::makeNewTree()
{
    // A new tree is filled without undo: it is not in the document yet, and the undo of its
    // creation takes it out of the document whole, so that redo puts it back as it was made.
    // Undoing each of its first values as well would cost a record per value for nothing.
    fillingNewTree = true;
    juce::ValueTree tree (IDs::Gesture);
    tree.setProperty (IDs::UUID, uuid.toString(), nullptr);
    return tree;
}

juce::UndoManager* Gesture::undoForWrites() const
{
    // A null undo manager makes a ValueTree change without recording it.
    return fillingNewTree ? nullptr : AudioMediator::getUndoManagerForWrites();
}

void Gesture::write (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value) const
{
    // `tree` is a copied handle to the same node, which is how a const method can change the
    // stored state. The members are not touched here; valueTreePropertyChanged updates them.
    tree.setProperty (property, value, undoForWrites());
}

juce::Array<juce::Point<float>> Gesture::usableStrokePoints (const juce::Array<juce::Point<float>>& drawnPoints)
{
    // Non-finite points are dropped first, so the duration is judged by the points that remain.
    // Only the first and last x are compared: a stroke that ends earlier than it began is refused
    // as well, while points between are kept in their order whatever their x.
    juce::Array<juce::Point<float>> points;
    for (const auto& p : drawnPoints)
        if (std::isfinite (p.x) && std::isfinite (p.y))
            points.add (p);

    // A stroke without duration (one point, or a pen that did not move in time) has no time axis
    // to normalise onto: it would put NaN into the curve and the file, and play for no time.
    if (points.size() < 2 || ! (points.getLast().x - points.getFirst().x > 0.0f))
        points.clear();

    return points;
}

void Gesture::buildFromPoints (const juce::Array<juce::Point<float>>& strokePoints)
{
    // Returns before anything is written when the stroke is unusable, leaving the curve empty and
    // the range as it was.
    const auto drawnPoints = usableStrokePoints (strokePoints);
    if (drawnPoints.isEmpty())
        return;

    const float start = drawnPoints.getFirst().x;
    const float length = drawnPoints.getLast().x - start;

    float low = drawnPoints.getFirst().y, high = low;
    for (const auto& p : drawnPoints)
    {
        low = juce::jmin (low, p.y);
        high = juce::jmax (high, p.y);
    }

    // The y values are divided by high - low below, and a flat stroke would make that 0 / 0.
    widenNarrowRange (low, high);

    cueTime = (double) start;
    cueLength = (double) length;

    // With points (2, 60), (3, 66) and (4, 62), and a range left at 60 ... 66, the start is 2 and
    // the length 2, so the second point becomes (0.5, 1). The range stored below is the one
    // divided by here, so pitchFromCurve gives back the drawn pitch.
    for (const auto& p : drawnPoints)
        pitchEnvelope.addPoint ((double) (p.x - start) / (double) length, (double) ((p.y - low) / (high - low)));

    minMidics = (double) low;
    maxMidics = (double) high;

    write (state, IDs::CueTime, cueTime.load());
    write (state, IDs::CueLength, cueLength.load());
    write (state, IDs::MinMidics, minMidics.load());
    write (state, IDs::MaxMidics, maxMidics.load());
    write (state, IDs::GestureSynthMethod, synthMethod);
    writeCurve (pitchEnvelope, IDs::Pitch, undoForWrites());
}

Gesture::StoredValues Gesture::StoredValues::read (const juce::ValueTree& tree)
{
    // Neither changes the tree nor asks the hub. What needs either is left to readTree, which
    // learns from an empty optional that a value was missing and from the two flags that older
    // data has to be dealt with.
    StoredValues stored;

    // Malformed text and the null UUID are both left out, so that readTree makes a new identity.
    if (auto parsed = uuidFromWrittenText (tree.getProperty (IDs::UUID).toString()); parsed.has_value() && ! parsed->isNull())
        stored.uuid = parsed;

    // A track that is present but unreadable or out of range becomes 0, while a missing one leaves
    // the gesture's default alone.
    if (tree.hasProperty (IDs::AssignedTrack))
        stored.assignedTrack = FileNumbers::readInt (tree.getProperty (IDs::AssignedTrack), 0, 0, maximumTrack);

    using Curve = Envelope<double, double>;
    stored.amplitudePoints = Curve::readPointsFromTree (tree.getChildWithName (IDs::Amplitude), -maximumAmplitude, maximumAmplitude);
    stored.pitchPoints = Curve::readPointsFromTree (tree.getChildWithName (IDs::Pitch), lowestPitchValue, highestPitchValue);

    stored.cueTime = readSeconds (tree.getProperty (IDs::CueTime), 0.0);
    stored.cueLength = readCueLength (tree.getProperty (IDs::CueLength));

    // A tree without its own pitch limits may hold them in this child as Start and End; each limit
    // is looked up separately. If the child is missing too, its properties read as void.
    const auto displayed = tree.getChildWithName (IDs::DisplayedMidics);
    stored.minMidics = readMidics (tree.hasProperty (IDs::MinMidics) ? tree.getProperty (IDs::MinMidics)
                                                                     : displayed.getProperty (IDs::Start), 0.0);
    stored.maxMidics = readMidics (tree.hasProperty (IDs::MaxMidics) ? tree.getProperty (IDs::MaxMidics)
                                                                     : displayed.getProperty (IDs::End), 0.0);

    stored.sound = { tree.getProperty (IDs::OriginalFile).toString(),
                     locationFromName (tree.getProperty (IDs::OriginalLocation).toString()) };

    if (tree.hasProperty (IDs::GestureSynthMethod))
        stored.synthMethod = tree.getProperty (IDs::GestureSynthMethod).toString();

    stored.displayName = tree.getProperty (IDs::DisplayName).toString();

    // A caret may be stored as the literal text "&#94;": "x&#94;2" becomes "x^2".
    if (tree.hasProperty (IDs::SynthExpression))
        stored.synthExpression = tree.getProperty (IDs::SynthExpression).toString().replace ("&#94;", "^").toStdString();

    stored.holdsTimeStretch = tree.hasProperty (IDs::TimeStretch);
    stored.holdsDrawnPitchValues = tree.getChildWithName (IDs::DrawnPitchValues).isValid();
    return stored;
}

void Gesture::readTree (StoredValues stored)
{
    // The hub may be null: then the identity cannot be checked for duplicates and no sample is
    // looked up.
    auto* hub = runningHub();

    // Every gesture needs an identity of its own that the document can find it by: a missing,
    // malformed or already used "UUID" is replaced.
    if (stored.uuid.has_value() && (hub == nullptr || hub->findGesture (*stored.uuid) == nullptr))
    {
        uuid = *stored.uuid;
    }
    else
    {
        uuid = juce::Uuid();
        // Written without undo, so that no undo step can bring a missing or duplicate identity
        // back.
        state.setProperty (IDs::UUID, uuid.toString(), nullptr);
    }

    if (stored.assignedTrack.has_value())
        assignedTrack = *stored.assignedTrack;

    if (stored.synthMethod.has_value())
    {
        synthMethod = std::move (*stored.synthMethod);
        // A method that is stored but empty also means a sample gesture. It stays empty in the
        // tree; only a missing one is written, in the branch below.
        sampleGesture = synthMethod.isEmpty() || synthMethod == sampleMethod;
    }
    else
    {
        synthMethod = sampleMethod;
        write (state, IDs::GestureSynthMethod, synthMethod);
        sampleGesture = true;
    }

    if (sampleGesture && hub != nullptr)
        audioMosaic = hub->getAudioMosaic (AssetPath::toPortableString (stored.sound));

    amplitudeEnvelope.setPoints (std::move (stored.amplitudePoints));
    pitchEnvelope.setPoints (std::move (stored.pitchPoints));

    displayName = std::move (stored.displayName);

    cueTime = stored.cueTime;
    cueLength = stored.cueLength;
    minMidics = stored.minMidics;
    maxMidics = stored.maxMidics;

    if (stored.holdsTimeStretch)
        state.removeProperty (IDs::TimeStretch, AudioMediator::getUndoManagerForWrites());

    if (stored.synthExpression.has_value())
        synthExpression = std::move (*stored.synthExpression);

    if (stored.holdsDrawnPitchValues)
        convertDrawnPitchValues();
}

int Gesture::getGroup() const
{
    // Read from the tree at each call, with no member beside it, so undo needs no handling for it
    // in valueTreePropertyChanged. A missing group is 0.
    return FileNumbers::readInt (state.getProperty (IDs::Group), 0);
}

void Gesture::setGroup (int group)
{
    write (state, IDs::Group, group);
}

void Gesture::setDisplayName (const juce::String& newName)
{
    // Changing the tree is enough: valueTreePropertyChanged then updates displayName and tells the
    // hub.
    write (state, IDs::DisplayName, newName);
}

juce::String Gesture::getDisplayName() const
{
    // Asks for the property's presence, so a name stored as empty stays empty and only a missing
    // one is "unnamed".
    if (const auto* name = state.getPropertyPointer (IDs::DisplayName))
        return name->toString();

    return "unnamed";
}
//==============================================================================
juce::ValueTree Gesture::makeDuplicateTree (double time, double pitch) const
{
    // A deep copy outside the document, so it is changed without undo. A negative time or pitch
    // means that the original's is kept.
    auto copy = state.createCopy();
    copy.setProperty (IDs::UUID, juce::Uuid().toString(), nullptr);

    auto name = getDisplayName();
    if (auto* hub = runningHub())
        name = hub->makeUniqueGestureName (name);
    copy.setProperty (IDs::DisplayName, name, nullptr);

    if (time >= 0.0)
        copy.setProperty (IDs::CueTime, time, nullptr);

    if (pitch >= 0.0)
    {
        // `pitch` becomes the middle of the range and the width is kept: 60 ... 64 moved to 70 has
        // a half of 2 and becomes 68 ... 72. Without stored limits the range starts from 50 ...
        // 53.
        const double low = readMidics (copy.getProperty (IDs::MinMidics, 50.0), 50.0);
        const double high = readMidics (copy.getProperty (IDs::MaxMidics, low + 3.0), low + 3.0);
        const double half = (high - low) / 2.0;
        copy.setProperty (IDs::MinMidics, pitch - half, nullptr);
        copy.setProperty (IDs::MaxMidics, pitch + half, nullptr);
    }

    return copy;
}

double Gesture::getPitchAt (double localTime) const
{
    // `localTime` is on the curve's own axis, where a drawn gesture spans 0 ... 1, and not in
    // seconds.
    return pitchFromCurve (pitchEnvelope.getValueAt (localTime));
}

double Gesture::pitchFromCurve (double curveValue) const noexcept
{
    // In a range of 60 ... 72 a curve value of 0.5 gives 66. Values a little outside 0 ... 1 are
    // kept when a curve is read, so the result may leave the range: 2 gives 84. `low` is taken
    // once, so both terms use the same number even if the limit changes meanwhile.
    const double low = getMinMidics(), high = getMaxMidics();
    return low + curveValue * (high - low);
}

double Gesture::getAmplitudeAt (double localTime) const
{
    return amplitudeEnvelope.getValueAt (localTime);
}

bool Gesture::hasCurves() const
{
    return pitchEnvelope.getNumPoints() > 0 && amplitudeEnvelope.getNumPoints() > 0;
}

bool Gesture::getCurvesAt (double localTime, double& pitch, double& amplitude) const
{
    // Does the work of hasCurves, getPitchAt and getAmplitudeAt with one lookup for each curve.
    // Both results are set even when it returns false, which means that at least one curve has no
    // points.
    const auto pitchCurve = pitchEnvelope.findValueAt (localTime);
    const auto amplitudeCurve = amplitudeEnvelope.findValueAt (localTime);
    // An empty curve reads as getValueAt() reads it.
    constexpr auto empty = Envelope<double, double>::valueWithoutPoints;
    pitch = pitchFromCurve (pitchCurve.value_or (empty));
    amplitude = amplitudeCurve.value_or (empty);
    return pitchCurve.has_value() && amplitudeCurve.has_value();
}

juce::Rectangle<float> Gesture::getArea() const
{
    // The y is the lowest pitch, so what the framework calls the rectangle's top edge is the low
    // end of the range.
    return { (float) getCueTime(), (float) getMinMidics(), (float) getCueLength(), (float) (getMaxMidics() - getMinMidics()) };
}

//==============================================================================
void Gesture::writeCurve (Envelope<double, double>& curve, const juce::Identifier& childType, juce::UndoManager* undo)
{
    auto child = state.getChildWithName (childType);
    if (child.isValid())
    {
        curve.writeToTree (child, undo);
        return;
    }

    // A new curve child is filled before it joins the tree, so the tree listener never sees it
    // empty (it would read the empty child back into the curve).
    child = juce::ValueTree (childType);
    // Filled without undo because adding the child below is the recorded step: undoing it takes
    // the curve out whole.
    curve.writeToTree (child, nullptr);
    state.appendChild (child, undo);
}

void Gesture::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    // An editor or border that does not exist yet is a null pointer and cannot equal the
    // broadcaster, so the branches below need no null check.
    if (audioMosaic != nullptr && broadcaster == audioMosaic.get())
    {
        completeEnvelopes();
    }
    else if (broadcaster == amplitudeEditor.get())
    {
        // The envelope already holds the edit when its editor reports it, so this goes from
        // envelope to tree. The tree callbacks then read the stored points back through the same
        // limits as a loaded curve.
        writeCurve (amplitudeEnvelope, IDs::Amplitude, AudioMediator::getUndoManagerForWrites());
        completeEnvelopes();
    }
    else if (broadcaster == pitchEditor.get())
    {
        writeCurve (pitchEnvelope, IDs::Pitch, AudioMediator::getUndoManagerForWrites());
        completeEnvelopes();
    }
    else if (broadcaster == border.get())
    {
        commitResize();
    }
}
void Gesture::curveChildChanged (const juce::ValueTree& changed)
{
    const auto amplitudeChild = state.getChildWithName (IDs::Amplitude);
    const auto pitchChild = state.getChildWithName (IDs::Pitch);

    auto liesIn = [&changed] (const juce::ValueTree& curveChild)
    {
        // An invalid child must not match, since two invalid trees compare as equal.
        return curveChild.isValid() && (changed == curveChild || changed.isAChildOf (curveChild));
    };

    // The second condition covers a curve child that was just removed, for instance by undoing its
    // creation: it no longer lies in `state`, so it is known by its type, and the curve is read
    // from an invalid tree. If another child of that type is still there, the removal is ignored.
    if (liesIn (amplitudeChild) || (changed.hasType (IDs::Amplitude) && ! amplitudeChild.isValid()))
        amplitudeEnvelope.readFromTree (amplitudeChild, -maximumAmplitude, maximumAmplitude);
    else if (liesIn (pitchChild) || (changed.hasType (IDs::Pitch) && ! pitchChild.isValid()))
        pitchEnvelope.readFromTree (pitchChild, lowestPitchValue, highestPitchValue);
    else
        return;

    completeEnvelopes();
    repaint();
}

void Gesture::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The callback also reports changes deeper in the tree, such as a moved curve point.
    if (tree != state)
    {
        curveChildChanged (tree);
        return;
    }

    bool boundsChanged = false;

    if (property == IDs::DisplayName)
    {
        // getDisplayName reads the tree, which already has the new name, while the member still
        // has the old one. The exchange updates the member and yields the name the hub has to be
        // told about.
        const auto oldName = std::exchange (displayName, getDisplayName());
        if (auto* hub = runningHub())
            hub->gestureRenamed (*this, oldName);
    }
    else if (auto* member = property == IDs::CueTime   ? &cueTime
                          : property == IDs::CueLength ? &cueLength
                          : property == IDs::MinMidics ? &minMidics
                          : property == IDs::MaxMidics ? &maxMidics
                                                       : nullptr)
    {
        // Only the property that changed: an older tree's range may come from elsewhere.
        *member = property == IDs::CueLength ? readCueLength (state.getProperty (property))
                : property == IDs::CueTime   ? readSeconds (state.getProperty (property), 0.0)
                                             : readMidics (state.getProperty (property), 0.0);
        // The value went through the same readers as in StoredValues::read, so an edited or undone
        // bound keeps to the same limits as a loaded one.
        boundsChanged = true;
    }
    else if (property == IDs::OriginalFile || property == IDs::OriginalLocation)
    {
        // A dropped sound writes both; undo puts both back. Either may come first.
        rebindSample();
    }
    else if (property == IDs::AssignedTrack)
    {
        followAssignedTrack();
    }

    if (boundsChanged)
        completeEnvelopes();

    repaint();
}

void Gesture::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Points appended or a curve child put back (an edit, undo or redo).
    curveChildChanged (parent == state ? child : parent);
}

void Gesture::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // When a curve loses a point, the parent is passed on: the removed point no longer lies under
    // the curve and would not be recognised. When the curve child itself was removed, the child is
    // passed.
    curveChildChanged (parent == state ? child : parent);
}

//==============================================================================
bool Gesture::isGestureTree (const juce::ValueTree& tree)
{
    return tree.hasType (IDs::Gesture);
}

juce::String Gesture::getGestureTreeUuid (const juce::ValueTree& gestureTree)
{
    // The text as stored, unchecked, and empty when there is none; uuidFromWrittenText tells
    // whether it is a usable identity.
    return gestureTree.getProperty (IDs::UUID).toString();
}

std::optional<juce::Uuid> Gesture::uuidFromWrittenText (const juce::String& text)
{
    // Accepts exactly the form that Uuid::toString writes, 32 lowercase hexadecimal digits, so
    // that an accepted text and the identity made from it match when compared as text. Capitals,
    // dashes and braces are refused.
    const auto digitValue = [] (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9' ? (int) (c - '0') : c >= 'a' && c <= 'f' ? (int) (c - 'a') + 10 : -1;
    };

    juce::uint8 bytes[16];
    auto p = text.getCharPointer();

    for (auto& byte : bytes)
    {
        // "f3" gives 15 * 16 + 3 = 243. The second digit is not read when the first is bad: the
        // first may have been the end of the text, and reading on would go past it.
        const auto high = digitValue (p.getAndAdvance());
        const auto low = high < 0 ? -1 : digitValue (p.getAndAdvance());
        if (low < 0)
            return std::nullopt;

        byte = (juce::uint8) (high * 16 + low);
    }

    // A 33rd character makes the text malformed, even after 32 good digits.
    if (! p.isEmpty())
        return std::nullopt;

    return juce::Uuid (bytes);
}
