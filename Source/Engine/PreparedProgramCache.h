#pragma once

#include "Engine/SampleStore.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/PreparedSfzLoad.h"
#include "Samples/HostProgramPreparation.h"
#include "Samples/SharedSamplePool.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvella::engine
{
/** One program of the VELDRA host: the Orvella plug-in state a stored program holds. */
struct PreloadProgram
{
    juce::String documentText; // stored sample paths already resolved
    juce::String sfzPath;      // full path
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    juce::String error; // why the program cannot be prepared; empty when it can
};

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
    using Request = PreloadRequest;

    /** The process-wide cache the engine's loads and the host's program pass share. */
    static PreparedProgramCache& getInstance();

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

/** The program pass of a preloading pass: prepares every program into the cache, in list order,
    for the request of `generation`. Returns the number prepared. */
int preloadPrograms (uint64_t generation, LibraryPreloadMode mode, const std::vector<PreloadProgram>& programs,
                     const SampleLoadingProfile& preloadProfile, PreparedProgramCache& cache,
                     const ProgramPassHooks& hooks);

/** The loading profile of the pass's sample store. */
SampleLoadingProfile programPassProfile (LibraryPreloadMode mode, const SampleLoadingProfile& preloadProfile);
} // namespace orvella::engine
