#include "Engine/PreparedProgramCache.h"

#include "Document/SfzReader.h"
#include "Engine/PreparedLoadBuilder.h"

namespace orvella::engine
{
std::string makePreparedLoadKey (const juce::String& documentText, const juce::String& sfzPath, int mode)
{
    return (juce::String (mode) + "\n" + sfzPath + "\n" + documentText).toStdString();
}

PreparedProgramCache& PreparedProgramCache::getInstance()
{
    // Never destroyed: the pool's thread may still use it while statics are torn down.
    static auto* cache = new PreparedProgramCache();
    return *cache;
}

void PreparedProgramCache::setRequest (const Request& request)
{
    std::map<std::string, std::shared_ptr<const PreparedSfzLoad>> dropped;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (request.generation != current.generation || request.mode != current.mode ||
            request.inHost != current.inHost || request.releasingAll)
            dropped.swap (loads);
        current = request;
    }
    // Loads are released outside the lock.
}

PreparedProgramCache::Request PreparedProgramCache::getRequest() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current;
}

bool PreparedProgramCache::accepts (uint64_t generation) const
{
    return current.inHost && current.mode != LibraryPreloadMode::off && current.generation == generation &&
           !current.releasingAll;
}

bool PreparedProgramCache::store (const juce::String& documentText, const juce::String& sfzPath, int mode,
                                  const PreparedSfzLoad& load, uint64_t generation)
{
    if (documentText.isEmpty())
        return false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (!accepts (generation))
            return false;
    }

    auto copy = std::make_shared<const PreparedSfzLoad> (load);
    const auto key = makePreparedLoadKey (documentText, sfzPath, mode);
    std::shared_ptr<const PreparedSfzLoad> replaced;
    const std::lock_guard<std::mutex> guard (lock);
    if (!accepts (generation))
        return false;
    auto& slot = loads[key];
    replaced = std::move (slot);
    slot = std::move (copy);
    return true;
}

std::shared_ptr<PreparedSfzLoad> PreparedProgramCache::find (const juce::String& documentText,
                                                             const juce::String& sfzPath, int mode) const
{
    if (documentText.isEmpty())
        return {};

    const auto key = makePreparedLoadKey (documentText, sfzPath, mode);
    std::shared_ptr<const PreparedSfzLoad> cached;
    bool inHost = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        inHost = current.inHost;
        if (const auto it = loads.find (key); it != loads.end())
            cached = it->second;
    }

    if (inHost)
        juce::Logger::writeToLog (cached != nullptr ? hitLog : missLog);

    // The caller may change its copy (activation moves its parts out); the cached item stays whole.
    return cached != nullptr ? std::make_shared<PreparedSfzLoad> (*cached) : nullptr;
}

void PreparedProgramCache::clear()
{
    std::map<std::string, std::shared_ptr<const PreparedSfzLoad>> dropped;
    const std::lock_guard<std::mutex> guard (lock);
    dropped.swap (loads);
}

size_t PreparedProgramCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return loads.size();
}

SampleLoadingProfile programPassProfile (LibraryPreloadMode mode, const SampleLoadingProfile& preloadProfile)
{
    if (mode == LibraryPreloadMode::fullLibrary)
        return { fullLoad, 0, 0 };
    return preloadStreamingProfile (preloadProfile);
}

std::shared_ptr<PreparedSfzLoad> prepareProgram (const PreloadProgram& program, SampleStore& store,
                                                 juce::String& failure)
{
    failure.clear();
    if (program.error.isNotEmpty())
    {
        failure = program.error;
        return {};
    }

    auto read = sfz::parseSfzText (program.documentText, program.sfzPath);
    if (read.error.isNotEmpty())
        return {};

    LoadRecipe recipe;
    recipe.document = std::move (read.document);
    recipe.mode = program.mode;
    recipe.structureWarnings = false;

    LoadBuildHooks hooks;
    hooks.compiled = [] (const CompiledInstrument& compiled) { return !compiled.regions.empty(); };

    auto built = buildPreparedLoad (std::move (recipe), store, hooks);
    if (built.error.isNotEmpty() || (built.load != nullptr && built.sampleWarnings.isNotEmpty()))
    {
        // A missing sample counts as a failure: the program is prepared on demand instead.
        failure = program.sfzPath + " " + built.error + built.sampleWarnings;
        return {};
    }
    return built.load;
}

int preloadPrograms (uint64_t generation, LibraryPreloadMode mode, const std::vector<PreloadProgram>& programs,
                     const SampleLoadingProfile& preloadProfile, PreparedProgramCache& cache,
                     const ProgramPassHooks& hooks)
{
    if (mode == LibraryPreloadMode::off || programs.empty())
        return 0;

    SampleStore store;
    store.setLoadingProfile (programPassProfile (mode, preloadProfile));

    const auto total = (int)programs.size();
    int ready = 0;
    if (hooks.status)
        hooks.status (0, total);

    for (const auto& program : programs)
    {
        if (hooks.checkManifest)
            hooks.checkManifest();
        if (hooks.stillWanted && !hooks.stillWanted())
            return ready;

        juce::String failure;
        const auto load = prepareProgram (program, store, failure);
        if (load == nullptr)
        {
            if (failure.isNotEmpty())
                juce::Logger::writeToLog ("VELDRA Program preload failed: " + failure);
            continue;
        }

        if (!cache.store (program.documentText, program.sfzPath, (int)program.mode, *load, generation))
            return ready; // the request changed while this program was prepared

        ++ready;
        if (hooks.status)
            hooks.status (ready, total);
    }

    juce::Logger::writeToLog ("VELDRA Program preload: prepared " + juce::String (ready) + " / " +
                              juce::String (total) + " Programs");
    return ready;
}
} // namespace orvella::engine
