#include "BenchRegistry.h"

#include "Engine/Voices/VoicePool.h"
#include "Samples/StreamingSampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <map>
#include <random>

namespace
{
using namespace orvella::engine;

/** The audio streamed as a FLAC file is (a head, then pages), from a float WAV so that its frames
    are the buffer's; every page loaded before it plays. Null if the file cannot be written. */
std::shared_ptr<const SampleData> makeResidentStreamed (const juce::AudioBuffer<float>& audio, double rate,
                                                        const std::shared_ptr<SampleStreamingManager>& manager)
{
    const auto file = juce::File::createTempFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return {};
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> head (2, 4096);
    reader->read (&head, 0, head.getNumSamples(), 0, true, true);
    auto sample = makeStreamingSampleData (file.getFullPathName(), std::move (reader), std::move (head), rate,
                                           audio.getNumSamples(), 2, manager);
    const auto& paged = dynamic_cast<const PagedSampleData&> (*sample);
    for (int page = 0; page < paged.getNumPages(); ++page)
        while (paged.getPageState (page) != SamplePage::ready)
        {
            paged.requestPage (page, false);
            juce::Thread::sleep (1);
        }
    file.deleteFile(); // the reader keeps it open
    return sample;
}

/** Variants 3 to 5 play 0 to 2 from a streamed sample. */
double nsPerVoiceSample (int voiceCount, int variant)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int frames = 48000 * 2;
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        audio.setSample (0, i, 0.3f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));
        audio.setSample (1, i, 0.3f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / rate));
    }
    const auto streamed = variant >= 3;
    variant %= 3;
    auto manager = streamed ? std::make_shared<SampleStreamingManager>() : nullptr;
    if (manager != nullptr)
        manager->setPageCacheBudget (1 << 30);
    PlaybackRegion region;
    region.sample = streamed ? makeResidentStreamed (audio, rate, manager) : makeImportedSampleData ("bench", audio, rate);
    if (region.sample == nullptr)
        return 0.0;
    region.groupKey = "__orvella_group_1";
    region.loopEnabled = true;
    region.loopStart = 1000;
    region.loopEnd = frames - 1000;
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions.push_back (region);

    GroupSettingsEntry group{ region.groupKey, {}, false };
    auto& s = group.settings;
    s.polyphony = 128;
    if (variant >= 1)
    {
        s.ampEnvelopeOverride = s.filterEnvelopeOverride = true;
        s.ampEnvelope.attack = 0.01;
        s.ampEnvelope.decay1 = 0.5;
        s.ampEnvelope.sustain1 = 0.7;
        s.filters[0] = { orvella::FilterType::LowPass2, 2000.0, 6.0, 2400.0 };
        s.filterEnvelopes[0].decay1 = 1.0;
        s.filterEnvelopes[0].sustain1 = 0.3;
        s.ampMatrix[0] = { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.2 };
        s.filter1Matrix[0] = { orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff1, 0.3 };
        s.pitchMatrix[0] = { orvella::ModulationSource::Lfo3, orvella::ModulationDestination::Pitch, 0.01 };
    }
    if (variant >= 2)
    {
        s.filters[1] = { orvella::FilterType::LowPass4, 5000.0, 10.0, 0.0 };
        s.filterEnvelopes[1] = s.filterEnvelopes[0];
    }
    // Two groups so that 160 voices fit inside group polyphony.
    auto second = group;
    second.name = "__orvella_group_2";
    auto region2 = region;
    region2.groupKey = second.name;
    instrument->regions.push_back (region2);
    instrument->regions[0].keyHigh = 63;
    instrument->regions[1].keyLow = 64;

    auto state = std::make_shared<GroupPlaybackState>();
    state->groups = { group, second };
    const auto playback = makePlaybackSnapshot (instrument, state);

    auto pool = std::make_unique<VoicePool>();
    pool->prepare (rate, block);
    std::mt19937 random (7);
    juce::MidiBuffer midi, releases;
    for (int v = 0; v < voiceCount; ++v)
    {
        const auto note = (int)(random() % 96) + 16;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), v % block);
        releases.addEvent (juce::MidiMessage::noteOff (1, note), v % block);
    }

    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    pool->renderNextBlock (buffer, nullptr, midi, playback, {});
    const juce::MidiBuffer none;

    // ORVELLA_VOICES_DUMP=DIR writes three seconds of the output as raw interleaved float32 instead
    // of timing (the notes are released after two), so that two builds can be compared sample by sample.
    if (const auto* dumpFolder = std::getenv ("ORVELLA_VOICES_DUMP"))
    {
        const auto file = juce::File (dumpFolder).getChildFile ("voices_" + juce::String (variant + (streamed ? 3 : 0)) +
                                                                 "_" + juce::String (voiceCount) + ".f32");
        file.deleteFile();
        juce::FileOutputStream out (file);
        for (int i = 0; i < (int)(rate * 3.0) / block; ++i)
        {
            for (int frame = 0; frame < block; ++frame)
                for (int c = 0; c < 2; ++c)
                    out.writeFloat (buffer.getSample (c, frame));
            buffer.clear();
            pool->renderNextBlock (buffer, nullptr, i == (int)(rate * 2.0) / block ? releases : none, playback, {});
        }
        return 0.0;
    }

    for (int i = 0; i < 20; ++i)
        pool->renderNextBlock (buffer, nullptr, none, playback, {});

    // The fastest of several runs: the figure of the code, not of the other loads on the machine.
    const int blocks = juce::jmax (100, 20000 / voiceCount);
    auto best = 1.0e30;
    for (int run = 0; run < 7; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            pool->renderNextBlock (buffer, nullptr, none, playback, {});
        }
        const auto ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        best = std::min (best, ns);
    }
    const auto active = juce::jmax (1, pool->getActiveVoiceCount());
    return best / ((double)blocks * block * active);
}
} // namespace

ORVELLA_BENCH (voices)
{
    // Every voice loops; the streamed ones read a sample of a head and three pages, all loaded.
    const char* names[] = { "plain", "filter_env_lfos", "two_filters",
                            "streamed_plain", "streamed_filter_env_lfos", "streamed_two_filters" };
    // ORVELLA_VOICES_VARIANT=0..5 and ORVELLA_VOICES_COUNT=1|32|160 run one variant or voice count
    // alone, for a profiler.
    const auto only = std::getenv ("ORVELLA_VOICES_VARIANT");
    const auto onlyCount = std::getenv ("ORVELLA_VOICES_COUNT");
    std::map<int, double> inMemory; // by voice count and variant
    for (int variant = 0; variant < 6; ++variant)
    {
        if (only != nullptr && std::atoi (only) != variant)
            continue;
        for (int voices : { 1, 32, 160 })
        {
            if (onlyCount != nullptr && std::atoi (onlyCount) != voices)
                continue;
            const auto ns = nsPerVoiceSample (voices, variant);
            const auto name = std::string ("voices_") + names[variant] + "_" + std::to_string (voices);
            orvella::bench::report (name + "_ns_per_voice_sample", ns, "ns");
            if (voices == 160)
                orvella::bench::report (std::string ("voices_") + names[variant] + "_160_core_share",
                                        ns * 160.0 * 48000.0 * 1.0e-9 * 100.0, "%");
            if (variant < 3)
                inMemory[voices * 8 + variant] = ns;
            else if (const auto memory = inMemory.find (voices * 8 + variant - 3); memory != inMemory.end() && ns > 0.0)
                orvella::bench::report (name + "_to_memory", ns / memory->second, "x");
        }
    }
}
