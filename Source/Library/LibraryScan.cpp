#include "Library/LibraryScan.h"

#include "Library/CaseBlindKeys.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/RegularFileAccess.h"
#include "Library/SfzLibraryArchive.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace orvella::library_scan
{
namespace
{
constexpr size_t maxScanThreads = 16;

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

// The threads of scans, counted so that shutdown can wait for those a cancelled scan left running.
class ScanThreads
{
public:
    void started()
    {
        const std::lock_guard lock (mutex);
        ++live;
    }

    void ended()
    {
        const std::lock_guard lock (mutex);

        if (--live == 0)
            changed.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock lock (mutex);
        changed.wait_for (lock, std::chrono::seconds (10), [this] { return live == 0; });
    }

    ~ScanThreads() { waitForAll(); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int live = 0;
};

ScanThreads& scanThreads()
{
    static ScanThreads threads;
    return threads;
}

using IndexedWork = std::function<void (size_t, const CancelCheck&)>;

/** Calls shared by the threads of one parallel step, each thread taking the next index. Threads
    hold it by a shared pointer: a cancelled step is left to the calls under way, which see the
    cancel and end on their own. */
struct ParallelCalls
{
    size_t count = 0;
    IndexedWork work;
    CancelCheck isCancelled;
    std::atomic<size_t> next{ 0 };
    std::atomic<bool> failed{ false }, cancelSeen{ false };
    std::mutex mutex;
    std::condition_variable changed;
    size_t running = 0;
    std::exception_ptr failure;

    // Tells the waiting caller as soon as one thread sees the cancel.
    bool checkCancelled()
    {
        if (cancelSeen)
            return true;

        if (!cancelled (isCancelled))
            return false;

        {
            const std::lock_guard lock (mutex);
            cancelSeen = true;
        }

        changed.notify_all();
        return true;
    }

    void runCalls()
    {
        const CancelCheck check = [this] { return checkCancelled(); };

        try
        {
            for (auto i = next++; i < count && !failed && !checkCancelled(); i = next++)
                work (i, check);
        }
        catch (...)
        {
            const std::lock_guard lock (mutex);

            if (failure == nullptr)
                failure = std::current_exception();

            failed = true;
        }

        {
            const std::lock_guard lock (mutex);
            --running;
        }

        changed.notify_all();
    }
};

/** Calls work (i, cancelCheck) for every i below count, on several threads when there are enough
    calls. A failure stops the other calls and is thrown again here once they ended. False when
    cancelled: then it returns at once, leaving calls under way to end on their own threads, so work
    must own what it touches. */
bool forEachInParallel (size_t count, IndexedWork work, const CancelCheck& isCancelled)
{
    auto calls = std::make_shared<ParallelCalls>();
    calls->count = count;
    calls->work = std::move (work);
    calls->isCancelled = isCancelled;

    // A few calls are not worth a thread; the machine's cores bound the rest. The calling thread only
    // waits, so that a cancel never waits for a call of its own.
    constexpr size_t callsPerThread = 16;
    const auto cores = (size_t)juce::jmax (1, juce::SystemStats::getNumCpus());
    const auto threadCount = count < 2 * callsPerThread ? 0 : juce::jmin (cores, maxScanThreads, count / callsPerThread);

    for (size_t t = 0; t < threadCount; ++t)
    {
        {
            const std::lock_guard lock (calls->mutex);
            ++calls->running;
        }

        scanThreads().started();

        try
        {
            std::thread (
                [calls]() mutable
                {
                    calls->runCalls();
                    calls.reset();
                    scanThreads().ended();
                })
                .detach();
        }
        catch (const std::system_error&)
        {
            // No more threads: the ones running share the calls.
            {
                const std::lock_guard lock (calls->mutex);
                --calls->running;
            }

            scanThreads().ended();
            break;
        }
    }

    {
        std::unique_lock lock (calls->mutex);

        if (calls->running == 0)
        {
            ++calls->running;
            lock.unlock();
            calls->runCalls(); // no thread started
        }
    }

    for (;;)
    {
        {
            std::unique_lock lock (calls->mutex);
            calls->changed.wait_for (lock, std::chrono::milliseconds (1),
                                     [&] { return calls->running == 0 || calls->cancelSeen; });

            if (calls->running == 0)
                break;
        }

        if (calls->checkCancelled())
            return false;
    }

    if (calls->failure != nullptr)
        std::rethrow_exception (calls->failure);

    return !calls->cancelSeen;
}

// A relative library path as the browser shows it: rooted, without leading "./" steps.
juce::String displayPathFrom (juce::String relative)
{
    relative = relative.replaceCharacter ('\\', '/');

    while (relative.startsWith ("./"))
        relative = relative.substring (2);

    return relative.startsWith ("/") ? relative : "/" + relative;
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

juce::String makeDisplayPath (const juce::File& root, const juce::File& file)
{
    return displayPathFrom (library::makeRelativeLibraryPath (root, file));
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

namespace
{
/** What building the rows of a scan needs, owned by its threads. Rows are independent of each other;
    a plain file's type and counts come from its text. */
struct RowWork
{
    RowWork (const LibrarySettings& settingsIn, bool readContentsIn, const InstrumentCounter& counterIn)
        : settings (settingsIn)
        , readContents (readContentsIn)
        , counter (counterIn)
        , hasFactoryRoot (settings.factoryPath.getFullPathName().isNotEmpty())
        , keyOfFile (settings)
        , belowFactory (settings.factoryPath)
        , belowLibrary (settings.path)
    {
    }

    void buildRow (size_t i, const CancelCheck& isCancelled)
    {
        const auto& [file, patch] = listed[i];
        auto& row = rows[i];
        row.path = file.getFullPathName();
        row.name = patchNameFromPath (row.path);
        const auto inFactory = hasFactoryRoot && file.isAChildOf (settings.factoryPath);
        row.displayPath = displayPathFrom ((inFactory ? belowFactory : belowLibrary) (file));
        row.key = keyOfFile (file);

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

        if (readContents && patch == nullptr && counter != nullptr && !isCancelled())
        {
            const auto counts = counter (file, isCancelled);
            row.regions = counts.regions;
            row.samples = counts.samples;
            row.sizeMb = counts.sizeMb;
            row.type = counts.type;
        }
    }

    struct OpenedPackage
    {
        std::shared_ptr<const library::SfzLibraryArchive> archive;
        std::unordered_map<std::string, library::PatchInfo> patches;
    };

    const LibrarySettings settings;
    const bool readContents;
    const InstrumentCounter counter;
    const bool hasFactoryRoot;
    const library_settings::RootedLibraryKeys keyOfFile;
    const library::RelativeLibraryPaths belowFactory, belowLibrary;
    std::unordered_map<std::string, OpenedPackage> packages;
    std::vector<std::pair<juce::File, const library::PatchInfo*>> listed; // manifests point into packages
    std::vector<LibraryRow> rows;
};
} // namespace

std::vector<LibraryRow> scanLibrary (const LibrarySettings& settings, bool readContents, const CancelCheck& isCancelled,
                                     const InstrumentCounter& counter)
{
    if (!isExistingRoot (settings.path) && !isExistingRoot (settings.factoryPath))
        return {};

    const auto files = library_settings::findLibraryFiles (settings, "*.sfz");

    if (cancelled (isCancelled))
        return {};

    // What each listed file is. The listing holds only plain files that are regular files; a package
    // entry's existence is its package's listing, read once per package below.
    struct Listed
    {
        juce::File file;
        bool isEntry = false;
        juce::File package;
        juce::String entry;
    };
    std::vector<Listed> checked ((size_t)files.size());

    for (size_t i = 0; i < checked.size(); ++i)
    {
        auto& f = checked[i];
        f.file = juce::File::createFileWithoutCheckingPath (files[(int)i]); // listed paths are full and clean
        f.isEntry = library::splitPackageEntryPath (f.file, f.package, f.entry);
    }

    // Each package once: its manifest gives the entries' categories and counts.
    auto work = std::make_shared<RowWork> (settings, readContents, counter);
    auto& packages = work->packages;
    auto& listed = work->listed;
    listed.reserve (checked.size());

    for (const auto& f : checked)
    {
        if (!f.isEntry)
        {
            listed.emplace_back (f.file, nullptr);
            continue;
        }

        const auto packageKey = f.package.getFullPathName().toStdString();
        auto seen = packages.find (packageKey);

        if (seen == packages.end())
        {
            RowWork::OpenedPackage opened;
            opened.archive = library::getCachedArchive (f.package);

            if (opened.archive != nullptr)
                for (const auto& patch : opened.archive->getPatches())
                    opened.patches.emplace (f.package.getChildFile (patch.path).getFullPathName().toStdString(), patch);

            seen = packages.emplace (packageKey, std::move (opened)).first;
        }

        const auto& package = seen->second;

        if (package.archive == nullptr || !package.archive->findEntry (f.entry).has_value())
            continue;

        const auto manifest = package.patches.find (f.file.getFullPathName().toStdString());
        listed.emplace_back (f.file, manifest != package.patches.end() ? &manifest->second : nullptr);
    }

    work->rows.resize (listed.size());

    if (!forEachInParallel (
            listed.size(), [work] (size_t i, const CancelCheck& check) { work->buildRow (i, check); }, isCancelled))
        return {};

    if (cancelled (isCancelled))
        return {};

    auto rows = std::move (work->rows);

    const auto positions = makeOrderPositions (settings);

    struct SortKey
    {
        int position = -1; // in the stored order, or -1
        std::string name;  // compared bytewise: the names' order ignoring case
        size_t row = 0;
    };
    std::vector<SortKey> keys;
    keys.reserve (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto found = positions.find (rows[i].key);
        keys.push_back ({ found != positions.end() ? found->second : -1,
                          found != positions.end() ? std::string() : library::caseBlindSortKey (rows[i].name), i });
    }

    std::stable_sort (keys.begin(), keys.end(),
                      [] (const SortKey& a, const SortKey& b)
                      {
                          if (a.position >= 0 || b.position >= 0)
                          {
                              if (a.position < 0 || b.position < 0)
                                  return a.position >= 0;

                              return a.position < b.position;
                          }

                          return a.name < b.name;
                      });

    std::vector<LibraryRow> sorted;
    sorted.reserve (rows.size());

    for (const auto& key : keys)
    {
        sorted.push_back (std::move (rows[key.row]));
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

// A scan is one job and a newer one supersedes it, so a few threads are plenty; each idle pool thread
// wakes twice a second.
LibraryScanPool::LibraryScanPool() : pool (juce::jlimit (1, 4, juce::SystemStats::getNumCpus()))
{
}

void LibraryScanPool::addJob (std::function<void()> job)
{
    pool.addJob (std::move (job));
}

LibraryScanPool::~LibraryScanPool()
{
    pool.removeAllJobs (true, -1);
    scanThreads().waitForAll();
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
