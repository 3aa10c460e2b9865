#include "document/Gesture.h"

#include "app/ScribtoneApp.h"
#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/FileNumbers.h"
#include "document/ResourceFolders.h"
#include "engine/GestureAudioSource.h"
#include "engine/SoundsPlayer.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
/** The identity a text names when it is in the form the program writes it (32 lower-case
    hexadecimal digits, as juce::Uuid::toString gives), else none. Read without the framework's
    parser, which builds a memory block for each: a document opens thousands of these. */
std::optional<juce::Uuid> uuidInWrittenForm (const juce::String& text)
{
    const auto digitValue = [] (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9' ? (int) (c - '0') : c >= 'a' && c <= 'f' ? (int) (c - 'a') + 10 : -1;
    };

    juce::uint8 bytes[16];
    auto p = text.getCharPointer();

    for (auto& byte : bytes)
    {
        const auto high = digitValue (p.getAndAdvance());
        const auto low = high < 0 ? -1 : digitValue (p.getAndAdvance());
        if (low < 0)
            return std::nullopt;

        byte = (juce::uint8) (high * 16 + low);
    }

    if (! p.isEmpty())
        return std::nullopt;

    return juce::Uuid (bytes);
}

const juce::String oscillatorMethod ("BasicOscillator");
const juce::String sampleMethod ("ResynthFromSampleV2");

constexpr double minimumDrawnSpan = 3.0;   // semitones

// Numbers are read from the tree without the framework's conversions (a file may hold anything),
// and beyond these ranges they are damage and take their defaults. The ranges keep everything a
// voice derives from them finite: the highest pitch a curve can reach within them (5 x 200
// midics) played for the longest cue at the largest gain still gives finite floats.
constexpr double maximumSeconds = 1.0e7;      // about four months
constexpr double maximumMidics = 200.0;       // 850 kHz: far beyond hearing either way
constexpr int maximumTrack = 65535;

// A pitch curve spans 0 ... 1 over the gesture's range and an amplitude curve is a gain: a little
// beyond is kept, more could only be damage.
constexpr double lowestPitchValue = -1.0, highestPitchValue = 2.0;
constexpr double maximumAmplitude = 1000.0;

double readSeconds (const juce::var& value, double fallback)
{
    return FileNumbers::readReal (value, fallback, -maximumSeconds, maximumSeconds);
}

/** A cue length: a real beyond the longest is cut to it, as a length is wherever it is edited;
    one that cannot be read, or is not finite, is 0. */
double readCueLength (const juce::var& value)
{
    const auto length = FileNumbers::readReal (value, 0.0);
    return juce::jlimit (0.0, maximumSeconds, length);
}

double readMidics (const juce::var& value, double fallback)
{
    return FileNumbers::readReal (value, fallback, -maximumMidics, maximumMidics);
}

/** A pitch range narrower than 3 semitones is widened about its centre. */
template <typename Number>
void widenNarrowRange (Number& low, Number& high)
{
    if (std::abs (high - low) < (Number) minimumDrawnSpan)
    {
        const Number centre = (high + low) / (Number) 2;
        low = centre - (Number) (minimumDrawnSpan / 2.0);
        high = centre + (Number) (minimumDrawnSpan / 2.0);
    }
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
    state = gestureTree;
    readTree (std::move (stored));
    setUpSound (true, synthMethod);
}

Gesture::Gesture (const juce::String& soundPortablePath, const juce::Array<juce::Point<float>>& drawnPoints)
    : Gesture()
{
    synthMethod = oscillatorMethod;
    uuid = juce::Uuid();
    state = makeNewTree();
    buildFromPoints (drawnPoints);
    setUpSound (false, soundPortablePath);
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
    setUpSound (false, sample != nullptr ? sample->getName() : juce::String());
}

Gesture::~Gesture()
{
    leaveLayer();
    detachVoice();

    if (audioMosaic != nullptr)
        audioMosaic->removeChangeListener (this);
    if (border != nullptr)
        border->removeChangeListener (this);
    if (amplitudeEditor != nullptr)
        amplitudeEditor->removeChangeListener (this);
    pitchEditor->removeChangeListener (this);
    masterReference.clear();
    state.removeListener (this);
}

//==============================================================================
juce::ValueTree Gesture::makeNewTree() const
{
    // The identity is written without undo and first, so that undo and redo, which replay the
    // other writes, give back the tree exactly as it was made.
    juce::ValueTree tree (IDs::Gesture);
    tree.setProperty (IDs::UUID, uuid.toString(), nullptr);
    return tree;
}

void Gesture::write (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value) const
{
    tree.setProperty (property, value, AudioMediator::getUndoManagerForWrites());
}

juce::Array<juce::Point<float>> Gesture::usableStrokePoints (const juce::Array<juce::Point<float>>& drawnPoints)
{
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

    widenNarrowRange (low, high);

    cueTime = (double) start;
    cueLength = (double) length;

    for (const auto& p : drawnPoints)
        pitchEnvelope.addPoint ((double) (p.x - start) / (double) length, (double) ((p.y - low) / (high - low)));

    minMidics = (double) low;
    maxMidics = (double) high;

    write (state, IDs::CueTime, cueTime.load());
    write (state, IDs::CueLength, cueLength.load());
    write (state, IDs::MinMidics, minMidics.load());
    write (state, IDs::MaxMidics, maxMidics.load());
    write (state, IDs::GestureSynthMethod, synthMethod);
    writeCurve (pitchEnvelope, IDs::Pitch, AudioMediator::getUndoManagerForWrites());
}

Gesture::StoredValues Gesture::StoredValues::read (const juce::ValueTree& tree)
{
    StoredValues stored;

    if (auto parsed = uuidInWrittenForm (tree.getProperty (IDs::UUID).toString()); parsed.has_value() && ! parsed->isNull())
        stored.uuid = parsed;

    if (tree.hasProperty (IDs::AssignedTrack))
        stored.assignedTrack = FileNumbers::readInt (tree.getProperty (IDs::AssignedTrack), 0, 0, maximumTrack);

    using Curve = Envelope<double, double>;
    stored.amplitudePoints = Curve::readPointsFromTree (tree.getChildWithName (IDs::Amplitude), -maximumAmplitude, maximumAmplitude);
    stored.pitchPoints = Curve::readPointsFromTree (tree.getChildWithName (IDs::Pitch), lowestPitchValue, highestPitchValue);

    stored.cueTime = readSeconds (tree.getProperty (IDs::CueTime), 0.0);
    stored.cueLength = readCueLength (tree.getProperty (IDs::CueLength));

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

    if (tree.hasProperty (IDs::SynthExpression))
        stored.synthExpression = tree.getProperty (IDs::SynthExpression).toString().replace ("&#94;", "^").toStdString();

    stored.holdsTimeStretch = tree.hasProperty (IDs::TimeStretch);
    stored.holdsDrawnPitchValues = tree.getChildWithName (IDs::DrawnPitchValues).isValid();
    return stored;
}

void Gesture::readTree (StoredValues stored)
{
    auto* hub = ScribtoneApp::getAudioMediator();

    // Every gesture needs an identity of its own that the document can find it by: a missing,
    // malformed or already used "UUID" is replaced.
    if (stored.uuid.has_value() && (hub == nullptr || hub->findGesture (*stored.uuid) == nullptr))
    {
        uuid = *stored.uuid;
    }
    else
    {
        uuid = juce::Uuid();
        state.setProperty (IDs::UUID, uuid.toString(), nullptr);
    }

    if (stored.assignedTrack.has_value())
        assignedTrack = *stored.assignedTrack;

    if (stored.synthMethod.has_value())
    {
        synthMethod = std::move (*stored.synthMethod);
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

void Gesture::setUpSound (bool fromTree, const juce::String& soundText)
{
    juce::String soundPath;
    if (audioMosaic != nullptr)
        soundPath = audioMosaic->getName();
    else if (soundText.startsWith ("%"))
        soundPath = soundText;
    else
        soundPath = AssetPath::getPlaceholder (ZebAssetManager::synthesis) + soundText;

    setOpaque (false);

    setUpComponentParts();

    // A gesture read from a document with its name needs nothing of its sound's path here.
    const auto sound = ! fromTree || displayName.isEmpty() ? AssetPath::fromPortableString (soundPath) : AssetPath {};

    if (! fromTree)
    {
        state.setProperty (IDs::UUID, uuid.toString(), nullptr);
        write (state, IDs::OriginalFile, sound.path);

        if (const auto locationName = nameOfLocation (sound.location); locationName.isNotEmpty())
            write (state, IDs::OriginalLocation, locationName);

        if (sound.location == ZebAssetManager::synthesis || sound.location == ZebAssetManager::customEquations)
        {
            const auto folder = sound.location == ZebAssetManager::synthesis ? getSynthesisFolder() : getCustomEquationsFolder();
            const auto text = AssetPath::readEquationFile (folder, sound.path).value_or (juce::String());
            synthExpression = text.toStdString();
            write (state, IDs::SynthExpression, text);
        }
    }

    setComponentID (uuid.toString());

    if (displayName.isEmpty())
    {
        displayName = nameFromSoundPath (sound.path);
        if (auto* hub = ScribtoneApp::getAudioMediator())
            displayName = hub->makeUniqueGestureName (displayName);
        write (state, IDs::DisplayName, displayName);
    }

    state.addListener (this);

    // The constant amplitude does not depend on the analysis: a sample whose analysis fails (and
    // never announces it) must not leave the gesture with an empty curve, which reads as a gain
    // of 20.
    if (audioMosaic != nullptr && audioMosaic->getAnalysisState() != AudioMosaic::Analysed
        && audioMosaic->getAnalysisState() != AudioMosaic::Failed)
    {
        // Listening first, then looking again, so an analysis that ends in between is not missed.
        audioMosaic->addChangeListener (this);
        fillDefaultAmplitude();

        if (audioMosaic->isAnalysed())
        {
            audioMosaic->removeChangeListener (this);
            completeEnvelopes();
        }
    }
    else
    {
        completeEnvelopes();
    }

    attachVoice();
    write (state, IDs::AssignedTrack, assignedTrack.load());
}

//==============================================================================
void Gesture::attachVoice()
{
    auto* player = ScribtoneApp::getSoundsPlayer();
    if (player == nullptr)
        return;

    // On the gesture's track when it exists; a track that does not exist takes no voice, and
    // the number is kept all the same, so the gesture finds its track once it is made.
    auto voice = std::make_unique<GestureAudioSource> (*this);
    voice->setAudioMosaic (audioMosaic);
    source = voice.get();
    player->addSource (voice.release(), this, player->getTrackGraph (assignedTrack.load()));
}

void Gesture::detachVoice()
{
    if (auto* player = ScribtoneApp::getSoundsPlayer(); player != nullptr && source != nullptr)
        player->removeSource (source);

    source = nullptr;
}

void Gesture::assignTrack (int trackIndex, bool applyToSelection)
{
    juce::Array<Gesture*> gestures;
    if (auto* hub = ScribtoneApp::getAudioMediator(); hub != nullptr && applyToSelection)
        gestures = hub->getSelectedGestures();
    if (gestures.isEmpty())
        gestures.add (this);

    auto* player = ScribtoneApp::getSoundsPlayer();
    auto* graph = player != nullptr ? player->getTrackGraph (trackIndex) : nullptr;

    for (auto* gesture : gestures)
    {
        // A track that does not exist takes no voice; the number is kept all the same, so the
        // gesture finds its track once it is made.
        if (graph != nullptr && gesture->source != nullptr)
            player->moveSourceToTrack (gesture->source, graph);

        gesture->write (gesture->state, IDs::AssignedTrack, trackIndex);
    }
}

void Gesture::followAssignedTrack()
{
    // Undo and redo of a track assignment move the voice back with the number.
    const int trackIndex = FileNumbers::readInt (state.getProperty (IDs::AssignedTrack), 0, 0, maximumTrack);
    auto* player = ScribtoneApp::getSoundsPlayer();

    if (player != nullptr && source != nullptr && trackIndex != getAssignedTrackIndex())
        if (auto* graph = player->getTrackGraph (trackIndex))
            player->moveSourceToTrack (source, graph);
}

int Gesture::getGroup() const
{
    return FileNumbers::readInt (state.getProperty (IDs::Group), 0);
}

void Gesture::setGroup (int group)
{
    write (state, IDs::Group, group);
}

void Gesture::setDisplayName (const juce::String& newName)
{
    write (state, IDs::DisplayName, newName);
}

juce::String Gesture::getDisplayName() const
{
    return state.getProperty (IDs::DisplayName, "unnamed").toString();
}

void Gesture::setAudioMosaic (AudioMosaic::Ptr newSample)
{
    if (audioMosaic != nullptr)
        audioMosaic->removeChangeListener (this);

    audioMosaic = newSample;

    if (source != nullptr)
        source->setAudioMosaic (newSample);
}

//==============================================================================
void Gesture::fillDefaultAmplitude()
{
    if (amplitudeEnvelope.getNumPoints() == 0)
    {
        amplitudeEnvelope.addPoint (0.0, 1.0);
        amplitudeEnvelope.addPoint (1.0, 1.0);
    }
}

void Gesture::completeEnvelopes()
{
    // Completion writes the tree, whose listener asks for completion again.
    if (completing)
        return;

    const juce::ScopedValueSetter<bool> guard (completing, true);

    if (pitchEnvelope.getNumPoints() == 0)
    {
        const int analysis = audioMosaic != nullptr ? audioMosaic->getAnalysisState() : AudioMosaic::Failed;

        if (analysis == AudioMosaic::Analysed)
            buildPitchFromAnalysis();

        // No analysis, or one that found no pitch: a flat curve in the middle of the range, in
        // memory only. An analysis still running leaves the curve empty until its message.
        if (pitchEnvelope.getNumPoints() == 0 && analysis != AudioMosaic::None
            && analysis != AudioMosaic::Loading && analysis != AudioMosaic::Loaded)
        {
            pitchEnvelope.addPoint (0.0, 0.5);
            pitchEnvelope.addPoint (1.0, 0.5);
        }
    }

    fillDefaultAmplitude();
    updateBounds();
}

void Gesture::buildPitchFromAnalysis()
{
    auto& analysis = audioMosaic->getPitchCurve();

    // Only frequencies that have a pitch: an analysis may mark unpitched stretches with a
    // negative frequency, whose logarithm would put NaN into the curve and the file.
    std::vector<std::pair<double, double>> pitched;
    for (const auto& [position, frequency] : analysis.getPoints())
        if (frequency > 0.0 && std::isfinite (frequency))
            pitched.emplace_back ((double) position, frequencyToMidics (frequency));

    const double lastPosition = pitched.empty() ? 0.0 : pitched.back().first;

    if (pitched.size() >= 2 && lastPosition > 0.0)
    {
        double low = pitched.front().second, high = low;
        for (const auto& point : pitched)
        {
            low = juce::jmin (low, point.second);
            high = juce::jmax (high, point.second);
        }

        // A flat analysis has no span to normalise by.
        widenNarrowRange (low, high);

        Envelope<double, double> normalised (pitchEnvelope.getMode());
        for (const auto& [position, midics] : pitched)
            normalised.addPoint (position / lastPosition, (midics - low) / (high - low));

        const auto simplified = normalised.createSimplifiedCopy (0.1);
        pitchEnvelope.setPoints (simplified->getPoints());
        pitchEditor->setValueRange (0.0, 1.0);

        if (getMinMidics() == 0.0)
            minMidics = low;
        if (getMaxMidics() == 0.0)
            maxMidics = high;

        if (audioMosaic->getFileSampleRate() > 0.0)
            cueLength = (double) audioMosaic->getLengthInSamples() / audioMosaic->getFileSampleRate() * timeStretch;
        timeStretch = 1.0;
    }

    // Written without undo: the analysis ends at a moment of its own, and its results must not
    // be undone together with whatever edit the user made just before.
    state.setProperty (IDs::CueLength, getCueLength(), nullptr);
    state.setProperty (IDs::MinMidics, getMinMidics(), nullptr);
    state.setProperty (IDs::MaxMidics, getMaxMidics(), nullptr);
    writeCurve (pitchEnvelope, IDs::Pitch, nullptr);
}

void Gesture::convertDrawnPitchValues()
{
    auto* undo = AudioMediator::getUndoManagerForWrites();
    const auto drawn = state.getChildWithName (IDs::DrawnPitchValues);
    const auto unreadable = std::numeric_limits<double>::quiet_NaN();

    juce::Array<juce::Point<float>> points;
    for (const auto& child : drawn)
    {
        const auto x = readSeconds (child.getProperty (IDs::X, 0.0), unreadable);
        const auto y = readMidics (child.getProperty (IDs::Y, 0.0), unreadable);
        if (! std::isnan (x) && ! std::isnan (y))
            points.add ({ (float) x, (float) y });
    }

    auto pitchChild = state.getChildWithName (IDs::Pitch);
    if (! pitchChild.isValid())
    {
        pitchChild = juce::ValueTree (IDs::Pitch);
        state.appendChild (pitchChild, nullptr);
    }

    if (! points.isEmpty())
    {
        const float start = points.getFirst().x;
        const float length = points.getLast().x - start;
        const double transposition = readMidics (state.getProperty (IDs::Transposition, 0.0), 0.0);

        float low = points.getFirst().y, high = low;
        for (const auto& p : points)
        {
            low = juce::jmin (low, p.y);
            high = juce::jmax (high, p.y);
        }
        widenNarrowRange (low, high);

        // A drawing without duration keeps its points at time 0 and a length of 0 (silent)
        // instead of dividing by zero.
        std::vector<std::pair<double, double>> normalised;
        for (const auto& p : points)
            normalised.emplace_back (length > 0.0f ? (double) (p.x - start) / (double) length : 0.0,
                                     (double) ((p.y - low) / (high - low)));
        pitchEnvelope.setPoints (std::move (normalised));
        pitchEnvelope.writeToTree (pitchChild, nullptr);

        minMidics = juce::jlimit (-maximumMidics, maximumMidics, (double) low + transposition);
        maxMidics = juce::jlimit (-maximumMidics, maximumMidics, (double) high + transposition);
        cueLength = juce::jmax (0.0, (double) length);
        state.setProperty (IDs::MinMidics, getMinMidics(), undo);
        state.setProperty (IDs::MaxMidics, getMaxMidics(), undo);
        state.setProperty (IDs::CueLength, getCueLength(), undo);
        timeStretch = 1.0;
    }

    // Every older drawing goes, not only the one converted: one left behind would be converted
    // again at the next open, without the transposition, and move the pitch range each time.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (IDs::DrawnPitchValues))
            state.removeChild (i, undo);

    state.removeProperty (IDs::Transposition, undo);
}

//==============================================================================
juce::ValueTree Gesture::makeDuplicateTree (double time, double pitch) const
{
    auto copy = state.createCopy();
    copy.setProperty (IDs::UUID, juce::Uuid().toString(), nullptr);

    auto name = getDisplayName();
    if (auto* hub = ScribtoneApp::getAudioMediator())
        name = hub->makeUniqueGestureName (name);
    copy.setProperty (IDs::DisplayName, name, nullptr);

    if (time >= 0.0)
        copy.setProperty (IDs::CueTime, time, nullptr);

    if (pitch >= 0.0)
    {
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
    return pitchFromCurve (pitchEnvelope.getValueAt (localTime));
}

double Gesture::pitchFromCurve (double curveValue) const noexcept
{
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
    curve.writeToTree (child, nullptr);
    state.appendChild (child, undo);
}

void Gesture::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (audioMosaic != nullptr && broadcaster == audioMosaic.get())
    {
        completeEnvelopes();
    }
    else if (broadcaster == amplitudeEditor.get())
    {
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

void Gesture::rebindSample()
{
    // Only a sample gesture plays a sample, and a text that names no readable sound keeps the
    // sample the gesture had.
    auto* hub = ScribtoneApp::getAudioMediator();
    if (! sampleGesture || hub == nullptr)
        return;

    auto path = AssetPath::fromPortableString (getOriginalFile());
    if (! getOriginalFile().startsWith ("%"))
        path.location = locationFromName (state.getProperty (IDs::OriginalLocation).toString());

    auto sample = hub->getAudioMosaic (AssetPath::toPortableString (path));
    if (sample != nullptr && sample->getAnalysisState() != AudioMosaic::Failed)
        setAudioMosaic (sample);
}

void Gesture::curveChildChanged (const juce::ValueTree& changed)
{
    const auto amplitudeChild = state.getChildWithName (IDs::Amplitude);
    const auto pitchChild = state.getChildWithName (IDs::Pitch);

    auto liesIn = [&changed] (const juce::ValueTree& curveChild)
    {
        return curveChild.isValid() && (changed == curveChild || changed.isAChildOf (curveChild));
    };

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
    if (tree != state)
    {
        curveChildChanged (tree);
        return;
    }

    bool boundsChanged = false;

    if (property == IDs::DisplayName)
    {
        const auto oldName = std::exchange (displayName, getDisplayName());
        if (auto* hub = ScribtoneApp::getAudioMediator())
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
    curveChildChanged (parent == state ? child : parent);
}

//==============================================================================
bool Gesture::isGestureTree (const juce::ValueTree& tree)
{
    return tree.hasType (IDs::Gesture);
}

juce::String Gesture::getGestureTreeUuid (const juce::ValueTree& gestureTree)
{
    return gestureTree.getProperty (IDs::UUID).toString();
}

ZebAssetManager::Location Gesture::locationFromName (const juce::String& name)
{
    if (name == "Factory")         return ZebAssetManager::factorySounds;
    if (name == "User")            return ZebAssetManager::userSounds;
    if (name == "Recorded")        return ZebAssetManager::recordedSounds;
    if (name == "Synth")           return ZebAssetManager::synthesis;
    if (name == "CustomEquations") return ZebAssetManager::customEquations;
    return ZebAssetManager::absolutePath;
}

juce::String Gesture::nameOfLocation (ZebAssetManager::Location location)
{
    switch (location)
    {
        case ZebAssetManager::factorySounds:   return "Factory";
        case ZebAssetManager::userSounds:      return "User";
        case ZebAssetManager::recordedSounds:  return "Recorded";
        case ZebAssetManager::synthesis:       return "Synth";
        case ZebAssetManager::customEquations: return "CustomEquations";
        case ZebAssetManager::absolutePath:
        case ZebAssetManager::projectFiles:
        case ZebAssetManager::documentation:
        case ZebAssetManager::compiledPlugins:
        default:                               return {};
    }
}

juce::String Gesture::nameFromSoundPath (const juce::String& relativePath)
{
    // Older projects separate with '\', newer ones with '/'.
    const auto fileName = relativePath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}
