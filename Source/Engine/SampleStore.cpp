#include "Engine/SampleStore.h"

#include "Engine/SampleGenerators.h"
#include "Library/SettingsFolders.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Samples/SampleFileAccess.h"
#include "Samples/SharedSamplePool.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace orvella::engine
{
namespace
{
std::shared_ptr<SampleStreamingManager> poolManagerFor (const SampleLoadingProfile& profile)
{
    auto* pool = SharedSamplePool::getInstance();
    return pool != nullptr ? pool->getStreamingManager (profile) : nullptr;
}

bool isStreamableExtension (const juce::File& file)
{
    return file.hasFileExtension (".wav;.wave;.aif;.aiff;.flac;.ogg");
}

/** The sample loads of one instrument, run by the caller's thread and up to a few helpers. Each
    helper has loaders of its own; results are taken in region order. */
class LoadBatch
{
public:
    using Job = std::function<std::shared_ptr<const SampleData> (size_t, WholeSampleLoader&, StreamedSampleLoader&)>;

    explicit LoadBatch (size_t count)
        : results (count)
        , done (count, false)
    {
    }

    ~LoadBatch()
    {
        next.store (results.size());
        for (auto& thread : helpers)
            thread.join();
    }

    void start (int threads, Job jobToRun, WholeSampleLoader& whole, StreamedSampleLoader& streamed)
    {
        job = std::move (jobToRun);
        callerWhole = &whole;
        callerStreamed = &streamed;
        const auto helperCount = juce::jmin ((size_t)juce::jmax (0, threads - 1), results.size() / 8);
        for (size_t i = 0; i < helperCount; ++i)
        {
            helpers.emplace_back (
                [this, manager = streamed.getStreamingManager()]
                {
                    WholeSampleLoader ownWhole;
                    StreamedSampleLoader ownStreamed (manager);
                    runJobs (ownWhole, ownStreamed, results.size());
                });
        }
    }

    /** The sample of a job, loading it on this thread when no helper has taken it yet. */
    std::shared_ptr<const SampleData> take (size_t index)
    {
        // The caller works through the list too, up to the job it needs.
        runJobs (*callerWhole, *callerStreamed, index + 1);
        std::unique_lock<std::mutex> sl (lock);
        finished.wait (sl, [this, index] { return (bool)done[index]; });
        return std::move (results[index]);
    }

private:
    void runJobs (WholeSampleLoader& whole, StreamedSampleLoader& streamed, size_t limit)
    {
        for (;;)
        {
            auto index = next.load();
            if (index >= limit)
                return;
            if (!next.compare_exchange_weak (index, index + 1))
                continue;

            std::shared_ptr<const SampleData> sample;
            try
            {
                sample = job (index, whole, streamed);
            }
            catch (...)
            {
                sample.reset();
            }

            {
                const std::lock_guard<std::mutex> sl (lock);
                results[index] = std::move (sample);
                done[index] = true;
            }
            finished.notify_all();
        }
    }

    Job job;
    WholeSampleLoader* callerWhole = nullptr;
    StreamedSampleLoader* callerStreamed = nullptr;
    std::vector<std::shared_ptr<const SampleData>> results;
    std::vector<bool> done;
    std::atomic<size_t> next{ 0 };
    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::thread> helpers;
};
} // namespace

SampleStore::SampleStore()
    : streamedLoader (poolManagerFor (profile))
    , temporaryFolder (library_settings::getTemporaryFolder())
{
}

void SampleStore::setLoadingProfile (const SampleLoadingProfile& newProfile)
{
    profile = newProfile;
    streamedLoader.setStreamingManager (poolManagerFor (profile));
}

SampleLoadPlan SampleStore::makeLoadPlan (const juce::File& file) const
{
    SampleLoadPlan plan;
    plan.stream = profile.mode != fullLoad && sampleFileExists (file) && isStreamableExtension (file);
    plan.profile = profile;
    return plan;
}

std::shared_ptr<const SampleData> SampleStore::loadWithPlan (const juce::File& file, const SampleLoadPlan& plan,
                                                             juce::String& error)
{
    return plan.stream ? streamedLoader.load (file, plan.profile, error) : wholeLoader.load (file, error);
}

void clampRegionLoop (CompiledRegion& region, int frames)
{
    if (!region.loopEnabled)
        return;

    region.loopStart = region.loopStart < 0 ? 0 : juce::jmin (region.loopStart, (int64_t)juce::jmax (frames - 2, 0));
    region.loopEnd =
        region.loopEnd < region.loopStart + 2 ? region.loopStart + 2 : juce::jmin (region.loopEnd, (int64_t)frames);
    region.loopEnabled = region.loopStart + 1 < region.loopEnd;
}

juce::StringArray SampleStore::cleanGroupKeyList (const PlaybackInstrument& instrument)
{
    juce::StringArray keys;
    for (const auto& key : instrument.groupNames)
        if (key.trim().isNotEmpty())
            keys.add (key.trim());
    return keys;
}

std::shared_ptr<const SampleData> SampleStore::loadOne (const juce::File& file, WholeSampleLoader& whole,
                                                        StreamedSampleLoader& streamed)
{
    juce::String error; // a failed sample only counts as skipped
    if (temporaryFolder != juce::File() && file.isAChildOf (temporaryFolder))
    {
        // Samples extracted by an import are never shared.
        try
        {
            return whole.load (file, error);
        }
        catch (...)
        {
            return {};
        }
    }

    auto* pool = SharedSamplePool::getInstance();
    if (pool == nullptr)
        return {};

    const auto plan = makeLoadPlan (file);
    return pool->getOrLoad (
        file, plan,
        [&whole, &streamed, file, plan] (juce::String& e)
        { return plan.stream ? streamed.load (file, plan.profile, e) : whole.load (file, e); },
        error);
}

SampleStore::LoadResult SampleStore::loadInstrument (const CompiledInstrument& compiled,
                                                     const LoadProgressFunction& progress,
                                                     const std::shared_ptr<const PlaybackInstrument>& previous,
                                                     bool allowMissingSamples, std::vector<MemorySample> memorySamples)
{
    LoadResult result;
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->sourcePath = compiled.sourcePath;
    instrument->structure = compiled.structure;
    instrument->control = compiled.control;
    instrument->fromPackage = isPackageSamplePath (juce::File (compiled.sourcePath));

    std::unordered_map<std::string, std::shared_ptr<const SampleData>> samples;
    const auto remember = [&samples] (const juce::String& path, std::shared_ptr<const SampleData> sample)
    {
        samples.emplace (path.toStdString(), std::move (sample)); // the first entry for a path wins
    };

    const auto pages = profile.mode != fullLoad ? poolManagerFor (profile) : nullptr;
    for (auto& memory : memorySamples)
    {
        if (memory.key.isEmpty())
            continue;
        if (memory.pcm.left.frames != nullptr)
        {
            if (memory.pcm.length() <= 1)
                continue;
            if (pages != nullptr)
                remember (memory.key, std::make_shared<Pcm16SampleData> (memory.key, std::move (memory.pcm), pages,
                                                                         memory.keptFrame));
            else
                remember (memory.key, std::make_shared<ImportedSampleData> (memory.key, memory.pcm.toFloat(),
                                                                            memory.pcm.sampleRate));
            continue;
        }
        if (memory.audio.getNumSamples() <= 1)
            continue;
        remember (memory.key,
                  std::make_shared<ImportedSampleData> (memory.key, std::move (memory.audio), memory.sampleRate));
    }

    if (previous != nullptr)
        for (const auto& region : previous->regions)
            if (region.sample != nullptr)
                remember (region.sample->path, region.sample);

    // Every file not yet in the map is loaded once, by a few threads at a time; the regions are then
    // assembled (and progress reported) in order, each waiting only for its own file.
    std::unordered_map<std::string, size_t> jobOfPath;
    std::vector<juce::File> jobs;
    for (const auto& compiledRegion : compiled.regions)
    {
        if (compiledRegion.playback.generator != StandardGenerator::None)
            continue;
        const auto key = compiledRegion.filePath.toStdString();
        if (samples.count (key) == 0 && jobOfPath.emplace (key, jobs.size()).second)
            jobs.emplace_back (compiledRegion.filePath);
    }
    LoadBatch batch (jobs.size());
    batch.start (
        loadThreads,
        [this, &jobs] (size_t index, WholeSampleLoader& whole, StreamedSampleLoader& streamed)
        { return loadOne (jobs[index], whole, streamed); },
        wholeLoader, streamedLoader);

    const auto total = juce::jmax ((int)compiled.regions.size(), 1);
    int count = 0, loaded = 0;
    bool warned = false, warnedTruncated = false;
    instrument->regions.reserve (compiled.regions.size());

    // Every region names its group: a set keeps the list of names linear in the regions.
    std::unordered_set<juce::String> groupNamesSeen;
    const auto addGroupName = [&instrument, &groupNamesSeen] (const juce::String& name)
    {
        if (groupNamesSeen.insert (name).second)
            instrument->groupNames.add (name);
    };

    // Many regions share a file: each path is checked for being a package entry once.
    std::unordered_map<std::string, bool> packagePaths;
    const auto isPackagePath = [&packagePaths] (const juce::String& path, const std::string& key)
    {
        auto [it, inserted] = packagePaths.try_emplace (key, false);
        if (inserted)
            it->second = juce::File::isAbsolutePath (path) && isPackageSamplePath (juce::File (path));
        return it->second;
    };

    for (const auto& compiledRegion : compiled.regions)
    {
        ++count;
        const auto& path = compiledRegion.filePath;
        const auto key = path.toStdString();
        if (isPackagePath (path, key))
            instrument->fromPackage = true;

        std::shared_ptr<const SampleData> sample;
        if (compiledRegion.playback.generator != StandardGenerator::None)
        {
            const auto generated = generatorKey (compiledRegion);
            if (auto found = samples.find (generated.toStdString()); found != samples.end())
                sample = found->second;
            else
                remember (generated, sample = makeGeneratedSample (compiledRegion, generated));
        }
        else if (auto found = samples.find (key); found != samples.end())
        {
            sample = found->second;
        }
        else if (auto job = jobOfPath.find (key); job != jobOfPath.end())
        {
            sample = batch.take (job->second);
            if (sample != nullptr)
                remember (path, sample);
        }
        if (progress)
            progress ({ (double)count / (double)total,
                        "Loading samples: " + juce::String (count) + " / " + juce::String (total) });

        PlaybackRegion region;
        static_cast<CompiledRegion&> (region) = compiledRegion;
        if (sample != nullptr)
        {
            if (sample->claimedFrames > sample->frames && !warnedTruncated)
            {
                result.warnings << truncatedWarning << "\n";
                warnedTruncated = true;
            }
            if (region.playback.used)
                sfz::resolveStandardLoop (region, sample->fileLoop.present, sample->fileLoop.start,
                                          sample->fileLoop.end, sample->frames);
            clampRegionLoop (region, sample->frames);
            if (region.groupKey.isEmpty())
                region.groupKey = "Group 1";
            addGroupName (region.groupKey);
            if (isPackagePath (sample->path, sample->path.toStdString()))
                instrument->fromPackage = true;
            region.sample = std::move (sample);
            ++loaded;
        }
        else
        {
            if (!warned)
            {
                result.warnings << skippedWarning << "\n";
                warned = true;
            }
            const auto index = (size_t)(count - 1);
            if (index < instrument->structure.regions.size())
                instrument->structure.regions[index].sampleMissing = true;
            addGroupName (compiledRegion.groupKey);
        }
        instrument->regions.push_back (std::move (region));
    }

    if (compiled.regions.empty())
    {
        if (!allowMissingSamples)
            result.error = noRegionsError;
        result.instrument = std::move (instrument);
    }
    else if (loaded == 0)
    {
        if (allowMissingSamples)
        {
            result.warnings << samplesNotFound;
            result.instrument = std::move (instrument);
        }
        else
        {
            result.error = samplesNotFound;
        }
    }
    else
    {
        result.instrument = std::move (instrument);
    }
    return result;
}
} // namespace orvella::engine
