#include "document/AssetPath.h"

#include "document/ResourceFolders.h"
#include "document/TextBytes.h"

#include <sys/stat.h>

#include <array>
#include <unordered_map>
#include <vector>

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
    // Made once: every gesture made or read parses and writes its sound's path with these, and a
    // copy of a made text only counts a reference.
    static const juce::String factory ("%FactorySounds%/"), user ("%UserSounds%/"), recorded ("%RecordedSounds%/"),
                              project ("%ProjectFiles%/"), documentation ("%Documentation%/"), synthesis ("%Synthesis%/"),
                              equations ("%CustomEquations%/"), plugins ("%CompiledPlugins%/"), absolute ("%*%/");

    switch (location)
    {
        case ZebAssetManager::factorySounds:   return factory;
        case ZebAssetManager::userSounds:      return user;
        case ZebAssetManager::recordedSounds:  return recorded;
        case ZebAssetManager::projectFiles:    return project;
        case ZebAssetManager::documentation:   return documentation;
        case ZebAssetManager::synthesis:       return synthesis;
        case ZebAssetManager::customEquations: return equations;
        case ZebAssetManager::compiledPlugins: return plugins;
        default:                               return absolute;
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
    // The last few answers on this thread are kept: every gesture drawn from a sound resolves the
    // same few names in the same folders, and making a file from a path parses it.
    struct Resolved { juce::File folder; juce::String path; juce::File file; };
    thread_local std::array<Resolved, 8> recent;
    thread_local size_t next = 0;

    for (const auto& r : recent)
        if (r.path == path && r.folder == folder && r.file != juce::File())
            return r.file;

    auto& r = recent[next++ % recent.size()];
    r = { folder, path, folder.getChildFile (path.replaceCharacter ('\\', '/')) };
    return r.file;
}

namespace
{
/** What a file's status says of its contents: a file rewritten, replaced, grown or removed
    since has another stamp. */
struct FileStamp
{
    bool regular = false;
    juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0, inode = 0;

    static FileStamp of (const juce::String& fullPath)
    {
        struct stat info {};
        if (fullPath.isEmpty() || ::stat (fullPath.toRawUTF8(), &info) != 0)
            return {};

        return { S_ISREG (info.st_mode), (juce::int64) info.st_size, (juce::int64) info.st_mtim.tv_sec,
                 (juce::int64) info.st_mtim.tv_nsec, (juce::int64) info.st_ino };
    }

    bool operator== (const FileStamp& o) const noexcept
    {
        return regular == o.regular && size == o.size && modifiedSeconds == o.modifiedSeconds
            && modifiedNanoseconds == o.modifiedNanoseconds && inode == o.inode;
    }
};

/** The equation files read so far, by path as asked and folder. Every gesture of an equation
    sound reads its file when it is made (a launch of the automata makes thousands at once), and a
    handful of waveform files serve them all: each is read once, and read again only when its
    status shows that it changed. Within a batch (AssetPath::ScopedEquationFileBatch) a file whose
    status was looked at once is taken as it is. */
class EquationFileTexts
{
public:
    std::optional<juce::String> read (const juce::File& folder, const juce::String& path)
    {
        const juce::ScopedLock sl (lock);
        auto& sameName = entries[path];

        for (auto& entry : sameName)
        {
            if (entry.folder != folder)
                continue;

            if ((batchDepth > 0 && entry.seenInBatch == batchNumber) || entry.stamp == FileStamp::of (entry.fullPath))
            {
                entry.seenInBatch = batchNumber;
                return entry.text;
            }

            entry = readAnew (folder, path);
            return entry.text;
        }

        // A document names a few waveform files; a project naming ever new ones does not make the
        // cache grow without end.
        if (++size > 4096)
        {
            entries.clear();
            size = 1;
            return entries[path].emplace_back (readAnew (folder, path)).text;
        }

        return sameName.emplace_back (readAnew (folder, path)).text;
    }

    void beginBatch()
    {
        const juce::ScopedLock sl (lock);
        if (batchDepth++ == 0)
            ++batchNumber;
    }

    void endBatch()
    {
        const juce::ScopedLock sl (lock);
        --batchDepth;
    }

private:
    struct Entry
    {
        juce::File folder;
        juce::String fullPath;
        FileStamp stamp;
        std::optional<juce::String> text;
        juce::uint64 seenInBatch = 0;
    };

    Entry readAnew (const juce::File& folder, const juce::String& path) const
    {
        const auto file = AssetPath::resolve (folder, path);
        Entry entry { folder, file.getFullPathName(), FileStamp::of (file.getFullPathName()), std::nullopt, batchNumber };

        if (file.isAChildOf (folder) && entry.stamp.regular && entry.stamp.size <= maximumEquationFileSize)
        {
            // Any bytes may lie in an equation file: only valid UTF-8 is taken as UTF-8.
            juce::MemoryBlock bytes;
            entry.text = file.loadFileAsData (bytes) ? TextBytes::toString (bytes.getData(), bytes.getSize()) : juce::String();

            // Changed while it was read: the next reader reads it again.
            if (! (FileStamp::of (entry.fullPath) == entry.stamp))
                entry.stamp = {};
        }

        return entry;
    }

    juce::CriticalSection lock;
    std::unordered_map<juce::String, std::vector<Entry>> entries;
    size_t size = 0;
    int batchDepth = 0;
    juce::uint64 batchNumber = 1;
};

EquationFileTexts& equationFileTexts()
{
    static EquationFileTexts texts;
    return texts;
}
} // namespace

std::optional<juce::String> AssetPath::readEquationFile (const juce::File& folder, const juce::String& path)
{
    return equationFileTexts().read (folder, path);
}

AssetPath::ScopedEquationFileBatch::ScopedEquationFileBatch()   { equationFileTexts().beginBatch(); }
AssetPath::ScopedEquationFileBatch::~ScopedEquationFileBatch()  { equationFileTexts().endBatch(); }

bool AssetPath::existsAsFile (AssetPath asset)
{
    // Any folder that holds the file will do, so the order only sets how many looks it takes: the
    // synthesis folder first, where every oscillator gesture drawn finds its waveform file at once.
    static const SearchStep steps[] = {
        { getSynthesisFolder,       { ZebAssetManager::absolutePath, ZebAssetManager::synthesis } },
        { getDefaultSoundsFolder,   { ZebAssetManager::absolutePath, ZebAssetManager::factorySounds, ZebAssetManager::synthesis } },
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
