// orvella_bench import_scale: opens generated instruments of every format the way the editor opens
// them (the processor's load functions) at 1x, 10x and 100x a typical size (32 groups of 8 regions over
// 8 shared samples), and an SFZ file of 32,000 groups of one region. Prints the load time of each, the
// time per group, and per format the ratio of the time per group at 100x to that at 1x: a load that
// grows linearly keeps it near 1.

#include "BenchRegistry.h"

#include "../tests/Import/ExsTestWriter.h"
#include "../tests/Import/KontaktTestWriter.h"
#include "../tests/Import/KorgTestWriter.h"
#include "../tests/Import/Sf2TestWriter.h"
#include "../tests/Import/YsfcTestWriter.h"
#include "Library/SettingsFolders.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/UiSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <iostream>

using namespace orvella;

namespace
{
constexpr int typicalGroups = 32;
constexpr int regionsPerGroup = 8;
constexpr int sampleCount = 8;
constexpr int sampleFrames = 256;

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("bench-data/import-scale");
}

juce::String sampleName (int index)
{
    return "s" + juce::String (index) + ".wav";
}

void writeSamples (const juce::File& folder)
{
    for (int i = 0; i < sampleCount; ++i)
    {
        const auto file = folder.getChildFile (sampleName (i));
        if (file.existsAsFile())
            continue;
        juce::AudioBuffer<float> audio (1, sampleFrames);
        for (int f = 0; f < sampleFrames; ++f)
            audio.setSample (0, f, 0.1f * (float)std::sin (0.05 * (i + 1) * f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, sampleFrames);
    }
}

int keyOf (int region)
{
    return 24 + (region * 11) % 96;
}

// Written with a stream: appending to a juce::String copies it each time.
juce::File writeSfz (const juce::File& folder, int groups, int regions)
{
    juce::MemoryOutputStream text;
    for (int g = 0; g < groups; ++g)
    {
        text << "<group> group_label=G" << g << " volume=-1\n";
        for (int r = 0; r < regions; ++r)
            text << "<region> sample=" << sampleName ((g + r) % sampleCount) << " key=" << keyOf (r) << "\n";
    }
    const auto file = folder.getChildFile ("Scale.sfz");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}

juce::File writeDecentSampler (const juce::File& folder, int groups, int regions)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\"?>\n<DecentSampler><groups>\n";
    for (int g = 0; g < groups; ++g)
    {
        text << "<group name=\"G" << g << "\" volume=\"0.9\">";
        for (int r = 0; r < regions; ++r)
            text << "<sample path=\"" << sampleName ((g + r) % sampleCount) << "\" loNote=\"" << keyOf (r)
                 << "\" hiNote=\"" << keyOf (r) << "\" rootNote=\"60\"/>";
        text << "</group>\n";
    }
    text << "</groups></DecentSampler>\n";
    const auto file = folder.getChildFile ("Scale.dspreset");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}

juce::File writeKontakt (const juce::File& folder, int groups, int regions)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\"?><NiSS_Program name=\"Scale\"><Groups>";
    for (int g = 0; g < groups; ++g)
        text << "<NiSS_Group name=\"G" << g << "\" index=\"" << g << "\"/>";
    text << "</Groups><Zones>";
    for (int g = 0; g < groups; ++g)
        for (int r = 0; r < regions; ++r)
            text << "<NiSS_Zone groupIdx=\"" << g << "\"><Parameters><V name=\"lowKey\" value=\"" << keyOf (r)
                 << "\"/><V name=\"highKey\" value=\"" << keyOf (r)
                 << "\"/></Parameters><Sample><V name=\"file\" value=\"" << sampleName ((g + r) % sampleCount)
                 << "\"/></Sample></NiSS_Zone>";
    text << "</Zones></NiSS_Program>";

    return test::KontaktTestWriter::writeLegacyInstrument (folder.getChildFile ("Scale.nki"), text.getData(),
                                                           text.getDataSize());
}

// EXS instruments hold their zones in one group: the scale is in the zones.
juce::File writeExs (const juce::File& folder, int groups, int regions)
{
    test::ExsTestWriter exs;
    exs.addInstrument ("Scale");
    for (int z = 0; z < groups * regions; ++z)
    {
        test::ExsTestWriter::Zone zone;
        zone.lowKey = zone.highKey = zone.rootKey = (std::uint8_t)keyOf (z);
        zone.sampleIndex = z % sampleCount;
        exs.addZone (zone);
    }
    for (int s = 0; s < sampleCount; ++s)
    {
        test::ExsTestWriter::Reference reference;
        reference.fileName = sampleName (s).toStdString();
        exs.addReference (reference);
    }
    return exs.writeTo (folder.getChildFile ("Scale.exs"));
}

// One KMP file per group; the KSF samples are shared.
juce::Array<juce::File> writeKmp (const juce::File& folder, int groups, int regions)
{
    using W = test::KorgTestWriter;
    for (int s = 0; s < sampleCount; ++s)
    {
        W::Sample sample;
        for (int f = 0; f < sampleFrames; ++f)
            sample.values.push_back ((f * (s + 1) * 97) % 2000 - 1000);
        W::write (folder.getChildFile ("S" + juce::String (s) + ".KSF"), W::ksf (sample));
    }

    juce::Array<juce::File> files;
    for (int g = 0; g < groups; ++g)
    {
        std::vector<W::Region> list;
        for (int r = 0; r < regions; ++r)
        {
            W::Region region;
            region.ksfName = "S" + std::to_string ((g + r) % sampleCount) + ".KSF";
            region.topKey = (std::uint8_t)juce::jmin (127, (r + 1) * 127 / regions);
            list.push_back (region);
        }
        files.add (
            W::write (folder.getChildFile ("K" + juce::String (g) + ".kmp"), W::kmp ("G" + std::to_string (g), list)));
    }
    return files;
}

// One preset whose zones play one instrument each; each instrument is a group.
juce::File writeSf2 (const juce::File& folder, int groups, int regions)
{
    using W = test::Sf2TestWriter;
    W sf2;
    for (int s = 0; s < sampleCount; ++s)
        sf2.addSample ("S" + std::to_string (s), sampleFrames, s * 100);

    W::Preset preset{ "Scale", 0, 0, {} };
    for (int g = 0; g < groups; ++g)
    {
        W::Instrument instrument{ "G" + std::to_string (g), {} };
        for (int r = 0; r < regions; ++r)
            instrument.zones.push_back ({ W::range (43, keyOf (r), keyOf (r)), W::gen (53, (g + r) % sampleCount) });
        sf2.instruments.push_back (instrument);
        preset.zones.push_back ({ W::gen (41, g) });
    }
    sf2.presets.push_back (preset);
    return sf2.writeTo (folder.getChildFile ("Scale.sf2"));
}

// One waveform per group; every key bank carries its own audio, extracted as a WAV file.
juce::File writeYamaha (const juce::File& folder, int groups, int regions)
{
    using W = test::YsfcTestWriter;
    W ysfc;
    std::vector<int> values;
    for (int f = 0; f < 64; ++f)
        values.push_back ((f * 389) % 4000 - 2000);
    for (int g = 0; g < groups; ++g)
    {
        W::Waveform waveform;
        waveform.entryFirst = "Wave:G" + std::to_string (g);
        for (int r = 0; r < regions; ++r)
        {
            W::KeyBank bank;
            bank.lowKey = bank.highKey = (std::uint8_t)keyOf (r);
            bank.end = 63;
            waveform.keyBanks.push_back (bank);
            waveform.blocks.push_back (W::pcm (values));
        }
        ysfc.waveforms.push_back (waveform);
    }
    const auto bytes = ysfc.build();
    const auto file = folder.getChildFile ("Scale.x7u");
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

using Files = juce::Array<juce::File>;

struct Format
{
    const char* name;
    std::function<Files (const juce::File& folder, int groups, int regions)> write;
    std::function<bool (OrvellaAudioProcessor&, const Files&, juce::String& error)> load;
};

std::vector<Format> formats()
{
    using P = OrvellaAudioProcessor;
    return {
        { "sfz", [] (const juce::File& f, int g, int r) { return Files{ writeSfz (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadSfzFile (files[0], InstrumentPlaybackMode::Tone, &e, nullptr); } },
        { "sf2", [] (const juce::File& f, int g, int r) { return Files{ writeSf2 (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadSf2Preset (files[0], 0, nullptr, &e, nullptr, {}); } },
        { "exs", [] (const juce::File& f, int g, int r) { return Files{ writeExs (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadExsInstrument (files[0], nullptr, &e, nullptr, {}); } },
        { "kmp", [] (const juce::File& f, int g, int r) { return writeKmp (f, g, r); },
          [] (P& p, const Files& files, juce::String& e) { return p.loadKmpFiles (files, nullptr, &e, nullptr, {}); } },
        { "yamaha", [] (const juce::File& f, int g, int r) { return Files{ writeYamaha (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadYamahaInstrument (files[0], nullptr, &e, nullptr, {}); } },
        { "decent_sampler", [] (const juce::File& f, int g, int r) { return Files{ writeDecentSampler (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadDecentSamplerPreset (files[0], nullptr, &e, nullptr, {}); } },
        { "kontakt", [] (const juce::File& f, int g, int r) { return Files{ writeKontakt (f, g, r) }; },
          [] (P& p, const Files& files, juce::String& e)
          { return p.loadKontaktInstrument (files[0], nullptr, &e, nullptr, {}); } },
    };
}

/** The load's seconds (writing the files is not timed), or a negative value when it failed. */
double timeLoad (const Format& format, int groups, int regions)
{
    // A folder of its own for each load, all removed at the end: a file system that has just deleted
    // many files slows down creating new ones, which would be counted against the next load.
    const auto folder = benchFolder().getChildFile ("loads").getChildFile (
        juce::String (format.name) + "-" + juce::String (groups) + "x" + juce::String (regions));
    folder.deleteRecursively();
    folder.createDirectory();
    writeSamples (folder);
    const auto files = format.write (folder, groups, regions);

    OrvellaAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);

    juce::String error;
    const auto start = std::chrono::steady_clock::now();
    const auto loaded = format.load (processor, files, error);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    processor.releaseResources();

    if (!loaded)
    {
        std::cerr << "import_scale " << format.name << ": " << error << std::endl;
        return -1.0;
    }
    return seconds;
}

/** Settings of their own, so the loads neither read nor write the user's. */
struct BenchSettingsFolder
{
    BenchSettingsFolder()
    {
        library_settings::setApplicationDataFolderOverride (folder);
        UiSettings settings;
        settings.sampleLoading = engine::fullLoad;
        UiSettings::save (settings);
    }

    ~BenchSettingsFolder()
    {
        library_settings::setApplicationDataFolderOverride ({});
        folder.deleteRecursively();
        benchFolder().getChildFile ("loads").deleteRecursively();
    }

    juce::File folder = benchFolder().getChildFile ("settings");
};
} // namespace

ORVELLA_BENCH (import_scale)
{
    const BenchSettingsFolder settings;

    // "import_scale FORMAT GROUPS REGIONS" times one load, for a profiler.
    if (const auto& args = bench::arguments(); args.size() == 3)
    {
        for (const auto& format : formats())
            if (args[0] == format.name)
                bench::report ("import_scale " + args[0] + " " + args[1] + " groups",
                               timeLoad (format, std::stoi (args[1]), std::stoi (args[2])) * 1000.0, "ms");
        return;
    }

    for (const auto& format : formats())
    {
        double firstPerGroup = 0.0, lastPerGroup = 0.0;
        for (const auto scale : { 1, 10, 100 })
        {
            const auto groups = typicalGroups * scale;
            const auto seconds = timeLoad (format, groups, regionsPerGroup);
            if (seconds < 0.0)
                break;
            const auto perGroup = seconds / groups * 1.0e6;
            bench::report ("import_scale " + std::string (format.name) + " " + std::to_string (groups) + " groups",
                           seconds * 1000.0, "ms");
            bench::report ("import_scale " + std::string (format.name) + " " + std::to_string (groups) +
                               " groups per group",
                           perGroup, "us");
            (scale == 1 ? firstPerGroup : lastPerGroup) = perGroup;
        }
        if (firstPerGroup > 0.0 && lastPerGroup > 0.0)
            bench::report ("import_scale " + std::string (format.name) + " per group 100x / 1x",
                           lastPerGroup / firstPerGroup, "");
    }

    const auto seconds = timeLoad (formats().front(), 32000, 1);
    if (seconds >= 0.0)
        bench::report ("import_scale sfz 32000 groups", seconds * 1000.0, "ms");
}
