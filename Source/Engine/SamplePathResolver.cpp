#include "Engine/SamplePathResolver.h"

#include "Document/SfzSamplePaths.h"
#include "Library/LibraryFileAccess.h"

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace orvella::engine
{
namespace
{
std::string keyOf (const juce::String& text)
{
    return text.toLowerCase().toStdString();
}

/** One folder's index and the state of its build; shared by every thread that asks for it. */
struct FolderBuildState
{
    std::mutex mutex;
    std::condition_variable built;
    bool building = false;
    std::shared_ptr<const SearchIndex> index;
};

/** The process-wide cache: one entry per folder ever indexed. Its mutex guards only the map and is
    never held together with a state's mutex. */
struct FolderCache
{
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<FolderBuildState>> folders;
};

FolderCache& folderCache()
{
    static FolderCache cache;
    return cache;
}

bool isExistingSample (const juce::File& file)
{
    return file != juce::File() && !file.isDirectory() && library::libraryFileExists (file);
}

juce::String withoutExtension (const juce::String& name)
{
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
} // namespace

juce::int64 lastWriteMillis (const juce::File& path)
{
    // JUCE reports whole seconds here; a folder changed within a second must still count as changed.
    struct stat info
    {
    };
    if (::stat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    return (juce::int64)info.st_mtim.tv_sec * 1000 + (juce::int64)info.st_mtim.tv_nsec / 1000000;
}

juce::String sampleFileName (const juce::String& sampleText)
{
    return sfz::sampleFileName (sfz::relativeSamplePath (sampleText));
}

std::optional<juce::String> SearchIndex::findSample (const juce::String& sampleText) const
{
    const auto name = sampleFileName (sampleText);
    if (name.isEmpty())
        return std::nullopt;

    if (const auto it = byFileName.find (keyOf (name)); it != byFileName.end())
        return it->second;

    if (const auto it = byBaseName.find (keyOf (withoutExtension (name))); it != byBaseName.end())
        return it->second;

    return std::nullopt;
}

bool SearchIndex::isCurrent() const
{
    for (const auto& folder : watchedFolders)
    {
        const juce::File file (folder.path);
        if (!file.isDirectory() || lastWriteMillis (file) != folder.lastWriteMillis)
            return false;
    }

    return true;
}

std::shared_ptr<const SearchIndex> buildSearchIndex (const juce::File& folder)
{
    if (!folder.isDirectory())
        return {};

    auto index = std::make_shared<SearchIndex>();
    index->watchedFolders.push_back ({ folder.getFullPathName(), lastWriteMillis (folder) });

    // Links are followed into folders not seen yet, so a link loop ends the walk instead of hanging it.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        const auto& file = entry.getFile();

        if (entry.isDirectory())
        {
            index->watchedFolders.push_back ({ file.getFullPathName(), lastWriteMillis (file) });
            continue;
        }

        if (!sfz::hasSampleFileExtension (file))
            continue;

        const auto name = file.getFileName();
        index->byFileName.emplace (keyOf (name), file.getFullPathName());
        index->byBaseName.emplace (keyOf (withoutExtension (name)), file.getFullPathName());
    }

    return index;
}

std::shared_ptr<const SearchIndex> getSearchIndex (const juce::File& folder)
{
    if (!folder.isDirectory())
        return {};

    std::shared_ptr<FolderBuildState> state;
    {
        auto& cache = folderCache();
        const std::lock_guard<std::mutex> lock (cache.mutex);
        auto& slot = cache.folders[keyOf (folder.getFullPathName())];

        if (slot == nullptr)
            slot = std::make_shared<FolderBuildState>();

        state = slot;
    }

    {
        std::unique_lock<std::mutex> lock (state->mutex);
        state->built.wait (lock, [&state] { return !state->building; });

        if (state->index != nullptr && state->index->isCurrent())
            return state->index;

        state->building = true;
    }

    std::shared_ptr<const SearchIndex> index;

    try
    {
        index = buildSearchIndex (folder);
    }
    catch (...)
    {
        // Waiters must not stay blocked behind a build that failed.
        index = {};
    }

    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->index = index;
        state->building = false;
    }

    state->built.notify_all();
    return index;
}

std::optional<juce::File> findSampleCandidate (const juce::File& folder, const juce::String& defaultPath,
                                               const juce::String& sampleText)
{
    const auto relative = sfz::relativeSamplePath (sampleText);
    const auto base = sfz::normaliseSampleFolder (defaultPath);

    juce::Array<juce::File> candidates;
    if (relative.isNotEmpty())
        candidates.add (folder.getChildFile (relative));
    if (base.isNotEmpty() && relative.isNotEmpty())
        candidates.add (folder.getChildFile (base).getChildFile (relative));
    candidates.add (folder.getChildFile (sampleFileName (sampleText)));

    for (const auto& candidate : candidates)
        if (const auto found = sfz::findSampleWithAudioExtension (candidate); isExistingSample (found))
            return found;

    return std::nullopt;
}

void relinkMissingSamples (sfz::SfzDocument& document, const juce::File& folder)
{
    if (document.sections.empty() || !folder.isDirectory())
        return;

    const auto sfzFile =
        juce::File::isAbsolutePath (document.sourcePath) ? juce::File (document.sourcePath) : juce::File();
    juce::String defaultPath;
    std::shared_ptr<const SearchIndex> index;

    for (auto& section : document.sections)
    {
        if (section.type == sfz::SfzSectionType::Control)
        {
            if (section.hasOpcode ("default_path"))
                defaultPath = section.getOpcode ("default_path");
            continue;
        }

        if (section.type != sfz::SfzSectionType::Region || !section.hasOpcode ("sample"))
            continue;

        const auto sampleText = section.getOpcode ("sample");

        if (isExistingSample (sfz::resolveSampleFile (sfzFile, defaultPath, sampleText)))
            continue;

        std::optional<juce::String> found;

        if (const auto candidate = findSampleCandidate (folder, defaultPath, sampleText))
            found = candidate->getFullPathName();
        else
        {
            // Walked only for the first region that the direct places cannot satisfy.
            if (index == nullptr)
                index = getSearchIndex (folder);

            if (index != nullptr)
                found = index->findSample (sampleText);
        }

        if (found)
            section.setOpcode ("sample", *found);
    }
}
} // namespace orvella::engine
