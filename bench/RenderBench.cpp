#include "BenchAudio.h"
#include "BenchRegistry.h"

#include "FX/EffectParameters.h"
#include "Library/SettingsFolders.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/UiSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

// Real-time factor of the whole processor: 500 regions, about 32 sounding notes, a send reverb,
// a delay and an equaliser on the Master rack, 48 kHz in blocks of 256. Then a looped FLAC
// instrument played busily (about 40 voices, no effects), streamed as the plug-in plays it and
// loaded whole, offline as orvella-render plays it.
//
//   orvella_bench render --make-flac DIR   writes that instrument as DIR/flac.sfz and a 30 s phrase
//       of it as DIR/busy.mid, to time orvella-render on
//   orvella_bench render --flac [RUNS]     times the FLAC instrument alone, the median of RUNS (5)
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int numSampleFiles = 25;
constexpr double noteSeconds = 2.0;
constexpr double notesPerSecond = 16.0; // with 2 s notes, 32 sound at once on average
constexpr double renderSeconds = 20.0;

void writeSine (const juce::File& file, double hz, int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * i / rate;
        audio.setSample (0, i, 0.2f * (float)std::sin (phase));
        audio.setSample (1, i, 0.2f * (float)std::sin (phase * 1.01));
    }
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

/** 125 keys x 4 velocity layers, in five groups that send to the reverb. */
juce::File writeInstrument (const juce::File& folder)
{
    const auto frames = (int)rate * 3 / 2;
    for (int s = 0; s < numSampleFiles; ++s)
        writeSine (folder.getChildFile ("s" + juce::String (s) + ".wav"), 110.0 * std::pow (2.0, s / 12.0), frames);

    juce::String text;
    int region = 0;
    for (int group = 0; group < 5; ++group)
    {
        text << "<group> effect1=30\n";
        for (int key = group * 25; key < (group + 1) * 25; ++key)
            for (int layer = 0; layer < 4; ++layer)
            {
                text << "<region> sample=s" << ((region++) % numSampleFiles) << ".wav key=" << key
                     << " lovel=" << (layer * 32 + 1) << " hivel=" << (layer * 32 + 32)
                     << " loop_mode=loop_continuous loop_start=1000 loop_end=" << (frames - 1000)
                     << " ampeg_release=0.2\n";
            }
    }
    const auto sfz = folder.getChildFile ("Bench.sfz");
    sfz.replaceWithText (text);
    return sfz;
}

/** 30 keys of two velocity layers, each a stereo FLAC tone of 1.85 s looped from 0.5 s on. */
juce::File writeFlacInstrument (const juce::File& folder)
{
    folder.getChildFile ("Samples").createDirectory();
    juce::String text ("<control> default_path=Samples/\n<global> ampeg_release=0.4\n");
    for (int key = 0; key < 30; ++key)
    {
        const auto note = 36 + key * 2;
        text << "<group> lokey=" << note << " hikey=" << note + 1 << " pitch_keycenter=" << note << "\n";
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto name = "t" + juce::String (note) + "_v" + juce::String (layer + 1) + ".flac";
            const auto file = folder.getChildFile ("Samples").getChildFile (name);
            const auto tone = orvella::bench::makeTone (440.0 * std::pow (2.0, (note - 69) / 12.0), 1.85,
                                                        0.15f + 0.15f * (float)layer, (std::uint32_t)(note * 2 + layer));
            if (!file.existsAsFile())
                orvella::bench::writeAudio (file, tone, true);
            text << "<region> sample=" << name << " lovel=" << layer * 64 + 1 << " hivel=" << layer * 64 + 64
                 << " loop_mode=loop_continuous loop_start=22050 loop_end=" << tone.getNumSamples() - 2000 << "\n";
        }
    }
    const auto sfz = folder.getChildFile ("flac.sfz");
    sfz.replaceWithText (text);
    return sfz;
}

/** Notes on a fixed pseudo-random walk over the keys and velocities. */
juce::MidiMessageSequence makeSong (double seconds, int lowKey, int keys, double held)
{
    juce::MidiMessageSequence song;
    juce::Random random (42);
    for (double t = 0.0; t < seconds - held; t += 1.0 / notesPerSecond)
    {
        const auto key = lowKey + random.nextInt (keys);
        const auto velocity = (juce::uint8) (1 + random.nextInt (127));
        song.addEvent (juce::MidiMessage::noteOn (1, key, velocity).withTimeStamp (t));
        song.addEvent (juce::MidiMessage::noteOff (1, key).withTimeStamp (t + held));
    }
    song.sort();
    return song;
}

struct Rendered
{
    double seconds = 0.0;                 // in processBlock
    double heldNotes = 0.0;               // on average
    std::uint32_t checksum = 2166136261u; // FNV-1a over the output's bits: equal renders, equal sums
    double totalSeconds = 0.0, cpuSeconds = 0.0; // the load and the render, and the process's CPU time in them
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
           ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) * 1.0e-6;
}

Rendered renderSong (OrvellaAudioProcessor& processor, const juce::MidiMessageSequence& song, double seconds)
{
    Rendered result;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto totalBlocks = (int)(seconds * rate / block);
    int next = 0;
    std::chrono::nanoseconds busy{ 0 };
    for (int b = 0; b < totalBlocks; ++b)
    {
        midi.clear();
        const auto blockEnd = (double)(b + 1) * block / rate;
        for (; next < song.getNumEvents() && song.getEventPointer (next)->message.getTimeStamp() < blockEnd; ++next)
        {
            const auto& message = song.getEventPointer (next)->message;
            midi.addEvent (message, juce::jlimit (0, block - 1, (int)(message.getTimeStamp() * rate) - b * block));
        }

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        busy += std::chrono::steady_clock::now() - start;
        result.heldNotes += processor.getHeldNoteCount();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                std::uint32_t bits = 0;
                const auto value = buffer.getSample (c, i);
                std::memcpy (&bits, &value, sizeof (bits));
                result.checksum = (result.checksum ^ bits) * 16777619u;
            }
    }
    result.seconds = std::chrono::duration<double> (busy).count();
    result.heldNotes /= totalBlocks;
    return result;
}

void saveLoadingMode (orvella::engine::SampleLoadingMode mode)
{
    orvella::UiSettings settings;
    settings.sampleLoading = mode;
    orvella::UiSettings::save (settings);
}

/** The FLAC instrument loaded and played offline in one loading mode; negative seconds on failure.
    Loaded whole, its samples are decoded in the load; streamed, in the render. */
Rendered renderFlac (const juce::File& sfz, orvella::engine::SampleLoadingMode mode)
{
    saveLoadingMode (mode);
    const auto startCpu = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    OrvellaAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    juce::String error, warnings;
    if (!processor.loadSfzFile (sfz, orvella::InstrumentPlaybackMode::Tone, &error, &warnings))
    {
        std::cerr << "render bench: " << error << "\n";
        return { -1.0 };
    }
    auto rendered = renderSong (processor, makeSong (renderSeconds, 36, 60, 2.5), renderSeconds);
    rendered.totalSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    rendered.cpuSeconds = processCpuSeconds() - startCpu;
    return rendered;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

/** Whole, streamed, whole, streamed, ...: the median of each, which one slow run on a busy machine
    does not move. */
void compareFlacLoads (const juce::File& folder, int runs)
{
    const auto flac = writeFlacInstrument (folder);
    std::vector<double> wholeTotal, wholeCpu, wholeRender, streamedTotal, streamedCpu, streamedRender;
    Rendered whole, streamed;
    bool sameOutput = true;
    for (int run = 0; run < runs; ++run)
    {
        whole = renderFlac (flac, orvella::engine::fullLoad);
        streamed = renderFlac (flac, orvella::engine::fastDisk);
        if (whole.seconds < 0.0 || streamed.seconds < 0.0)
            return;
        sameOutput = sameOutput && streamed.checksum == whole.checksum;
        wholeTotal.push_back (whole.totalSeconds);
        wholeCpu.push_back (whole.cpuSeconds);
        wholeRender.push_back (whole.seconds);
        streamedTotal.push_back (streamed.totalSeconds);
        streamedCpu.push_back (streamed.cpuSeconds);
        streamedRender.push_back (streamed.seconds);
    }
    orvella::bench::report ("render_flac_held_notes_average", streamed.heldNotes, "notes");
    orvella::bench::report ("render_flac_whole_load_and_render", median (wholeTotal), "s");
    orvella::bench::report ("render_flac_streamed_load_and_render", median (streamedTotal), "s");
    orvella::bench::report ("render_flac_streamed_to_whole_time", median (streamedTotal) / median (wholeTotal), "x");
    orvella::bench::report ("render_flac_streamed_to_whole_cpu", median (streamedCpu) / median (wholeCpu), "x");
    orvella::bench::report ("render_flac_streamed_render_to_whole_render", median (streamedRender) / median (wholeRender), "x");
    orvella::bench::report ("render_flac_streamed_same_output", sameOutput ? 1.0 : 0.0, "");
}
} // namespace

ORVELLA_BENCH (render)
{
    const auto& args = orvella::bench::arguments();
    if (args.size() == 2 && args[0] == "--make-flac")
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        folder.createDirectory();
        const auto sfz = writeFlacInstrument (folder);
        const auto phrase = folder.getChildFile ("busy.mid");
        orvella::bench::writeSong (makeSong (30.0, 36, 60, 2.5), phrase);
        std::cout << "wrote " << sfz.getFullPathName() << " and " << phrase.getFullPathName() << std::endl;
        return;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-render-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    orvella::library_settings::setApplicationDataFolderOverride (folder.getChildFile ("Data"));
    saveLoadingMode (orvella::engine::fullLoad);

    const auto flacOnly = !args.empty() && args[0] == "--flac";
    const auto sfz = flacOnly ? juce::File() : writeInstrument (folder);
    if (!flacOnly)
    {
        OrvellaAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);

        juce::String error, warnings;
        if (!processor.loadSfzFile (sfz, orvella::InstrumentPlaybackMode::Tone, &error, &warnings))
        {
            std::cerr << "render bench: " << error << "\n";
            return;
        }
        if (processor.getCurrentInstrument() == nullptr || processor.getCurrentInstrument()->regions.size() != 500)
        {
            std::cerr << "render bench: the instrument did not compile to 500 regions\n";
            return;
        }

        orvella::fx::FxState racks;
        racks.setDefaultReverb (0.6f, 0.4f, 0.2f);
        auto& delay = racks.getSlot (orvella::fx::RackType::master, 0);
        delay.effectType = orvella::fx::EffectType::delay;
        delay.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::delay);
        delay.amount = 0.5f;
        auto& eq = racks.getSlot (orvella::fx::RackType::master, 1);
        eq.effectType = orvella::fx::EffectType::equaliser;
        eq.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::equaliser);
        eq.amount = 1.0f;
        processor.getFxRackHost().applyRackStates (racks);
        processor.getFxRackHost().requestPreparationForAllSlots();
        processor.getFxRackHost().waitUntilPrepared (orvella::fx::FxRackHost::nonRealtimePreparationTimeoutMs);

        const auto rendered = renderSong (processor, makeSong (renderSeconds, 0, 125, noteSeconds), renderSeconds);
        orvella::bench::report ("render_realtime_factor", renderSeconds / rendered.seconds, "x");
        orvella::bench::report ("render_held_notes_average", rendered.heldNotes, "notes");
        orvella::bench::report ("render_block_average", rendered.seconds / (renderSeconds * rate / block) * 1e6, "us");
        orvella::bench::report ("render_output_checksum", rendered.checksum % 999983u, ""); // six digits print exactly
    }

    compareFlacLoads (folder.getChildFile ("flac"), flacOnly && args.size() > 1 ? std::max (1, std::atoi (args[1].c_str())) : 5);

    orvella::library_settings::setApplicationDataFolderOverride ({});
    folder.deleteRecursively();
}
