// The gesture as a drop target on the canvas: what is dragged over it, and the sound a sample gesture takes from a drop.
#include "document/Gesture.h"

#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"

void Gesture::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void Gesture::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void Gesture::itemDropped (const SourceDetails& details)
{
    dragOver = false;
    repaint();

    const auto description = details.description.toString();

    // Gestures and groups from the gesture list are copied by the layer, not by a gesture.
    if (description.startsWith ("%group:") || description.startsWith ("%gesture:"))
        return;

    takeDroppedSound (description);
}

bool Gesture::takeDroppedSound (const juce::String& description)
{
    if (! sampleGesture)
        return false;

    // The sound library drags the full path of a file; a portable path is taken as well.
    AssetPath sound;
    if (description.startsWith ("%"))
    {
        sound = AssetPath::fromPortableString (description);
    }
    else if (juce::File::isAbsolutePath (description))
    {
        const juce::File file (description);
        sound = { file.getFullPathName(), ZebAssetManager::absolutePath };

        const std::pair<juce::File, ZebAssetManager::Location> folders[] = {
            { getDefaultSoundsFolder(), ZebAssetManager::factorySounds },
            { getUserSoundsFolder(), ZebAssetManager::userSounds },
            { getRecordedSoundsFolder(), ZebAssetManager::recordedSounds }
        };
        for (const auto& [folder, location] : folders)
            if (file.isAChildOf (folder))
                sound = { file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), location };
    }
    else
    {
        return false;
    }

    // Only a sound that can be read replaces the gesture's sound.
    if (ZebAssetManager::getShared()->createReaderFor (sound) == nullptr)
        return false;

    const auto locationName = nameOfLocation (sound.location);
    auto* undo = AudioMediator::getUndoManagerForWrites();
    if (undo != nullptr)
        undo->beginNewTransaction();

    if (locationName.isNotEmpty())
        write (state, IDs::OriginalLocation, locationName);
    else
        state.removeProperty (IDs::OriginalLocation, undo);

    write (state, IDs::OriginalFile, sound.path);
    if (undo != nullptr)
        undo->beginNewTransaction();
    return true;
}
