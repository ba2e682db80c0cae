// orvella_bench load: opens an instrument of 500 stereo 16-bit samples of 4 s each (generated once
// into the build folder) in each sample loading mode, and prints the load time, the resident memory
// of the whole process after the load and the bytes read.

#include "BenchRegistry.h"

#include "Engine/SampleStore.h"
#include "Samples/SharedSamplePool.h"

#include <juce_core/juce_core.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace orvella::engine;

namespace
{
constexpr int sampleCount = 500;
constexpr int sampleRate = 44100;
constexpr int framesPerSample = sampleRate * 4;

juce::File benchDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("bench-data/load-500x4s");
}

juce::File sampleFile (int index)
{
    return benchDataFolder().getChildFile ("s" + juce::String (index).paddedLeft ('0', 3) + ".wav");
}

constexpr int64_t wavBytes = 44 + (int64_t)framesPerSample * 4;

void writeLe (juce::OutputStream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char)((value >> (8 * i)) & 0xff));
}

/** Writes the samples unless a previous run left them complete. */
void generateInstrument()
{
    benchDataFolder().createDirectory();
    std::vector<int16_t> data ((size_t)framesPerSample * 2);
    for (int index = 0; index < sampleCount; ++index)
    {
        const auto file = sampleFile (index);
        if (file.getSize() == wavBytes)
            continue;

        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (int16_t)((((int64_t)i * 2654435761u + (uint32_t)index * 40503u) >> 16) & 0x3fff) - 0x2000;

        file.deleteFile();
        juce::FileOutputStream out (file);
        const auto dataBytes = (uint32_t)(data.size() * 2);
        out.write ("RIFF", 4);
        writeLe (out, 36 + dataBytes, 4);
        out.write ("WAVEfmt ", 8);
        writeLe (out, 16, 4);
        writeLe (out, 1, 2); // PCM
        writeLe (out, 2, 2);
        writeLe (out, sampleRate, 4);
        writeLe (out, sampleRate * 4, 4);
        writeLe (out, 4, 2);
        writeLe (out, 16, 2);
        out.write ("data", 4);
        writeLe (out, dataBytes, 4);
        out.write (data.data(), dataBytes);
    }
}

/** Reads every file once, so the timed loads find them in the page cache. */
void warmPageCache()
{
    std::vector<char> buffer (1 << 20);
    for (int index = 0; index < sampleCount; ++index)
    {
        juce::FileInputStream in (sampleFile (index));
        while (in.read (buffer.data(), (int)buffer.size()) > 0)
        {
        }
    }
}

using orvella::bench::procValue;

double residentMegabytes()
{
    return (double)procValue ("/proc/self/status", "VmRSS:") / 1024.0;
}
int64_t bytesReadSoFar()
{
    return procValue ("/proc/self/io", "rchar:");
}

int64_t pageFaultsSoFar()
{
    std::ifstream in ("/proc/self/stat");
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::istringstream fields (text.substr (text.rfind (')') + 2));
    std::string field;
    int64_t minor = 0, major = 0;
    for (int i = 3; fields >> field; ++i)
    {
        if (i == 10)
            minor = std::stoll (field);
        if (i == 12)
        {
            major = std::stoll (field);
            break;
        }
    }
    return minor + major;
}

CompiledInstrument makeInstrument()
{
    CompiledInstrument compiled;
    compiled.sourcePath = benchDataFolder().getChildFile ("instrument.sfz").getFullPathName();
    for (int index = 0; index < sampleCount; ++index)
    {
        CompiledRegion region;
        region.filePath = sampleFile (index).getFullPathName();
        region.groupKey = "__orvella_group_1";
        region.keyLow = region.keyHigh = index % 128;
        compiled.regions.push_back (std::move (region));
    }
    compiled.structure.regions.resize (compiled.regions.size());
    return compiled;
}

void waitUntilPoolIsEmpty (SharedSamplePool& pool)
{
    for (int i = 0; i < 300 && pool.getNumEntries() > 0; ++i)
        juce::Thread::sleep (10);
    malloc_trim (0);
}

/** Each mode runs in a process of its own, so that the resident memory is the whole process's
    after that load alone. */
void runModesInChildProcesses()
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const auto* mode : { "fastDisk", "slowDisk", "fullLoad" })
    {
        juce::ChildProcess child;
        juce::StringArray command{ "/usr/bin/env", juce::String ("ORVELLA_LOAD_BENCH_MODE=") + mode, self, "load" };
        if (!child.start (command))
        {
            std::cerr << "could not start " << self << "\n";
            return;
        }
        std::cout << child.readAllProcessOutput() << std::flush;
        child.waitForProcessToFinish (120000);
    }
}
} // namespace

ORVELLA_BENCH (load)
{
    const juce::String only (std::getenv ("ORVELLA_LOAD_BENCH_MODE"));
    generateInstrument();
    if (only.isEmpty())
    {
        runModesInChildProcesses();
        return;
    }
    warmPageCache();

    auto& pool = *SharedSamplePool::getInstance();
    pool.registerUser();
    pool.setIdleCacheEnabled (false);
    const auto compiled = makeInstrument();

    const std::pair<const char*, SampleLoadingMode> modes[] = { { "fastDisk", fastDisk },
                                                                { "slowDisk", slowDisk },
                                                                { "fullLoad", fullLoad } };
    for (const auto& [name, mode] : modes)
    {
        if (only != name)
            continue;
        malloc_trim (0);
        orvella::bench::report (std::string ("load.") + name + ".resident_before", residentMegabytes(), "MB");
        const auto readBefore = bytesReadSoFar();
        const auto faultsBefore = pageFaultsSoFar();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        SampleStore store;
        store.setLoadingProfile (profileForMode (mode));
        auto result = store.loadInstrument (compiled, {}, nullptr, false, {});

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const auto resident = residentMegabytes();
        const auto bytesRead = bytesReadSoFar() - readBefore;
        const auto mappedBytes = (pageFaultsSoFar() - faultsBefore) * 4096;

        int loaded = 0;
        if (result.instrument != nullptr)
            for (const auto& region : result.instrument->regions)
                loaded += region.sample != nullptr ? 1 : 0;

        const std::string prefix = std::string ("load.") + name;
        orvella::bench::report (prefix + ".samples", loaded, "samples");
        orvella::bench::report (prefix + ".time", seconds, "s");
        orvella::bench::report (prefix + ".resident", resident, "MB");
        orvella::bench::report (prefix + ".bytes_read", (double)bytesRead / (1024.0 * 1024.0), "MB");
        orvella::bench::report (prefix + ".faulted_in", (double)mappedBytes / (1024.0 * 1024.0), "MB");

        result = {};
        waitUntilPoolIsEmpty (pool);
    }

    pool.unregisterUser();
}
