#pragma once

#include "Engine/PreparedSfzLoad.h"
#include "Samples/HostPreloadManifest.h"
#include "Samples/SampleStore.h"
#include "Samples/SharedSamplePool.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvella::engine
{
/** The mode in decimal, "\n", the SFZ path, "\n" and the whole document text, as UTF-8 bytes: two
    loads share an item only when all three are identical. */
std::string makePreparedLoadKey (const juce::String& documentText, const juce::String& sfzPath, int mode);

/** Prepared loads of the host's programs, so that switching to a stored program skips parsing,
    compiling and loading. Filled only inside the VELDRA host while a preload is requested; items
    are never evicted one by one, the whole cache goes with every change of the request.

    Threads: the pool's thread and the engine's load threads; the map is guarded by a mutex, and
    copies of loads are made outside it. */
class PreparedProgramCache
{
public:
    /** The pool's preload request as the cache must know it to accept a store. */
    struct Request
    {
        bool inHost = false; // a manifest path is set
        LibraryPreloadMode mode = LibraryPreloadMode::off;
        uint64_t generation = 0;
        bool releasingAll = false;
    };

    /** A new request; a change of generation, mode or host drops every item. */
    void setRequest (const Request& request);
    Request getRequest() const;

    /** Keeps a copy of the load when the request is still the one of `generation`, inside the host
        with a preload mode on; an empty text stores nothing. */
    bool store (const juce::String& documentText, const juce::String& sfzPath, int mode, const PreparedSfzLoad& load,
                uint64_t generation);
    /** A new copy of the cached load (sharing its samples), or null; logs hit or miss inside the host. */
    std::shared_ptr<PreparedSfzLoad> find (const juce::String& documentText, const juce::String& sfzPath,
                                           int mode) const;

    void clear();
    size_t size() const;

    static inline const juce::String hitLog = "VELDRA Program activation: prepared cache hit";
    static inline const juce::String missLog = "VELDRA Program activation: cache miss, preparing on demand";

private:
    bool accepts (uint64_t generation) const;

    mutable std::mutex lock;
    Request current;
    std::map<std::string, std::shared_ptr<const PreparedSfzLoad>> loads;
};

/** Prepares one program as the engine's load pipeline would (document, instrument, racks, group
    racks and runtime settings, without the user's mode defaults). Null on failure; `failure`
    then holds the log text, or stays empty for a program skipped without one (parse or compile error). */
std::shared_ptr<PreparedSfzLoad> prepareProgram (const PreloadProgram& program, SampleStore& store,
                                                 juce::String& failure);

/** What the program pass asks of the pool. */
struct ProgramPassHooks
{
    std::function<void()> checkManifest;               // before each program
    std::function<bool()> stillWanted;                 // false ends the pass at once
    std::function<void (int ready, int total)> status; // after the start and each prepared program
};

/** The program pass of a preloading pass: prepares every program into the cache, in list order,
    for the request of `generation`. Returns the number prepared. */
int preloadPrograms (uint64_t generation, LibraryPreloadMode mode, const std::vector<PreloadProgram>& programs,
                     const SampleLoadingProfile& preloadProfile, PreparedProgramCache& cache,
                     const ProgramPassHooks& hooks);

/** The loading profile of the pass's sample store. */
SampleLoadingProfile programPassProfile (LibraryPreloadMode mode, const SampleLoadingProfile& preloadProfile);
} // namespace orvella::engine
