#include "BenchRegistry.h"

#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"

#include <juce_core/juce_core.h>

#include <chrono>

namespace
{
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** 200 groups of 100 regions with ranges, lanes, filters and envelopes, as large libraries have. */
juce::String makeInstrument (int numRegions)
{
    juce::MemoryOutputStream out;
    out << "<control>\ndefault_path=Samples/\n<global>\nvolume=-3 transpose=1\n";

    for (int i = 0; i < numRegions; ++i)
    {
        if (i % 100 == 0)
            out << "<group>\ngroup_label=Layer " << (i / 100) << " seq_length=4 seq_position=" << (i / 100) % 4 + 1
                << " cutoff=800 fil_type=lpf_2p eg01_points=6 eg01_time1=0.01 locc1=0 hicc1=100\n";

        const int key = 21 + i % 88;
        out << "<region>\nsample=Piano/Note " << key << ".wav lokey=" << key << " hikey=" << key
            << " pitch_keycenter=" << key << " lovel=1 hivel=" << 20 + i % 100
            << " loop_mode=loop_continuous loop_start=100 loop_end=" << 4000 + i << "\n";
    }

    return out.toString();
}

/** Compiles every SFZ file below a folder in both modes; prints counts and the time taken. */
void compileFolder (const juce::File& folder)
{
    int files = 0, regions = 0, warnings = 0, failures = 0;
    const auto start = std::chrono::steady_clock::now();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.sfz", juce::File::findFiles))
    {
        ++files;
        const auto read = orvella::sfz::readSfzFile (entry.getFile().getFullPathName());

        if (read.error.isNotEmpty())
        {
            ++failures;
            std::cerr << entry.getFile().getFullPathName() << ": " << read.error << "\n";
            continue;
        }

        for (auto mode : { orvella::InstrumentPlaybackMode::Tone, orvella::InstrumentPlaybackMode::Drums })
        {
            const auto compiled = orvella::sfz::compileInstrument (read.document, mode, read.warnings, true);

            if (mode == orvella::InstrumentPlaybackMode::Tone)
            {
                regions += (int)compiled.regions.size();
                for (auto c : compiled.warnings)
                    warnings += c == '\n' ? 1 : 0;
            }
        }
    }

    const auto seconds = secondsSince (start);
    orvella::bench::report ("compile_files", files, "files");
    orvella::bench::report ("compile_regions", regions, "regions");
    orvella::bench::report ("compile_warnings", warnings, "lines");
    orvella::bench::report ("compile_unreadable", failures, "files");
    orvella::bench::report ("compile_folder_time", seconds, "s");
}
} // namespace

// orvella_bench compile [DIR]: without a folder, times a generated instrument of 20000 regions.
ORVELLA_BENCH (compile)
{
    const auto& args = orvella::bench::arguments();

    if (!args.empty())
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (args.front()));

        if (!folder.isDirectory())
        {
            std::cerr << "compile: not a folder: " << args.front() << "\n";
            return;
        }

        compileFolder (folder);
        return;
    }

    constexpr int numRegions = 20000;

    // Once with samples that exist (one file per key, shared by the velocity layers), once with
    // every sample missing, which makes each region try every candidate place.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("orvella-compile-bench", "");
    for (int key = 21; key < 21 + 88; ++key)
    {
        const auto file = folder.getChildFile ("Samples/Piano/Note " + juce::String (key) + ".wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("RIFF");
    }

    const std::pair<const char*, juce::String> sources[] = {
        { "present", folder.getChildFile ("Piano.sfz").getFullPathName() },
        { "missing", "/nowhere/bench/Piano.sfz" },
    };

    for (const auto& [samples, sfzPath] : sources)
    {
        const auto document = orvella::sfz::parseSfzText (makeInstrument (numRegions), sfzPath).document;

        for (auto mode : { orvella::InstrumentPlaybackMode::Tone, orvella::InstrumentPlaybackMode::Drums })
        {
            double best = 1.0e9;
            size_t compiled = 0;

            for (int run = 0; run < 3; ++run)
            {
                const auto start = std::chrono::steady_clock::now();
                compiled = orvella::sfz::compileInstrument (document, mode, {}, true).regions.size();
                best = std::min (best, secondsSince (start));
            }

            const auto name = std::string ("compile_") +
                              (mode == orvella::InstrumentPlaybackMode::Tone ? "tone" : "drums") +
                              "_20000_regions_samples_" + samples;
            orvella::bench::report (name, best * 1000.0, "ms");

            if (compiled != (size_t)numRegions)
                std::cerr << name << ": compiled " << compiled << " regions\n";
        }
    }

    folder.deleteRecursively();
}
