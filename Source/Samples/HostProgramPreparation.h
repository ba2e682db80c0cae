#pragma once

#include "Samples/HostPreloadManifest.h"
#include "Samples/SampleLoadingProfile.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvella::engine
{
/** The pool's preload request as the prepared-program cache must know it. */
struct PreloadRequest
{
    bool inHost = false; // a manifest path is set
    LibraryPreloadMode mode = LibraryPreloadMode::off;
    uint64_t generation = 0;
    bool releasingAll = false;
};

/** What the program pass asks of the pool. */
struct ProgramPassHooks
{
    std::function<void()> checkManifest;               // before each program
    std::function<bool()> stillWanted;                 // false ends the pass at once
    std::function<void (int ready, int total)> status; // after the start and each prepared program
};

/** The programs read from the host's program files; the pool only counts them and preloads their samples. */
struct HostProgramSet
{
    virtual ~HostProgramSet() = default;
    virtual int size() const = 0;

    juce::StringArray samples; // unique sample paths of every readable program, in order of use
};

/** The host's program preloading: reading plug-in states and preparing instruments sits above the
    sample layer, so the plug-in installs it in the pool (SharedSamplePool::setHostProgramPreparation).
    Called on the pool's thread; requestChanged under the pool's lock. */
class HostProgramPreparation
{
public:
    virtual ~HostProgramPreparation() = default;

    /** The Orvella states in the manifest's program files, with their stored paths resolved. */
    virtual std::shared_ptr<const HostProgramSet> readPrograms (const host_preload::Manifest& manifest,
                                                                const juce::File& factoryLibraryFolder,
                                                                const juce::File& userLibraryFolder) = 0;

    /** Prepares every program of a set this object read, for the request of `generation`; returns
        the number prepared. */
    virtual int preparePrograms (uint64_t generation, LibraryPreloadMode mode, const HostProgramSet& programs,
                                 const SampleLoadingProfile& preloadProfile, const ProgramPassHooks& hooks) = 0;

    /** A new preload request: what was prepared for another one is dropped. */
    virtual void requestChanged (const PreloadRequest& request) = 0;
};
} // namespace orvella::engine
