#include "Engine/Voices/VoicePool.h"
#include "Samples/PagedSampleData.h"
#include "Samples/SampleLoaders.h"

#include "../../Samples/SamplePageWaiting.h"
#include "../../Samples/SampleTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace orvella::engine
{
namespace
{
constexpr double outputRate = 48000.0;
constexpr int block = 256;
constexpr int framesPerPage = 4096;

juce::AudioBuffer<float> makeNoise (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, value (random));
    return audio;
}

/** The audio of a buffer in pages, as a streamed sample holds it: every page in memory but the
    ones left out, which are never loaded. Counts the reads that do not go through a span. */
class PagesOfBuffer : public PagedSampleData
{
public:
    PagesOfBuffer (const juce::AudioBuffer<float>& signal, std::vector<int> leftOut,
                   std::shared_ptr<SampleStreamingManager> manager)
        : PagedSampleData ("pages", 44100.0, signal.getNumSamples(), signal.getNumChannels(), std::move (manager),
                           framesPerPage, 2, true)
        , source (signal)
    {
        for (int page = 0; page < getNumPages(); ++page)
            if (std::find (leftOut.begin(), leftOut.end(), page) == leftOut.end())
                storePayload (page, decodePage (page * framesPerPage, std::min (framesPerPage, frames - page * framesPerPage)),
                              false);
    }

    float getSample (int channel, int frame) const noexcept override
    {
        ++frameReads;
        return PagedSampleData::getSample (channel, frame);
    }
    SampleFramePair readFramePair (const std::array<int, 2>& at) const noexcept override
    {
        ++frameReads;
        return PagedSampleData::readFramePair (at);
    }
    SampleFrameQuad readFrameQuad (const std::array<int, 4>& at) const noexcept override
    {
        ++frameReads;
        return PagedSampleData::readFrameQuad (at);
    }
    void loadPage (int) override {}

    mutable std::atomic<int> frameReads{ 0 };

protected:
    int64_t getFixedBytes() const noexcept override { return 0; }
    std::shared_ptr<PagePayload> decodePage (int start, int count) override
    {
        auto payload = makeEmptyPagePayload (source.getNumChannels(), count);
        for (int c = 0; c < source.getNumChannels(); ++c)
            payload->audio.copyFrom (c, 0, source, c, start, count);
        return payload;
    }

private:
    juce::AudioBuffer<float> source;
};

enum class Quality
{
    linear,
    cubic,
    sinc
};

struct ReadCase
{
    const char* name;
    Quality quality;
    int note = 67;            // above the key centre: frames are skipped, runs end mid-pair
    bool loop = false;        // 6000..14500: the wrap crosses two page seams
    bool glide = false;       // an LFO on the pitch: the gliding reader
    int channels = 2;
    int end = -1;             // the region's last frame, before the sample's
    std::vector<int> missing = {}; // pages never loaded
    int loopStart = 6000, loopEnd = 14500;
    StandardLoopType loopType = StandardLoopType::Forward; // of a file Orvella did not write
    bool reverse = false;
};

/** Both channels of a note on the sample, interleaved. */
std::vector<float> play (std::shared_ptr<const SampleData> sample, const ReadCase& c, int samples)
{
    PlaybackRegion region;
    region.sample = std::move (sample);
    region.groupKey = "__orvella_group_1";
    region.keyCenter = 60;
    region.loopEnabled = c.loop;
    region.loopStart = c.loopStart;
    region.loopEnd = c.loopEnd;
    region.sound.used = c.quality == Quality::sinc;
    if (c.end >= 0 || c.reverse || c.loopType != StandardLoopType::Forward)
    {
        region.playback.used = true;
        region.playback.volumeFollowsCc7 = region.playback.expressionFollowsCc11 = false;
        region.playback.endSet = c.end >= 0;
        region.playback.end = c.end;
        region.playback.loopType = c.loopType;
        region.playback.reverse = c.reverse;
    }
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions.push_back (region);
    GroupSettingsEntry group{ region.groupKey, {}, false };
    if (c.glide)
    {
        group.settings.pitchMatrix[0] = { ModulationSource::Lfo3, ModulationDestination::Pitch, 0.02 };
        group.settings.lfos[2].frequency = 9.0f;
    }
    auto state = std::make_shared<GroupPlaybackState>();
    state->groups = { group };
    const auto playback = makePlaybackSnapshot (instrument, state);

    VoicePool pool;
    pool.prepare (outputRate, block);
    pool.setInterpolationMode (c.quality == Quality::linear ? 0 : 1);
    std::vector<float> out;
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8)100), 7);
    for (int b = 0; b * block < samples; ++b)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        pool.renderNextBlock (buffer, nullptr, b == 0 ? on : juce::MidiBuffer(), playback, {});
        for (int i = 0; i < block; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
    }
    return out;
}
} // namespace

TEST (StreamedVoice, PlaysEveryFrameAsTheSameVoiceInMemory)
{
    const ReadCase cases[] = {
        { "forward, linear", Quality::linear },
        { "forward, cubic", Quality::cubic },
        { "forward, sinc", Quality::sinc },
        { "at the key centre, linear", Quality::linear, 60 },
        { "loop across pages, linear", Quality::linear, 67, true },
        { "loop across pages, cubic", Quality::cubic, 67, true },
        { "loop across pages, sinc", Quality::sinc, 67, true },
        { "gliding, linear", Quality::linear, 55, false, true },
        { "gliding loop, cubic", Quality::cubic, 72, true, true },
        { "mono, linear", Quality::linear, 67, false, false, 1 },
        { "mono loop, sinc", Quality::sinc, 64, true, false, 1 },
        { "end before the sample's, linear", Quality::linear, 67, false, false, 2, 20000 },
        { "end before the sample's, sinc", Quality::sinc, 67, false, false, 2, 20000 },
        { "a missing page, linear", Quality::linear, 67, false, false, 2, -1, { 2 } },
        { "a missing page, cubic", Quality::cubic, 67, false, false, 2, -1, { 2 } },
        { "a missing page in the loop, sinc", Quality::sinc, 67, true, false, 2, -1, { 2 } },
        { "a missing page, gliding", Quality::linear, 55, false, true, 2, -1, { 1, 2 } },
        { "loop back and forth, linear", Quality::linear, 67, true, false, 2, -1, {}, 6000, 14500,
          StandardLoopType::Alternate },
        { "backward loop, sinc", Quality::sinc, 67, true, false, 2, -1, {}, 6000, 14500, StandardLoopType::Backward },
        { "reversed, with a missing page, sinc", Quality::sinc, 67, false, false, 2, -1, { 3 }, 6000, 14500,
          StandardLoopType::Forward, true },
    };
    constexpr int frames = 30000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = makeNoise (c.channels, frames);
        auto manager = std::make_shared<SampleStreamingManager> (false); // nothing loads a missed page
        auto streamed = std::make_shared<PagesOfBuffer> (audio, c.missing, manager);

        // In memory, a missed page reads as silence.
        auto heard = audio;
        for (auto page : c.missing)
            heard.clear (page * framesPerPage, framesPerPage);
        const auto samples = c.loop ? 48000 : 24000;
        const auto expected = play (makeImportedSampleData ("memory", heard, 44100.0), c, samples);
        const auto got = play (streamed, c, samples);

        ASSERT_EQ (got.size(), expected.size());
        const auto firstDifference = std::mismatch (got.begin(), got.end(), expected.begin()).first - got.begin();
        EXPECT_EQ (firstDifference, (long)got.size()) << "first differs at output sample " << firstDifference / 2;
        EXPECT_GT (*std::max_element (got.begin(), got.end()), 0.05f);

        for (auto page : c.missing)
            EXPECT_EQ (streamed->getPageState (page), SamplePage::requested) << "page " << page;
        // Per-frame reads only where a run crosses a page seam or a missing page.
        if (c.missing.empty() && c.quality != Quality::sinc)
        {
            EXPECT_LT (streamed->frameReads.load(), samples / 50);
        }
    }
}

// A FLAC file streams as a head in memory and 32768-frame pages after it.
TEST (StreamedVoice, AStreamedFlacPlaysAsTheSameFileInMemory)
{
    test::TempFolder temp;
    const auto file = temp / "long.flac";
    ASSERT_TRUE (test::writeSampleFile (file, test::TestFormat::flac, 2, 80000));
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 30);
    juce::String error;
    const auto streamed = StreamedSampleLoader (manager).load (file, { fastDisk, 4096, 0 }, error);
    ASSERT_NE (dynamic_cast<const PagedSampleData*> (streamed.get()), nullptr) << error;
    ASSERT_TRUE (test::waitForAllPages (dynamic_cast<const PagedSampleData&> (*streamed)));
    const auto inMemory = makeImportedSampleData ("memory", test::makeSignal (2, 80000), 44100.0);

    // Loops from the head into the second page.
    const ReadCase cases[] = {
        { "forward, linear", Quality::linear },
        { "loop, linear", Quality::linear, 67, true, false, 2, -1, {}, 3000, 40000 },
        { "loop, cubic", Quality::cubic, 72, true, false, 2, -1, {}, 3000, 40000 },
        { "loop, sinc", Quality::sinc, 60, true, false, 2, -1, {}, 3000, 40000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = play (inMemory, c, 96000);
        EXPECT_TRUE (play (streamed, c, 96000) == expected);
    }
}
} // namespace orvella::engine
