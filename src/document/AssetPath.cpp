#include "document/AssetPath.h"

#include "document/ResourceFolders.h"
#include "document/TextBytes.h"

namespace
{
using Location = ZebAssetManager::Location;

// An equation sound's file is a line or two of text; anything larger is not one.
constexpr juce::int64 maximumEquationFileSize = 64 * 1024;

struct SearchStep
{
    juce::File (*folder)();
    std::initializer_list<Location> locations;
};

bool appliesTo (const SearchStep& step, Location location)
{
    return std::find (step.locations.begin(), step.locations.end(), location) != step.locations.end();
}
} // namespace

juce::String AssetPath::getPlaceholder (int location)
{
    switch (location)
    {
        case ZebAssetManager::factorySounds:   return "%FactorySounds%/";
        case ZebAssetManager::userSounds:      return "%UserSounds%/";
        case ZebAssetManager::recordedSounds:  return "%RecordedSounds%/";
        case ZebAssetManager::projectFiles:    return "%ProjectFiles%/";
        case ZebAssetManager::documentation:   return "%Documentation%/";
        case ZebAssetManager::synthesis:       return "%Synthesis%/";
        case ZebAssetManager::customEquations: return "%CustomEquations%/";
        case ZebAssetManager::compiledPlugins: return "%CompiledPlugins%/";
        default:                               return "%*%/";
    }
}

juce::String AssetPath::toPortableString (const AssetPath& asset)
{
    return getPlaceholder (asset.location) + asset.path;
}

AssetPath AssetPath::fromPortableString (const juce::String& text)
{
    // The order matters only in that "%*%/" is tried first; the others cannot overlap.
    static constexpr Location order[] = { ZebAssetManager::absolutePath, ZebAssetManager::factorySounds,
                                          ZebAssetManager::synthesis, ZebAssetManager::customEquations,
                                          ZebAssetManager::userSounds, ZebAssetManager::recordedSounds,
                                          ZebAssetManager::projectFiles, ZebAssetManager::documentation,
                                          ZebAssetManager::compiledPlugins };

    for (auto location : order)
    {
        const auto placeholder = getPlaceholder (location);
        if (text.startsWith (placeholder))
            return { text.substring (placeholder.length()), location };
    }

    return { text, ZebAssetManager::absolutePath };
}

juce::File AssetPath::resolve (const juce::File& folder, const juce::String& path)
{
    return folder.getChildFile (path.replaceCharacter ('\\', '/'));
}

std::optional<juce::String> AssetPath::readEquationFile (const juce::File& folder, const juce::String& path)
{
    const auto file = resolve (folder, path);

    if (file.isAChildOf (folder) && isRegularFile (file) && file.getSize() <= maximumEquationFileSize)
    {
        // Any bytes may lie in an equation file: only valid UTF-8 is taken as UTF-8.
        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) ? TextBytes::toString (bytes.getData(), bytes.getSize()) : juce::String();
    }

    return std::nullopt;
}

bool AssetPath::existsAsFile (AssetPath asset)
{
    static const SearchStep steps[] = {
        { getDefaultSoundsFolder,   { ZebAssetManager::absolutePath, ZebAssetManager::factorySounds, ZebAssetManager::synthesis } },
        { getSynthesisFolder,       { ZebAssetManager::absolutePath, ZebAssetManager::synthesis } },
        { getRecordedSoundsFolder,  { ZebAssetManager::absolutePath, ZebAssetManager::recordedSounds } },
        { getUserSoundsFolder,      { ZebAssetManager::absolutePath, ZebAssetManager::userSounds } },
        { getCustomEquationsFolder, { ZebAssetManager::absolutePath, ZebAssetManager::customEquations } },
    };

    if (asset.path.isEmpty())
        return false;

    for (const auto& step : steps)
        if (appliesTo (step, asset.location) && isRegularFile (resolve (step.folder(), asset.path)))
            return true;

    return false;
}

std::unique_ptr<juce::FileInputStream> AssetPath::createInputStream (AssetPath asset)
{
    static const SearchStep steps[] = {
        { getDefaultSoundsFolder,   { ZebAssetManager::absolutePath, ZebAssetManager::factorySounds } },
        { getRecordedSoundsFolder,  { ZebAssetManager::absolutePath, ZebAssetManager::recordedSounds } },
        { getSynthesisFolder,       { ZebAssetManager::absolutePath, ZebAssetManager::synthesis } },
        { getUserSoundsFolder,      { ZebAssetManager::absolutePath, ZebAssetManager::userSounds } },
        { getCustomEquationsFolder, { ZebAssetManager::absolutePath, ZebAssetManager::customEquations } },
    };

    if (asset.path.isEmpty())
        return {};

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        if (! appliesTo (steps[i], asset.location))
            continue;

        const auto file = resolve (steps[i].folder(), asset.path);
        if (! isRegularFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (stream->openedOk())
            return stream;

        // A factory sound that cannot be opened lets the search go on; elsewhere the first
        // existing file decides.
        if (i > 0)
            return {};
    }

    return {};
}
