// orvella_bench noteon: the cost of one note-on on an instrument of 20,000 regions (125 keys,
// 16 velocity layers, 10 round-robin groups per layer: 160 groups), with 0, 31 and 159 other
// voices sounding, so that 1, 32 and 160 sound once the note has started. The note plays a
// sample of 8 frames that ends inside the block, so the count stays put from note to note.
// Figure: the block time with 16 note-ons minus the block time without, per note-on.

#include "BenchRegistry.h"

#include "Engine/Voices/VoicePool.h"
#include "Samples/SampleData.h"

#include <chrono>

namespace
{
using namespace orvella::engine;

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int notesPerBlock = 16;
constexpr int keys = 125, layers = 16, copies = 10;
constexpr int fillerKey = 126;

PlaybackSnapshotPtr makeInstrument()
{
    juce::AudioBuffer<float> blip (1, 8), tone (1, 48000);
    for (int i = 0; i < 8; ++i)
        blip.setSample (0, i, 0.1f);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.01f * (float)std::sin (i * 0.05));
    const auto shortSample = makeImportedSampleData ("blip", blip, rate);
    const auto longSample = makeImportedSampleData ("tone", tone, rate);

    auto instrument = std::make_shared<PlaybackInstrument>();
    auto state = std::make_shared<GroupPlaybackState>();
    for (int layer = 0; layer < layers; ++layer)
        for (int copy = 0; copy < copies; ++copy)
        {
            const auto group = layer * copies + copy;
            GroupSettingsEntry entry{ "__orvella_group_" + juce::String (group + 1), {}, false };
            entry.settings.polyphony = 128;
            state->groups.push_back (entry);
            for (int key = 0; key < keys; ++key)
            {
                PlaybackRegion r;
                r.sample = shortSample;
                r.groupKey = entry.name;
                r.groupLabel = "Layer " + juce::String (layer + 1) + " copy " + juce::String (copy + 1);
                r.keyLow = r.keyHigh = key;
                r.velocityLow = layer * 8 + 1;
                r.velocityHigh = juce::jmin (127, layer * 8 + 8);
                r.pitchKeytrack = 0;
                r.roundRobinEnabled = true;
                r.seqLength = copies;
                r.seqPosition = copy + 1;
                instrument->regions.push_back (r);
            }
        }
    // Two looped groups for the voices that sound meanwhile (group polyphony is at most 128).
    for (int g = 0; g < 2; ++g)
    {
        GroupSettingsEntry entry{ "__orvella_group_" + juce::String (layers * copies + g + 1), {}, false };
        entry.settings.polyphony = 128;
        state->groups.push_back (entry);
        PlaybackRegion r;
        r.sample = longSample;
        r.groupKey = entry.name;
        r.keyLow = r.keyHigh = fillerKey + g;
        r.loopEnabled = true;
        r.loopStart = 0;
        r.loopEnd = tone.getNumSamples();
        instrument->regions.push_back (r);
    }
    return makePlaybackSnapshot (instrument, state);
}

double microsecondsPerNoteOn (const PlaybackSnapshotPtr& playback, int sounding)
{
    auto pool = std::make_unique<VoicePool>();
    pool->prepare (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer fill;
    for (int v = 0; v < sounding - 1; ++v)
        fill.addEvent (juce::MidiMessage::noteOn (1, fillerKey + v % 2, (juce::uint8)100), v % block);
    buffer.clear();
    pool->renderNextBlock (buffer, nullptr, fill, playback, {});

    const juce::MidiBuffer none;
    int next = 0;
    const auto timeBlocks = [&] (bool withNotes)
    {
        constexpr int blocks = 200;
        auto best = 1.0e30;
        for (int run = 0; run < 7; ++run)
        {
            juce::MidiBuffer notes[blocks];
            for (auto& midi : notes)
                for (int n = 0; n < notesPerBlock && withNotes; ++n, ++next)
                    midi.addEvent (juce::MidiMessage::noteOn (1, next % keys, (juce::uint8) (1 + (next * 37) % 127)),
                                   n * (block / notesPerBlock));
            const auto start = std::chrono::steady_clock::now();
            for (const auto& midi : notes)
            {
                buffer.clear();
                pool->renderNextBlock (buffer, nullptr, withNotes ? midi : none, playback, {});
            }
            const auto us =
                std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
            best = std::min (best, us / blocks);
        }
        return best;
    };
    timeBlocks (true); // warm up
    const auto quiet = timeBlocks (false);
    const auto busy = timeBlocks (true);
    if (pool->getActiveVoiceCount() != sounding - 1)
        std::cerr << "noteon bench: " << pool->getActiveVoiceCount() << " voices sound, not " << sounding - 1 << "\n";
    return std::max (0.0, busy - quiet) / notesPerBlock;
}
} // namespace

ORVELLA_BENCH (noteon)
{
    const auto playback = makeInstrument();
    for (int sounding : { 1, 32, 160 })
        orvella::bench::report ("noteon_20000_regions_" + std::to_string (sounding) + "_voices_us",
                                microsecondsPerNoteOn (playback, sounding), "us");
}
