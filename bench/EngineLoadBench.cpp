// orvella_bench engine-load: the engine parses, compiles and prepares a generated instrument of
// 5,000 regions in 50 groups over 500 samples (fast disk: sample starts preloaded, the rest
// streamed), with the files already in the page cache. Prints the time of each stage as the
// engine's progress reports mark them, the total, and the resident memory the load adds beyond the
// samples' own preloaded audio, per region.

#include "BenchRegistry.h"

#include "Engine/SamplerEngine.h"
#include "Samples/SampleData.h"

#include <juce_core/juce_core.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <set>

using namespace orvella;
using namespace orvella::engine;

namespace
{
constexpr int sampleCount = 500;
constexpr int groupCount = 50;
constexpr int regionsPerGroup = 100;
constexpr int framesPerSample = 44100;

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("bench-data/engine-load");
}

juce::File samplePath (int index)
{
    return benchFolder().getChildFile ("s" + juce::String (index).paddedLeft ('0', 3) + ".wav");
}

void writeLe (juce::OutputStream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char)((value >> (8 * i)) & 0xff));
}

/** Stereo 16-bit WAV files of one second, written once. */
void writeSamples()
{
    benchFolder().createDirectory();
    constexpr int64_t bytes = 44 + (int64_t)framesPerSample * 4;
    std::vector<int16_t> data ((size_t)framesPerSample * 2);

    for (int index = 0; index < sampleCount; ++index)
    {
        const auto file = samplePath (index);
        if (file.getSize() == bytes)
            continue;

        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (int16_t)(((i * 2654435761u + (size_t)index * 40503u) >> 16) & 0x3fff) - 0x2000;

        file.deleteFile();
        juce::FileOutputStream out (file);
        out.write ("RIFF", 4);
        writeLe (out, (uint32_t)(bytes - 8), 4);
        out.write ("WAVEfmt ", 8);
        writeLe (out, 16, 4);
        writeLe (out, 1, 2);
        writeLe (out, 2, 2);
        writeLe (out, 44100, 4);
        writeLe (out, 44100 * 4, 4);
        writeLe (out, 4, 2);
        writeLe (out, 16, 2);
        out.write ("data", 4);
        writeLe (out, (uint32_t)(framesPerSample * 4), 4);
        out.write (data.data(), data.size() * sizeof (int16_t));
    }
}

juce::File writeInstrument()
{
    juce::String text;
    text << "<control> default_path=./\n<global> ampeg_release=0.4\n";

    for (int g = 0; g < groupCount; ++g)
    {
        text << "<group> group_label=Group" << g << " fil_type=lpf_2p cutoff=8000 ampeg_attack=0.01 volume=-2\n";
        for (int r = 0; r < regionsPerGroup; ++r)
        {
            const auto key = r % 128;
            const auto layer = r / 25;
            text << "<region> sample=" << samplePath ((g * regionsPerGroup + r) % sampleCount).getFileName()
                 << " lokey=" << key << " hikey=" << key << " pitch_keycenter=" << key << " lovel=" << layer * 32 + 1
                 << " hivel=" << layer * 32 + 32 << "\n";
        }
    }

    const auto file = benchFolder().getChildFile ("engine-load.sfz");
    file.replaceWithText (text);
    return file;
}

/** Reads every file once so that the load finds them in the page cache. */
void warmPageCache (const juce::File& sfz)
{
    juce::MemoryBlock block;
    sfz.loadFileAsData (block);
    for (int i = 0; i < sampleCount; ++i)
        samplePath (i).loadFileAsData (block);
}

int64_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (int64_t)sysconf (_SC_PAGESIZE);
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

namespace
{
void runEngineLoadBench()
{
    writeSamples();
    const auto sfz = writeInstrument();
    warmPageCache (sfz);

    SamplerEngine engine;
    juce::String error;
    if (!engine.setSampleLoadingMode (profileForMode (fastDisk), &error))
    {
        std::cerr << error << std::endl;
        return;
    }

    // The engine's stage reports mark the boundaries: parse, compile, samples, settings, end.
    std::vector<std::pair<double, double>> marks;
    const auto start = std::chrono::steady_clock::now();
    const LoadProgressFunction progress = [&] (const LoadProgress& p)
    {
        if (p.fraction == 0.03 || p.fraction == 0.12 || p.fraction == 0.2 || p.fraction == 0.97 || p.fraction == 0.99)
            marks.emplace_back (p.fraction, secondsSince (start));
    };

    malloc_trim (0);
    const auto residentBefore = residentBytes();
    const bool loaded = engine.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr, progress, {});
    const auto total = secondsSince (start);
    const auto residentAfter = residentBytes();

    if (!loaded || marks.size() != 5)
    {
        std::cerr << "engine-load: " << error << std::endl;
        return;
    }

    const auto instrument = engine.getPlaybackInstrument();
    std::set<const SampleData*> samples;
    int64_t sampleBytes = 0;
    for (const auto& region : instrument->regions)
        if (region.sample != nullptr && samples.insert (region.sample.get()).second)
            sampleBytes += region.sample->getMemoryBytes();

    // A second engine loading the same instrument shares every sample through the pool, so what
    // it adds to the resident set is the instrument itself: document, regions, structure, settings.
    SamplerEngine second;
    malloc_trim (0);
    const auto residentBeforeSecond = residentBytes();
    second.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {});
    const auto residentAfterSecond = residentBytes();

    // What the instrument itself holds: the same after the allocator returns the load's freed
    // temporaries, which otherwise stay resident as heap holes.
    malloc_trim (0);
    const auto residentHeldSecond = residentBytes();

    const auto regions = (double)instrument->regions.size();
    bench::report ("engine-load regions", regions, "regions");
    bench::report ("engine-load parse", (marks[1].second - marks[0].second) * 1000.0, "ms");
    bench::report ("engine-load compile", (marks[2].second - marks[1].second) * 1000.0, "ms");
    bench::report ("engine-load samples", (marks[3].second - marks[2].second) * 1000.0, "ms");
    bench::report ("engine-load settings", (marks[4].second - marks[3].second) * 1000.0, "ms");
    bench::report ("engine-load total", total * 1000.0, "ms");
    bench::report ("engine-load sample memory", (double)sampleBytes / (1024.0 * 1024.0), "MiB");
    bench::report ("engine-load resident of first load", (double)(residentAfter - residentBefore) / (1024.0 * 1024.0),
                   "MiB");
    bench::report ("engine-load resident beyond samples per region",
                   (double)(residentAfterSecond - residentBeforeSecond) / regions, "bytes");
    bench::report ("engine-load resident held per region after trim",
                   (double)(residentHeldSecond - residentBeforeSecond) / regions, "bytes");
}

// Registered by hand: the name holds a hyphen.
const bench::Registration engineLoadRegistration ("engine-load", runEngineLoadBench);
} // namespace
