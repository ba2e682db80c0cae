#include "Samples/SharedSamplePool.h"

#include "Library/LibraryLocations.h"
#include "Library/LoadTimingLog.h"
#include "Samples/HostPreloadManifest.h"
#include "Samples/HostProgramPreparation.h"
#include "Samples/SampleFileAccess.h"
#include "Samples/SampleLoaders.h"

#include <vector>

namespace orvella::engine
{
namespace
{
juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

SharedSamplePool* instance = nullptr;
bool creatingInstance = false;
} // namespace

SampleLoadingProfile preloadStreamingProfile (const SampleLoadingProfile& profile)
{
    return profile.mode == fullLoad ? profileForMode (fastDisk) : profile;
}

bool isPreloadSampleFile (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    return ext == ".wav" || ext == ".flac" || ext == ".aif" || ext == ".aiff";
}

SharedSamplePool* SharedSamplePool::getInstance()
{
    const juce::ScopedLock sl (instanceLock());
    if (instance == nullptr && !creatingInstance)
    {
        creatingInstance = true;
        instance = new SharedSamplePool();
        creatingInstance = false;
    }
    return instance;
}

SharedSamplePool::SharedSamplePool()
    : juce::Thread ("SFZ idle sample cache")
{
    startThread (juce::Thread::Priority::low);
}

SharedSamplePool::~SharedSamplePool()
{
    releasingAll.store (true);
    wakeEvent.signal();
    if (isThreadRunning())
        clearedEvent.wait (1500);

    signalThreadShouldExit();
    wakeEvent.signal();
    stopThread (1500);

    std::map<int, std::shared_ptr<SampleStreamingManager>> managers;
    std::map<std::string, std::shared_ptr<Entry>> remaining;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        managers.swap (streamingManagers);
        remaining.swap (entries);
    }
    for (auto& [mode, manager] : managers)
        manager->stop();
    remaining.clear();
    managers.clear();

    const juce::ScopedLock sl (instanceLock());
    if (instance == this)
        instance = nullptr;
}

std::string SharedSamplePool::makeFileIdentity (const juce::File& file)
{
    return (file.getFullPathName() + "\n" + makeSampleFileCacheKey (file)).toStdString();
}

std::string SharedSamplePool::makeEntryKey (const std::string& fileIdentity, const SampleLoadPlan& plan)
{
    return fileIdentity + ":" + (plan.stream ? "1" : "0") + ":" +
           std::to_string (plan.stream ? plan.profile.preloadFrames : 0);
}

std::shared_ptr<const SampleData> SharedSamplePool::getOrLoad (const juce::File& file, const SampleLoadPlan& plan,
                                                               const Loader& loader, juce::String& error)
{
    return getOrLoadImpl (file, plan, loader, error, false);
}

std::shared_ptr<const SampleData> SharedSamplePool::getOrLoadImpl (const juce::File& file, SampleLoadPlan plan,
                                                                   Loader loader, juce::String& error, bool forPreload)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (manifestPath.isNotEmpty() && preloadMode == LibraryPreloadMode::fullLibrary && plan.stream)
        {
            plan = { false, profileForMode (fullLoad) };
            loader = [file] (juce::String& loadError)
            {
                WholeSampleLoader whole;
                return whole.load (file, loadError);
            };
        }
    }

    error.clear();
    const auto identity = makeFileIdentity (file);
    const auto key = makeEntryKey (identity, plan);

    std::shared_ptr<Entry> entry;
    bool shared = false;
    {
        std::unique_lock<std::mutex> sl (mutex);
        if (auto found = entries.find (key); found != entries.end())
        {
            auto existing = found->second;
            if (!existing->loading || !existing->loadingForPreload || forPreload)
            {
                loadFinished.wait (sl, [&existing] { return !existing->loading; });
                existing->idleStamp = 0;
                error = existing->error;
                return existing->data;
            }
            // A preloading pass is loading this sample: load it privately instead of waiting.
            entry = std::make_shared<Entry>();
        }
        else
        {
            if (plan.stream)
            {
                // The file loaded whole serves a streamed request too.
                if (auto whole = entries.find (makeEntryKey (identity, { false, {} })); whole != entries.end())
                {
                    auto& other = whole->second;
                    if (!other->loading && other->data != nullptr)
                    {
                        other->idleStamp = 0;
                        return other->data;
                    }
                }
            }

            entry = std::make_shared<Entry>();
            entries[key] = entry;
            shared = true;
        }

        entry->loading = true;
        entry->loadingForPreload = forPreload;
        entry->fileIdentity = identity;
        entry->stream = plan.stream;
    }

    std::shared_ptr<const SampleData> sample;
    try
    {
        sample = loader != nullptr ? loader (error) : nullptr;
    }
    catch (...)
    {
        sample.reset();
        error = loaderFailedError;
    }

    {
        const std::lock_guard<std::mutex> sl (mutex);
        entry->data = sample;
        entry->error = error;
        entry->loading = false;
        if (sample == nullptr && shared)
            if (auto found = entries.find (key); found != entries.end() && found->second == entry)
                entries.erase (found); // failures are not cached
    }
    // The eviction thread is not woken: a load leaves nothing idle, and a pass after each of an
    // instrument's thousands of samples walked every entry each time.
    loadFinished.notify_all();
    return sample;
}

std::shared_ptr<SampleStreamingManager> SharedSamplePool::getStreamingManager (const SampleLoadingProfile& profile)
{
    if (profile.mode == fullLoad)
        return {};

    const std::lock_guard<std::mutex> sl (mutex);
    auto& manager = streamingManagers[(int)profile.mode];
    if (manager == nullptr)
    {
        manager = std::make_shared<SampleStreamingManager>();
        manager->setPageCacheBudget ((uint64_t)juce::jmax ((int64_t)0, profile.pageCacheBytes));
    }
    return manager;
}

void SharedSamplePool::registerUser()
{
    {
        // Under the lock, so a registration racing with the last unregistration is never lost.
        const std::lock_guard<std::mutex> sl (mutex);
        const auto before = userCount.fetch_add (1);
        clearedEvent.reset();
        releasingAll.store (false);
        if (before == 0)
            ++preloadGeneration;
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

void SharedSamplePool::unregisterUser()
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (userCount.load() > 1)
        {
            userCount.fetch_sub (1);
            return;
        }
        userCount.store (0);
        releasingAll.store (true);
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

void SharedSamplePool::setIdleCacheEnabled (bool enabled)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        idleCacheSetExplicitly = true;
        idleCacheEnabled = enabled;
    }
    wakeEvent.signal();
}

void SharedSamplePool::setIdleCacheDefault (bool enabled)
{
    const std::lock_guard<std::mutex> sl (mutex);
    if (!idleCacheSetExplicitly)
    {
        idleCacheSetExplicitly = true;
        idleCacheEnabled = enabled;
    }
}

bool SharedSamplePool::isIdleCacheEnabled() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return idleCacheEnabled;
}

void SharedSamplePool::setIdleBudgetForTesting (uint64_t bytes)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        idleBudget = bytes;
    }
    wakeEvent.signal();
}

size_t SharedSamplePool::getNumEntries() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return entries.size();
}

bool SharedSamplePool::holdsSample (const juce::File& file, const SampleLoadPlan& plan) const
{
    const auto key = makeEntryKey (makeFileIdentity (file), plan);
    const std::lock_guard<std::mutex> sl (mutex);
    return entries.count (key) > 0;
}

bool SharedSamplePool::isPinned (const juce::File& file, const SampleLoadPlan& plan) const
{
    const auto key = makeEntryKey (makeFileIdentity (file), plan);
    const std::lock_guard<std::mutex> sl (mutex);
    const auto found = entries.find (key);
    return found != entries.end() && found->second->pinned;
}

void SharedSamplePool::runEvictionPass()
{
    std::vector<std::shared_ptr<Entry>> released;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        const auto all = releasingAll.load();

        struct Idle
        {
            std::string key;
            uint64_t bytes;
            uint64_t stamp;
        };
        std::vector<Idle> idle;
        uint64_t idleTotal = 0;

        for (auto& [key, entry] : entries)
        {
            const auto isIdle = !entry->loading && entry->data != nullptr && entry->data.use_count() == 1 &&
                                entry.use_count() == 1 && (!entry->pinned || all);
            if (!isIdle)
            {
                entry->idleStamp = 0;
                continue;
            }

            if (entry->idleStamp == 0)
                entry->idleStamp = ++idleClock;
            const auto bytes = (uint64_t)juce::jmax ((int64_t)0, entry->data->getMemoryBytes());
            idleTotal += bytes;
            idle.push_back ({ key, bytes, entry->idleStamp });
        }

        std::sort (idle.begin(), idle.end(), [] (const Idle& a, const Idle& b) { return a.stamp < b.stamp; });

        const auto budget = (all || !idleCacheEnabled) ? (uint64_t)0 : idleBudget;
        for (const auto& item : idle)
        {
            if (budget != 0 && idleTotal <= budget)
                break;

            auto found = entries.find (item.key);
            if (found == entries.end() || found->second->data.use_count() != 1)
                continue;

            released.push_back (std::move (found->second));
            idleTotal -= juce::jmin (idleTotal, item.bytes);
            entries.erase (found);
        }

        if (all && entries.empty())
            clearedEvent.signal();
    }
    // SampleData destructors (and the page-cache clean-up they cause) run outside the lock.
    released.clear();
}

void SharedSamplePool::run()
{
    while (!threadShouldExit())
    {
        wakeEvent.wait (releasingAll.load() ? 10 : 100);
        if (threadShouldExit())
            break;
        runEvictionPass();
        checkHostManifest();
        runPreloadPass();
    }
}

//==============================================================================
void SharedSamplePool::setLibraryPreload (LibraryPreloadMode mode, const juce::String& library,
                                          const SampleLoadingProfile& profile, const juce::String& factory)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (mode == preloadMode && library == libraryRoot && factory == factoryRoot &&
            profile.mode == preloadProfile.mode && profile.preloadFrames == preloadProfile.preloadFrames)
            return;

        preloadMode = mode;
        libraryRoot = library;
        factoryRoot = factory;
        preloadFileList.clear();
        preloadProfile = profile;
        ++preloadGeneration;
        for (auto& [key, entry] : entries)
            entry->pinned = false;
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

void SharedSamplePool::setPreloadConfig (const juce::String& path, const SampleLoadingProfile& profile)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (path == manifestPath && profile.mode == hostProfile.mode &&
            profile.preloadFrames == hostProfile.preloadFrames)
            return;
        manifestPath = path;
        hostProfile = profile;
        manifestFingerprint.clear(); // read again at the next check
        lastManifestCheckMs = 0;
        if (path.isEmpty())
            programList.reset(); // the host's programs leave with the host
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

void SharedSamplePool::syncPreparedLoadRequest()
{
    if (hostPrograms != nullptr)
        hostPrograms->requestChanged (
            { manifestPath.isNotEmpty(), preloadMode, preloadGeneration, releasingAll.load() });
}

void SharedSamplePool::setHostProgramPreparation (std::shared_ptr<HostProgramPreparation> preparation)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);
        hostPrograms = std::move (preparation);
        manifestFingerprint.clear(); // programs are read again with the new preparation
        lastManifestCheckMs = 0;
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

bool SharedSamplePool::hasHostProgramPreparation() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return hostPrograms != nullptr;
}

void SharedSamplePool::checkHostManifest()
{
    juce::String path;
    SampleLoadingProfile profile;
    std::shared_ptr<HostProgramPreparation> preparation;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (manifestPath.isEmpty())
            return;
        const auto now = juce::Time::currentTimeMillis();
        if (now - lastManifestCheckMs < 500)
            return;
        lastManifestCheckMs = now;
        path = manifestPath;
        profile = hostProfile;
        preparation = hostPrograms;
    }

    const juce::File manifest (path);
    const auto factoryLibrary = library::getFactoryLibraryFolder();
    const auto fingerprint = host_preload::makeManifestFingerprint (manifest, factoryLibrary);
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (fingerprint == manifestFingerprint)
            return;
    }

    const auto read = host_preload::readManifest (manifest);
    if (!read.accepted)
        return;

    std::shared_ptr<const HostProgramSet> programs;
    if (read.mode != LibraryPreloadMode::off && preparation != nullptr)
        programs = preparation->readPrograms (read, factoryLibrary, library::getUserLibraryFolder());
    const auto numPrograms = programs != nullptr ? programs->size() : 0;

    const auto modeText = read.mode == LibraryPreloadMode::fullLibrary    ? "full library"
                          : read.mode == LibraryPreloadMode::sampleStarts ? "sample starts"
                                                                          : "off";
    juce::Logger::writeToLog ("VELDRA sample preload: manifest contains " + juce::String (read.programFiles.size()) +
                              " Program files; parsed " + juce::String (numPrograms) + " SFZ states and " +
                              juce::String (programs != nullptr ? programs->samples.size() : 0) + " unique samples (" +
                              modeText + ")");

    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (manifestPath != path)
            return; // another manifest was configured meanwhile
        manifestFingerprint = fingerprint;
        hostSession = read.session;
        preloadMode = read.mode;
        libraryRoot.clear();
        factoryRoot.clear();
        preloadFileList = programs != nullptr ? programs->samples : juce::StringArray();
        programList = std::move (programs);
        preloadProfile = profile;
        ++preloadGeneration;
        for (auto& [key, entry] : entries)
            entry->pinned = false;
        syncPreparedLoadRequest();
    }
    wakeEvent.signal();
}

void SharedSamplePool::writePreloadStatus (uint64_t generation, int ready, int total, bool complete, double progress)
{
    juce::String path, text;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        if (manifestPath.isEmpty() || generation != preloadGeneration || userCount.load() <= 0 || releasingAll.load())
            return;
        path = manifestPath;
        text = host_preload::formatStatus (hostSession, preloadMode, ready, total, complete, progress);
    }
    host_preload::writeStatus (juce::File (path), text);
}

LibraryPreloadMode SharedSamplePool::getActivePreloadMode() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return manifestPath.isNotEmpty() ? preloadMode : LibraryPreloadMode::off;
}

uint64_t SharedSamplePool::getPreloadGeneration() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return preloadGeneration;
}

bool SharedSamplePool::preloadStillWanted (uint64_t generation, LibraryPreloadMode mode)
{
    const std::lock_guard<std::mutex> sl (mutex);
    return !releasingAll.load() && userCount.load() > 0 && preloadGeneration == generation && preloadMode == mode;
}

void SharedSamplePool::runPreloadPass()
{
    uint64_t generation;
    LibraryPreloadMode mode;
    juce::String library, factory;
    juce::StringArray fileList;
    SampleLoadingProfile profile;
    std::shared_ptr<const HostProgramSet> programs;
    std::shared_ptr<HostProgramPreparation> preparation;
    bool inHost;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        programs = programList;
        preparation = hostPrograms;
        inHost = manifestPath.isNotEmpty();
        generation = preloadGeneration;
        mode = preloadMode;
        library = libraryRoot;
        factory = factoryRoot;
        fileList = preloadFileList;
        profile = preloadProfile;
    }
    if (generation == lastPreloadedGeneration.load())
        return;

    const auto modeText = mode == LibraryPreloadMode::fullLibrary ? "fullLibrary" : "sampleStart/off";
    const auto start = loadTimingNowMs();

    int ready = 0;
    const auto numPrograms = programs != nullptr ? programs->size() : 0;
    if (inHost && programs != nullptr && preparation != nullptr)
    {
        const ProgramPassHooks hooks{ [this] { checkHostManifest(); },
                                      [this, generation, mode]
                                      { return !threadShouldExit() && preloadStillWanted (generation, mode); },
                                      [this, generation] (int done, int total)
                                      { writePreloadStatus (generation, done, total, false, -1.0); } };
        ready = preparation->preparePrograms (generation, mode, *programs, profile, hooks);
    }
    // After the preparation, so that the record measures it.
    recordLoadTiming ("preload.programs", start, juce::String ((int)numPrograms));

    const auto pinningStart = loadTimingNowMs();
    juce::Array<juce::File> files;
    if (!fileList.isEmpty())
    {
        for (const auto& path : fileList)
            files.add (juce::File (path));
    }
    else if (mode != LibraryPreloadMode::off)
    {
        for (const auto& file : findLibrarySampleCandidates (library, factory))
            if (isPreloadSampleFile (file))
                files.add (file);
    }

    if (!files.isEmpty())
        preloadFiles (generation, mode, files, profile, ready, numPrograms);

    recordLoadTiming ("preload.sample_pinning", pinningStart, juce::String (fileList.size()));
    recordLoadTiming ("preload.library_total", start, modeText);
    if (inHost)
        writePreloadStatus (generation, ready, numPrograms, true, 1.0);
    lastPreloadedGeneration.store (generation);
}

void SharedSamplePool::preloadFiles (uint64_t generation, LibraryPreloadMode mode, const juce::Array<juce::File>& files,
                                     const SampleLoadingProfile& profile, int ready, int total)
{
    if (mode == LibraryPreloadMode::off)
        return;

    const auto streamingProfile = preloadStreamingProfile (profile);
    StreamedSampleLoader streamed (getStreamingManager (streamingProfile));
    WholeSampleLoader whole;

    const auto loadWhole = mode == LibraryPreloadMode::fullLibrary;
    const SampleLoadPlan plan =
        loadWhole ? SampleLoadPlan{ false, profileForMode (fullLoad) } : SampleLoadPlan{ true, streamingProfile };

    for (int index = 0; index < files.size(); ++index)
    {
        const auto& file = files.getReference (index);
        checkHostManifest(); // a new manifest ends this pass
        if (threadShouldExit() || !preloadStillWanted (generation, mode))
            return;

        if (index % 64 == 0)
            writePreloadStatus (generation, ready, total, false, 0.9 + 0.1 * index / files.size());

        juce::String error;
        auto sample = getOrLoadImpl (
            file, plan,
            [&] (juce::String& loadError)
            { return loadWhole ? whole.load (file, loadError) : streamed.load (file, streamingProfile, loadError); },
            error, true);

        if (sample == nullptr)
            continue;

        const auto key = makeEntryKey (makeFileIdentity (file), plan);
        const std::lock_guard<std::mutex> sl (mutex);
        if (preloadGeneration == generation && preloadMode == mode)
            if (auto found = entries.find (key); found != entries.end())
                found->second->pinned = true;
    }
}
} // namespace orvella::engine
