#include "Library/LibraryScan.h"

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/SfzLibraryArchive.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace orvella::library_scan
{
namespace
{
bool cancelled (const CancelCheck& isCancelled)
{
    return isCancelled != nullptr && isCancelled();
}

bool isExistingRoot (const juce::File& root)
{
    return root.getFullPathName().isNotEmpty() && (root.isDirectory() || library::isPackageFile (root));
}

bool isFactoryFile (const LibrarySettings& settings, const juce::String& path)
{
    return settings.containsFile (juce::File (path));
}

juce::String keyOf (const LibrarySettings& settings, const LibraryRow& row)
{
    if (row.key.isNotEmpty())
        return row.key;

    return "/" + library_settings::makeLibraryKey (settings.path, juce::File (row.path), settings.factoryPath);
}
} // namespace

bool pathsMatch (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

juce::String patchNameFromPath (const juce::String& path)
{
    const auto slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const auto remainder = path.substring (slash + 1);
    const auto dot = remainder.lastIndexOfChar ('.');
    return dot > 0 ? remainder.substring (0, dot) : remainder;
}

juce::String readPatchType (const juce::File& file)
{
    auto stream = library::openLibraryFile (file);

    if (stream == nullptr)
        return {};

    for (int lineNumber = 0; lineNumber < 8 && !stream->isExhausted(); ++lineNumber)
    {
        const auto line = stream->readNextLine().trim();

        if (line.contains ("Orvella: Drums"))
            return "Drums";

        if (line.contains ("Orvella: Tone"))
            return "Tone";

        if (line.isNotEmpty() && !line.startsWith ("//") && !line.startsWith (";"))
            return {};
    }

    return {};
}

juce::String makeDisplayPath (const juce::File& root, const juce::File& file)
{
    auto relative = library::makeRelativeLibraryPath (root, file).replaceCharacter ('\\', '/');

    while (relative.startsWith ("./"))
        relative = relative.substring (2);

    return relative.startsWith ("/") ? relative : "/" + relative;
}

std::map<juce::String, int> makeOrderPositions (const LibrarySettings& settings)
{
    std::map<juce::String, int> positions;

    for (int i = 0; i < settings.order.size(); ++i)
    {
        const auto key = library_settings::normaliseLibraryKey (settings.path, settings.order[i], settings.factoryPath);

        if (key.isNotEmpty())
            positions.emplace (key, i);
    }

    return positions;
}

void storeRowOrder (LibrarySettings& settings, const std::vector<LibraryRow>& rows)
{
    juce::StringArray kept;

    for (const auto& entry : settings.order)
        if (library_settings::normaliseLibraryKey (settings.path, entry, settings.factoryPath)
                .startsWith ("/@factory/"))
            kept.add (entry);

    for (const auto& row : rows)
        if (isFactoryFile (settings, row.path))
            kept.addIfNotAlreadyThere (keyOf (settings, row));

    for (const auto& row : rows)
        if (!isFactoryFile (settings, row.path))
            kept.add (keyOf (settings, row));

    settings.order = kept;
}

std::vector<LibraryRow> scanLibrary (const LibrarySettings& settings, bool readContents, const CancelCheck& isCancelled,
                                     const InstrumentCounter& counter)
{
    if (!isExistingRoot (settings.path) && !isExistingRoot (settings.factoryPath))
        return {};

    auto files = library_settings::findLibraryFiles (settings, "*.sfz");

    if (cancelled (isCancelled))
        return {};

    std::vector<juce::File> existing;
    existing.reserve ((size_t)files.size());

    for (const auto& path : files)
    {
        if (cancelled (isCancelled))
            return {};

        const juce::File file (path);

        if (library::libraryFileExists (file))
            existing.push_back (file);
    }

    // Each package once: its manifest gives the entries' categories and counts.
    std::unordered_map<std::string, bool> packageOpened;
    std::unordered_map<std::string, library::PatchInfo> patches;
    std::vector<std::pair<juce::File, const library::PatchInfo*>> listed;
    listed.reserve (existing.size());

    for (const auto& file : existing)
    {
        if (cancelled (isCancelled))
            return {};

        juce::File package;
        juce::String entry;

        if (!library::splitPackageEntryPath (file, package, entry))
        {
            listed.emplace_back (file, nullptr);
            continue;
        }

        const auto packageKey = package.getFullPathName().toStdString();
        auto seen = packageOpened.find (packageKey);

        if (seen == packageOpened.end())
        {
            const auto archive = library::getCachedArchive (package);
            seen = packageOpened.emplace (packageKey, archive != nullptr).first;

            if (archive != nullptr)
                for (const auto& patch : archive->getPatches())
                    patches.emplace (package.getChildFile (patch.path).getFullPathName().toStdString(), patch);
        }

        if (!seen->second)
            continue;

        const auto found = patches.find (file.getFullPathName().toStdString());
        listed.emplace_back (file, found != patches.end() ? &found->second : nullptr);
    }

    const bool hasFactoryRoot = settings.factoryPath.getFullPathName().isNotEmpty();
    std::vector<LibraryRow> rows;
    rows.reserve (listed.size());

    for (const auto& [file, patch] : listed)
    {
        if (cancelled (isCancelled))
            return {};

        LibraryRow row;
        row.path = file.getFullPathName();
        row.name = patchNameFromPath (row.path);
        const auto& root =
            hasFactoryRoot && file.isAChildOf (settings.factoryPath) ? settings.factoryPath : settings.path;
        row.displayPath = makeDisplayPath (root, file);
        row.key = library_settings::makeRootedLibraryKey (settings, file);

        if (patch != nullptr)
        {
            row.category = patch->bank;
            row.type = patch->mode;
            row.regions = patch->regions;
            row.samples = patch->samples;
            row.sizeMb = patch->sizeMb;
        }

        if (const auto category = settings.fileCategories.find (row.path); category != settings.fileCategories.end())
            row.category = category->second;

        if (const auto address = settings.programChanges.find (row.path);
            address != settings.programChanges.end() && address->second.isValid())
        {
            row.programChange = address->second;
            row.hasProgramChange = true;
        }

        if (readContents && patch == nullptr)
        {
            row.type = readPatchType (file);

            if (counter != nullptr)
            {
                const auto counts = counter (file, isCancelled);
                row.regions = counts.regions;
                row.samples = counts.samples;
                row.sizeMb = counts.sizeMb;
            }
        }

        rows.push_back (std::move (row));
    }

    if (cancelled (isCancelled))
        return {};

    const auto positions = makeOrderPositions (settings);
    std::vector<std::pair<int, size_t>> keys; // position (or -1), original index
    keys.reserve (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto found = positions.find (rows[i].key);
        keys.emplace_back (found != positions.end() ? found->second : -1, i);
    }

    std::stable_sort (keys.begin(), keys.end(),
                      [&rows] (const auto& a, const auto& b)
                      {
                          if (a.first >= 0 || b.first >= 0)
                          {
                              if (a.first < 0 || b.first < 0)
                                  return a.first >= 0;

                              return a.first < b.first;
                          }

                          return rows[a.second].name.compareIgnoreCase (rows[b.second].name) < 0;
                      });

    std::vector<LibraryRow> sorted;
    sorted.reserve (rows.size());

    for (const auto& key : keys)
    {
        sorted.push_back (std::move (rows[key.second]));
        sorted.back().index = (int)sorted.size();
    }

    return sorted;
}

void runLibraryScanJob (const LibraryScanJob& job)
{
    auto& state = *job.state;
    const auto superseded = [&state, generation = job.generation] { return state.generation.load() != generation; };

    if (superseded())
        return;

    std::optional<LibrarySettings> loaded;
    std::vector<LibraryRow> rows;
    juce::String errorText;

    try
    {
        if (job.reloadMetadata)
        {
            loaded = job.loadMetadata != nullptr ? job.loadMetadata (job.settings)
                                                 : library_settings::loadMetadata (job.settings);

            if (superseded())
                return;
        }

        const auto& settings = loaded.has_value() ? *loaded : job.settings;
        const auto keepState = job.state;
        const CancelCheck isCancelled = [keepState, generation = job.generation]
        { return keepState->generation.load() != generation; };

        rows = job.scanFunction != nullptr ? job.scanFunction (settings, isCancelled)
                                           : scanLibrary (settings, true, isCancelled, job.counter);
    }
    catch (const std::exception& failure)
    {
        rows.clear();
        loaded.reset();
        errorText = couldNotReadLibrary;
        juce::Logger::writeToLog (errorText + " " + failure.what());
    }
    catch (...)
    {
        rows.clear();
        loaded.reset();
        errorText = couldNotReadLibrary;
        juce::Logger::writeToLog (errorText + " unknown exception");
    }

    if (superseded())
        return;

    const std::lock_guard lock (state.mutex);

    if (superseded())
        return;

    state.rows = std::move (rows);
    state.loadedSettings = std::move (loaded);
    state.scannedStartupPatch = job.settings.startupPatch;
    state.scannedFileOrder = job.settings.order;
    state.errorText = errorText;
    state.completedGeneration = job.generation;
}

juce::int64 startLibraryScan (LibraryScanJob job)
{
    job.generation = ++job.state->generation;
    const auto generation = job.generation;
    LibraryScanPool::getInstance().addJob ([job = std::move (job)] { runLibraryScanJob (job); });
    return generation;
}

std::atomic<LibraryScanPool*> LibraryScanPool::instance{ nullptr };
juce::CriticalSection LibraryScanPool::instanceLock;

LibraryScanPool& LibraryScanPool::getInstance()
{
    if (auto* existing = instance.load())
        return *existing;

    const juce::ScopedLock lock (instanceLock);

    if (instance.load() == nullptr)
        instance = new LibraryScanPool();

    return *instance.load();
}

void LibraryScanPool::addJob (std::function<void()> job)
{
    pool.addJob (std::move (job));
}

LibraryScanPool::~LibraryScanPool()
{
    pool.removeAllJobs (true, -1);
    LibraryScanPool* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

LibraryScanner::LibraryScanner (ScanFunction scanFunctionIn, InstrumentCounter counterIn, MetadataLoader loaderIn)
    : scanFunction (std::move (scanFunctionIn))
    , counter (std::move (counterIn))
    , loadMetadata (std::move (loaderIn))
{
}

LibraryScanner::~LibraryScanner()
{
    // Running jobs see the new generation and stop; they keep the state alive until then.
    ++state->generation;
}

void LibraryScanner::refresh (const LibrarySettings& settings, bool reloadMetadata)
{
    metadataReloadPending = metadataReloadPending || reloadMetadata;
    scanning = true;

    LibraryScanJob job;
    job.state = state;
    job.settings = settings;
    job.scanFunction = scanFunction;
    job.counter = counter;
    job.loadMetadata = loadMetadata;
    job.reloadMetadata = metadataReloadPending;
    startLibraryScan (std::move (job));
}

bool LibraryScanner::takeResults (LibrarySettings& settings, std::vector<LibraryRow>& rows, juce::String& errorText)
{
    if (!scanning || !takeScanResults (*state, { settings, rows, errorText, metadataReloadPending }))
        return false;

    scanning = false;
    return true;
}

bool takeScanResults (LibraryScanState& state, ScanTakeOver target)
{
    const std::lock_guard lock (state.mutex);

    if (state.completedGeneration != state.generation.load())
        return false;

    target.rows = std::move (state.rows);
    state.rows.clear();
    std::swap (target.errorText, state.errorText);

    if (target.errorText.isEmpty() && state.loadedSettings.has_value())
    {
        auto copy = *state.loadedSettings;
        copy.singleClickLoad = target.settings.singleClickLoad;
        copy.closeOnSelect = target.settings.closeOnSelect;

        if (!pathsMatch (target.settings.startupPatch.getFullPathName(), state.scannedStartupPatch.getFullPathName()))
            copy.startupPatch = target.settings.startupPatch;

        if (target.settings.order != state.scannedFileOrder)
            copy.order = target.settings.order;

        target.settings = std::move (copy);
        target.metadataReloadPending = false;
    }

    if (target.settings.order != state.scannedFileOrder)
    {
        // The rows were sorted by an order the user has changed since.
        std::map<juce::String, int> positions;

        for (int i = 0; i < target.settings.order.size(); ++i)
            positions.emplace (target.settings.order[i], i);

        const auto positionOf = [&positions] (const LibraryRow& row)
        {
            const auto found = positions.find (row.key.isNotEmpty() ? row.key : row.path);
            return found != positions.end() ? found->second : -1;
        };

        std::stable_sort (target.rows.begin(), target.rows.end(),
                          [&positionOf] (const auto& a, const auto& b)
                          {
                              const auto pa = positionOf (a);
                              const auto pb = positionOf (b);

                              if (pa < 0 || pb < 0)
                                  return pa >= 0 && pb < 0;

                              return pa < pb;
                          });

        for (size_t i = 0; i < target.rows.size(); ++i)
            target.rows[i].index = (int)i + 1;
    }

    state.loadedSettings.reset();
    return true;
}
} // namespace orvella::library_scan
