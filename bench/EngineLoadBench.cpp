// orvella_bench include-load: the same engine load of 20,000 regions, from one file and from a main file
// that includes forty, with defines in each: the fastest of three loads of each and their ratio.
//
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

/** 20,000 regions in 200 groups over the same samples, written once as one file and once as a main file
    that includes forty files of five groups each, with defines for the keys and the sample folder. */
std::pair<juce::File, juce::File> writeIncludedInstrument()
{
    const auto folder = benchFolder().getChildFile ("include-load");
    folder.getChildFile ("parts").createDirectory();
    constexpr int groups = 200, regions = 100, groupsPerPart = 5;

    juce::String flat, main;
    flat << "<control> default_path=../\n<global> ampeg_release=0.4\n";
    main << "<control> default_path=../\n#define $VELSTEP 32\n<global> ampeg_release=0.4\n";

    for (int part = 0; part < groups / groupsPerPart; ++part)
    {
        juce::String included;
        for (int g = part * groupsPerPart; g < (part + 1) * groupsPerPart; ++g)
        {
            const auto header = "<group> group_label=Group" + juce::String (g) + " volume=-2\n";
            flat << header;
            included << header;
            for (int r = 0; r < regions; ++r)
            {
                const auto key = juce::String (r % 128);
                const auto layer = r / 25;
                const auto sample = samplePath ((g * regions + r) % sampleCount).getFileName();
                flat << "<region> sample=" << sample << " lokey=" << key << " hikey=" << key
                     << " pitch_keycenter=" << key << " lovel=" << layer * 32 + 1 << " hivel=" << layer * 32 + 32
                     << "\n";
                included << "<region> sample=" << sample << " lokey=" << key << " hikey=" << key
                         << " pitch_keycenter=" << key << " lovel=" << layer * 32 + 1 << " hivel=$VELSTEP" << layer
                         << "\n";
            }
        }
        // Each part defines its own velocity tops, as libraries define their maps per file.
        juce::String defines;
        for (int layer = 0; layer < 4; ++layer)
            defines << "#define $VELSTEP" << layer << " " << layer * 32 + 32 << "\n";
        folder.getChildFile ("parts/part" + juce::String (part) + ".sfzh").replaceWithText (defines + included);
        main << "#include \"parts/part" << part << ".sfzh\"\n";
    }

    const auto flatFile = folder.getChildFile ("flat.sfz");
    const auto mainFile = folder.getChildFile ("included.sfz");
    flatFile.replaceWithText (flat);
    mainFile.replaceWithText (main);
    return { flatFile, mainFile };
}

/** The fastest of a few loads of a file, in seconds; the region count of the last one. */
double fastestLoad (const juce::File& sfz, int& regions)
{
    auto best = 1.0e9;
    for (int run = 0; run < 3; ++run)
    {
        SamplerEngine engine;
        juce::String error;
        engine.setSampleLoadingMode (profileForMode (fastDisk), &error);
        const auto start = std::chrono::steady_clock::now();
        if (!engine.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {}))
        {
            std::cerr << "include-load: " << error << std::endl;
            return -1.0;
        }
        best = std::min (best, secondsSince (start));
        regions = (int)engine.getPlaybackInstrument()->regions.size();
    }
    return best;
}

void runIncludeLoadBench()
{
    writeSamples();
    const auto [flat, included] = writeIncludedInstrument();
    warmPageCache (flat);
    juce::MemoryBlock block;
    for (const auto& part : flat.getSiblingFile ("parts").findChildFiles (juce::File::findFiles, false))
        part.loadFileAsData (block);

    int flatRegions = 0, includedRegions = 0;
    const auto flatSeconds = fastestLoad (flat, flatRegions);
    const auto includedSeconds = fastestLoad (included, includedRegions);
    bench::report ("include-load regions", includedRegions, "regions");
    bench::report ("include-load one file", flatSeconds * 1000.0, "ms");
    bench::report ("include-load 40 included files", includedSeconds * 1000.0, "ms");
    bench::report ("include-load included against one file", includedSeconds / flatSeconds, "x");
    if (flatRegions != includedRegions)
        std::cerr << "include-load: " << flatRegions << " regions in one file, " << includedRegions << " included"
                  << std::endl;
}

// Registered by hand: the names hold a hyphen.
const bench::Registration engineLoadRegistration ("engine-load", runEngineLoadBench);
const bench::Registration includeLoadRegistration ("include-load", runIncludeLoadBench);
} // namespace
