// orvella_bench edit_scale: the group edits of the editor (the round-robin structure applied again,
// removing, duplicating and merging groups) on generated instruments of 1,000 and 10,000 groups of one
// region each, written as other players' files are and as Orvella's own. Prints the time of each edit,
// and per edit the ratio of its time per group at 10,000 groups to that at 1,000: an edit that grows
// linearly with the instrument keeps it near 1. The loads are not timed.

#include "BenchRegistry.h"

#include "Engine/SamplerEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <iostream>

using namespace orvella;
using namespace orvella::engine;

namespace
{
constexpr int sampleCount = 8;

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("bench-data/edit-scale");
}

void writeSamples (const juce::File& folder)
{
    for (int i = 0; i < sampleCount; ++i)
    {
        const auto file = folder.getChildFile ("s" + juce::String (i) + ".wav");
        if (file.existsAsFile())
            continue;
        juce::AudioBuffer<float> audio (1, 256);
        for (int f = 0; f < audio.getNumSamples(); ++f)
            audio.setSample (0, f, 0.1f * (float)std::sin (0.05 * (i + 1) * f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
}

// Written with a stream: appending to a juce::String copies it each time.
juce::File writeInstrument (const juce::File& folder, int groups, bool own)
{
    juce::MemoryOutputStream text;
    if (own)
        text << "// Orvella: Tone\n";
    for (int g = 0; g < groups; ++g)
        text << "<group> group_label=G" << g << " volume=-1\n<region> sample=s" << (g % sampleCount)
             << ".wav key=" << (24 + g % 96) << "\n";
    const auto file = folder.getChildFile (juce::String (own ? "Own" : "Foreign") + juce::String (groups) + ".sfz");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}

struct Edit
{
    const char* name;
    std::function<bool (SamplerEngine&, juce::String&)> run;
};

std::vector<Edit> edits()
{
    return {
        { "round_robin", [] (SamplerEngine& e, juce::String& error)
          { return e.setRoundRobinStructure (e.getInstrumentStructure(), &error); } },
        { "remove", [] (SamplerEngine& e, juce::String& error) { return e.removeGroups ({ "G5" }, &error); } },
        { "duplicate",
          [] (SamplerEngine& e, juce::String& error) { return e.duplicateGroupRegions ("G5", "G5 copy", &error); } },
        { "merge",
          [] (SamplerEngine& e, juce::String& error) {
              return e.mergeGroups ({ "G5", "G6" }, "G5", false, &error);
          } },
    };
}

/** The edit's seconds on a freshly loaded instrument (the load is not timed); negative when it failed. */
double timeEdit (const juce::File& sfz, const Edit& edit)
{
    SamplerEngine engine;
    juce::String error;
    engine.setSampleLoadingMode (profileForMode (fullLoad), &error);
    engine.prepare (48000.0, 256, 2);
    if (!engine.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {}))
    {
        std::cerr << "edit_scale: " << error << std::endl;
        return -1.0;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto ok = edit.run (engine, error);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    if (!ok)
    {
        std::cerr << "edit_scale " << edit.name << ": " << error << std::endl;
        return -1.0;
    }
    return seconds;
}
} // namespace

ORVELLA_BENCH (edit_scale)
{
    const auto folder = benchFolder();
    folder.createDirectory();
    writeSamples (folder);

    // "edit_scale EDIT GROUPS own|foreign" times one edit, for a profiler.
    if (const auto& args = bench::arguments(); args.size() == 3)
    {
        for (const auto& edit : edits())
            if (args[0] == edit.name)
                bench::report (
                    "edit_scale " + args[2] + " " + args[0] + " " + args[1] + " groups",
                    timeEdit (writeInstrument (folder, std::stoi (args[1]), args[2] == "own"), edit) * 1000.0, "ms");
        return;
    }

    for (const auto own : { false, true })
    {
        const std::string kind = own ? "own" : "foreign";
        for (const auto& edit : edits())
        {
            double perGroup[2] = { 0.0, 0.0 };
            for (const auto groups : { 1000, 10000 })
            {
                const auto seconds = timeEdit (writeInstrument (folder, groups, own), edit);
                if (seconds < 0.0)
                    break;
                const auto label = "edit_scale " + kind + " " + edit.name + " " + std::to_string (groups) + " groups";
                bench::report (label, seconds * 1000.0, "ms");
                perGroup[groups == 1000 ? 0 : 1] = seconds / groups;
            }
            if (perGroup[0] > 0.0 && perGroup[1] > 0.0)
                bench::report ("edit_scale " + kind + " " + edit.name + " per group 10x / 1x",
                               perGroup[1] / perGroup[0], "");
        }
    }
}
