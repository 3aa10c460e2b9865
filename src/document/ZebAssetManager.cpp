#include "document/ZebAssetManager.h"

#include "document/AssetPath.h"

namespace
{
/** One instance while anyone holds it, rebuilt at the next request after the last holder let go. */
template <typename Manager>
std::shared_ptr<Manager> getSharedInstance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<Manager> instance;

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

std::unique_ptr<juce::AudioFormatReader> ZebAssetManager::createReaderFor (const AssetPath& asset)
{
    auto stream = AssetPath::createInputStream (asset);
    if (stream == nullptr)
        return {};

    return std::unique_ptr<juce::AudioFormatReader> (juce::AudioFormatManager::createReaderFor (std::move (stream)));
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
