#pragma once

#include "Samples/SampleData.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SampleStreamingManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvella::engine
{
class HostProgramPreparation;
struct HostProgramSet;

/** What library preloading loads ahead of use. */
enum class LibraryPreloadMode : int
{
    off = 0,
    sampleStarts = 1,
    fullLibrary = 2
};

/** The process-wide owner of loaded samples. Two instruments (or two plug-in instances) that use
    the same file with the same load plan share one SampleData. Samples no instrument uses are kept
    in an idle cache up to 2 GiB, or released within one tick when the cache is off; everything is
    released once the last audio processor has gone. Also hands out one streaming manager per
    loading mode and runs library preloading.

    Threads: load threads and the message thread call getOrLoad and getStreamingManager; audio
    processors register on their own threads; the pool's thread ("SFZ idle sample cache") evicts
    and preloads. The audio thread never calls it. mutex guards every member but the atomics and
    the events; loaders and SampleData destructors run outside it. */
class SharedSamplePool : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    using Loader = std::function<std::shared_ptr<const SampleData> (juce::String& error)>;

    static constexpr uint64_t idleBudgetBytes = 0x80000000ull;
    static inline const juce::String loaderFailedError = "Could not allocate or decode sample data.";

    /** The process-wide pool, created on first use; null while it is being constructed. */
    static SharedSamplePool* getInstance();

    std::shared_ptr<const SampleData> getOrLoad (const juce::File& file, const SampleLoadPlan& plan,
                                                 const Loader& loader, juce::String& error);

    /** The streaming manager of the profile's mode (null for full load), created on first use with
        the profile's page-cache budget. */
    std::shared_ptr<SampleStreamingManager> getStreamingManager (const SampleLoadingProfile& profile);

    void registerUser();
    void unregisterUser();
    int getUserCount() const noexcept { return userCount.load(); }
    /** True from the last unregisterUser until the next registerUser. */
    bool isReleasingAll() const noexcept { return releasingAll.load(); }

    void setIdleCacheEnabled (bool enabled);
    void setIdleCacheDefault (bool enabled);
    bool isIdleCacheEnabled() const;

    /** The library preload request; changing it starts a new preloading pass. */
    void setLibraryPreload (LibraryPreloadMode mode, const juce::String& libraryRoot,
                            const SampleLoadingProfile& profile, const juce::String& factoryRoot);
    /** The host's preload manifest; an empty path outside the host. */
    void setPreloadConfig (const juce::String& manifestPath, const SampleLoadingProfile& profile);
    LibraryPreloadMode getActivePreloadMode() const;

    /** The host's program preloading, installed once by the plug-in; without it the host's
        programs are not prepared (their samples still are). */
    void setHostProgramPreparation (std::shared_ptr<HostProgramPreparation> preparation);
    bool hasHostProgramPreparation() const;
    uint64_t getPreloadGeneration() const;

    /** What the pool holds: for tests and diagnostics. */
    size_t getNumEntries() const;
    bool holdsSample (const juce::File& file, const SampleLoadPlan& plan) const;
    bool isPinned (const juce::File& file, const SampleLoadPlan& plan) const;
    /** Generation of the last finished preloading pass. */
    uint64_t getLastPreloadedGeneration() const noexcept { return lastPreloadedGeneration.load(); }
    /** Runs one eviction pass now instead of waiting for the thread. */
    void runEvictionPass();
    /** The idle budget is 2 GiB; tests lower it to watch the eviction order. */
    void setIdleBudgetForTesting (uint64_t bytes);

    static std::string makeFileIdentity (const juce::File& file);
    static std::string makeEntryKey (const std::string& fileIdentity, const SampleLoadPlan& plan);

    ~SharedSamplePool() override;

private:
    struct Entry
    {
        std::shared_ptr<const SampleData> data;
        juce::String error;
        bool loading = true;
        bool loadingForPreload = false;
        bool pinned = false;
        std::string fileIdentity;
        bool stream = true;
        uint64_t idleStamp = 0;
    };

    SharedSamplePool();
    void run() override;

    std::shared_ptr<const SampleData> getOrLoadImpl (const juce::File& file, SampleLoadPlan plan, Loader loader,
                                                     juce::String& error, bool forPreload);
    void runPreloadPass();
    /** ready and total: the program pass's counts, reported in the host's status file. */
    void preloadFiles (uint64_t generation, LibraryPreloadMode mode, const juce::Array<juce::File>& files,
                       const SampleLoadingProfile& profile, int ready = 0, int total = 0);
    bool preloadStillWanted (uint64_t generation, LibraryPreloadMode mode);
    /** Reads the host's manifest when it changed; at most every 500 ms. */
    void checkHostManifest();
    void writePreloadStatus (uint64_t generation, int ready, int total, bool complete, double progress);
    /** Under mutex: tells the program preparation the current request. */
    void syncPreparedLoadRequest();

    mutable std::mutex mutex;
    std::condition_variable loadFinished;
    std::map<std::string, std::shared_ptr<Entry>> entries;
    std::map<int, std::shared_ptr<SampleStreamingManager>> streamingManagers;
    bool idleCacheEnabled = false;
    std::atomic<int> userCount{ 0 };
    std::atomic<bool> releasingAll{ false };
    bool idleCacheSetExplicitly = false;
    LibraryPreloadMode preloadMode = LibraryPreloadMode::off;
    juce::String libraryRoot, factoryRoot;
    juce::StringArray preloadFileList;
    SampleLoadingProfile preloadProfile;
    uint64_t preloadGeneration = 0;
    juce::String manifestPath;
    SampleLoadingProfile hostProfile;
    juce::String manifestFingerprint, hostSession;
    juce::int64 lastManifestCheckMs = 0;
    std::shared_ptr<const HostProgramSet> programList;
    std::shared_ptr<HostProgramPreparation> hostPrograms;
    uint64_t idleClock = 0;
    uint64_t idleBudget = idleBudgetBytes;
    juce::WaitableEvent wakeEvent;
    juce::WaitableEvent clearedEvent{ true };

    std::atomic<uint64_t> lastPreloadedGeneration{ 0 };
};

/** The streaming profile of a preloading pass: a full-load profile streams as fast disk. */
SampleLoadingProfile preloadStreamingProfile (const SampleLoadingProfile& profile);
/** Sample files that a library scan preloads: ".wav", ".flac", ".aif" and ".aiff" in any case. */
bool isPreloadSampleFile (const juce::File& file);
} // namespace orvella::engine
