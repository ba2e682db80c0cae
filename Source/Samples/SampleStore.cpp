#include "Samples/SampleStore.h"

#include "Library/SettingsFolders.h"
#include "Samples/SampleFileAccess.h"
#include "Samples/SharedSamplePool.h"

#include <string>
#include <unordered_map>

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
    return file.hasFileExtension (".wav;.wave;.aif;.aiff;.flac");
}
} // namespace

SampleStore::SampleStore()
    : streamedLoader (poolManagerFor (profile)), temporaryFolder (library_settings::getTemporaryFolder())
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
    if (! region.loopEnabled)
        return;

    region.loopStart = region.loopStart < 0 ? 0 : juce::jmin (region.loopStart, (int64_t) juce::jmax (frames - 2, 0));
    region.loopEnd = region.loopEnd < region.loopStart + 2 ? region.loopStart + 2 : juce::jmin (region.loopEnd, (int64_t) frames);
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

SampleStore::LoadResult SampleStore::loadInstrument (const CompiledInstrument& compiled, const LoadProgressFunction& progress,
                                                     const std::shared_ptr<const PlaybackInstrument>& previous,
                                                     bool allowMissingSamples, std::vector<MemorySample> memorySamples)
{
    LoadResult result;
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->sourcePath = compiled.sourcePath;
    instrument->structure = compiled.structure;
    instrument->fromPackage = isPackageSamplePath (juce::File (compiled.sourcePath));

    std::unordered_map<std::string, std::shared_ptr<const SampleData>> samples;
    const auto remember = [&samples] (const juce::String& path, std::shared_ptr<const SampleData> sample) {
        samples.emplace (path.toStdString(), std::move (sample)); // the first entry for a path wins
    };

    for (auto& memory : memorySamples)
    {
        if (memory.key.isEmpty() || memory.audio.getNumSamples() <= 1)
            continue;
        remember (memory.key, std::make_shared<ImportedSampleData> (memory.key, std::move (memory.audio), memory.sampleRate));
    }

    if (previous != nullptr)
        for (const auto& region : previous->regions)
            if (region.sample != nullptr)
                remember (region.sample->path, region.sample);

    const auto total = juce::jmax ((int) compiled.regions.size(), 1);
    int count = 0, loaded = 0;
    bool warned = false;

    for (const auto& compiledRegion : compiled.regions)
    {
        ++count;
        const auto& path = compiledRegion.filePath;
        const juce::File file (path);
        if (isPackageSamplePath (file))
            instrument->fromPackage = true;

        std::shared_ptr<const SampleData> sample;
        if (auto found = samples.find (path.toStdString()); found != samples.end())
        {
            sample = found->second;
        }
        else
        {
            juce::String error;
            if (temporaryFolder != juce::File() && file.isAChildOf (temporaryFolder))
            {
                // Samples extracted by an import are never shared.
                try
                {
                    sample = wholeLoader.load (file, error);
                }
                catch (...)
                {
                    sample.reset();
                }
            }
            else if (auto* pool = SharedSamplePool::getInstance())
            {
                const auto plan = makeLoadPlan (file);
                sample = pool->getOrLoad (
                    file, plan, [this, file, plan] (juce::String& e) { return loadWithPlan (file, plan, e); }, error);
            }

            if (sample != nullptr)
                remember (path, sample);
        }

        if (progress)
            progress ({ (double) count / (double) total,
                        "Loading samples: " + juce::String (count) + " / " + juce::String (total) });

        PlaybackRegion region;
        static_cast<CompiledRegion&> (region) = compiledRegion;
        if (sample != nullptr)
        {
            clampRegionLoop (region, sample->frames);
            if (region.groupKey.isEmpty())
                region.groupKey = "Group 1";
            instrument->groupNames.addIfNotAlreadyThere (region.groupKey);
            if (isPackageSamplePath (juce::File (sample->path)))
                instrument->fromPackage = true;
            region.sample = std::move (sample);
            ++loaded;
        }
        else
        {
            if (! warned)
            {
                result.warnings << skippedWarning << "\n";
                warned = true;
            }
            const auto index = (size_t) (count - 1);
            if (index < instrument->structure.regions.size())
                instrument->structure.regions[index].sampleMissing = true;
            instrument->groupNames.addIfNotAlreadyThere (compiledRegion.groupKey);
        }
        instrument->regions.push_back (std::move (region));
    }

    if (compiled.regions.empty())
    {
        if (! allowMissingSamples)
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
