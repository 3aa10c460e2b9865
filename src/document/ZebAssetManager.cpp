/*
 * Opens sounds for reading and hands out the shared format managers. The asset and file overloads
 * of createReaderFor only obtain a stream, or give a reason and null, and pass it to the stream
 * overload, where SoundFileCheck supplies the reader. The manager's own registered formats are not
 * handed to that check.
 */
#include "document/ZebAssetManager.h"

#include "document/AssetPath.h"
#include "document/ResourceFolders.h"
#include "document/SoundFileCheck.h"

namespace
{
/** One instance while anyone holds it, rebuilt at the next request after the last holder let go. */
template <typename Manager>
std::shared_ptr<Manager> getSharedInstance()
{
    static juce::SpinLock lock;
    // Weak, so this static keeps no manager alive: after the last holder goes, lock() gives null.
    // Each Manager type has its own lock and instance.
    static std::weak_ptr<Manager> instance;

    // Held across look-up and construction, so two threads asking at once cannot each build an
    // instance; the second spins until the first has stored its own.
    const juce::SpinLock::ScopedLockType sl (lock);
    auto shared = instance.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<Manager>();
        instance = shared;
    }
    return shared;
}
} // namespace

ZebAssetManager::ZebAssetManager()
{
    registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> ZebAssetManager::createReaderFor (const AssetPath& asset, juce::String* problem)
{
    auto stream = AssetPath::createInputStream (asset);
    if (stream == nullptr)
    {
        if (problem != nullptr)
            *problem = "cannot be found or opened";
        return {};
    }

    return createReaderFor (std::move (stream), problem);
}

std::unique_ptr<juce::AudioFormatReader> ZebAssetManager::createReaderFor (const juce::File& file, juce::String* problem)
{
    // A pipe or device that calls itself a sound is never opened: reading it could block.
    if (! isRegularFile (file))
    {
        if (problem != nullptr)
            *problem = "is not a file that can be read";
        return {};
    }

    return createReaderFor (file.createInputStream(), problem);
}

std::unique_ptr<juce::AudioFormatReader> ZebAssetManager::createReaderFor (std::unique_ptr<juce::InputStream> stream, juce::String* problem)
{
    auto opened = SoundFileCheck::open (std::move (stream));

    // Assigned on success too, replacing any text the caller's string held before.
    if (problem != nullptr)
        *problem = opened.problem;

    return std::move (opened.reader);
}

std::shared_ptr<ZebAssetManager> ZebAssetManager::getShared()
{
    return getSharedInstance<ZebAssetManager>();
}

MyAudioFormatManager::MyAudioFormatManager()
{
    registerBasicFormats();
}

std::shared_ptr<MyAudioFormatManager> MyAudioFormatManager::getShared()
{
    return getSharedInstance<MyAudioFormatManager>();
}
