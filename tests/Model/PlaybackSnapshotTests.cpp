#include "Model/PlaybackSnapshot.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
PlaybackRegion region (const juce::String& key, const juce::String& label, int keyLow, int keyHigh)
{
    PlaybackRegion r;
    r.groupKey = key;
    r.groupLabel = label;
    r.keyLow = keyLow;
    r.keyHigh = keyHigh;
    return r;
}

std::vector<int> candidates (const PlaybackSnapshot& snapshot, int key)
{
    const auto& index = *snapshot.index;
    return { index.keyRegions.begin() + index.keyStart[(size_t)key],
             index.keyRegions.begin() + index.keyStart[(size_t)key + 1] };
}

GroupRuntimeSettings transposed (int semitones)
{
    GroupRuntimeSettings s;
    s.transpose = semitones;
    return s;
}
} // namespace

TEST (PlaybackSnapshot, KeysListTheirRegionsInRegionOrder)
{
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions = { region ("g1", "", 60, 62), region ("g1", "", 64, 61), // ends either way round
                            region ("g2", "", -20, 0), region ("g2", "", 127, 300), region ("g2", "", 200, 300) };
    const auto snapshot = makePlaybackSnapshot (instrument, nullptr);
    ASSERT_NE (snapshot, nullptr);

    struct Case
    {
        int key;
        std::vector<int> regions;
    };
    for (const auto& c : { Case{ 59, {} }, Case{ 60, { 0 } }, Case{ 61, { 0, 1 } }, Case{ 62, { 0, 1 } },
                           Case{ 64, { 1 } }, Case{ 0, { 2 } }, Case{ 127, { 3 } } })
        EXPECT_EQ (candidates (*snapshot, c.key), c.regions) << c.key;

    EXPECT_EQ (makePlaybackSnapshot (nullptr, nullptr), nullptr);
    // A state of its own keeps the instrument's tables.
    EXPECT_EQ (makePlaybackSnapshot (instrument, std::make_shared<GroupPlaybackState>(), snapshot.get())->index,
               snapshot->index);
}

TEST (PlaybackSnapshot, GroupsFindTheirSettingsAndDisabledFlagIgnoringCase)
{
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions = { region ("__orvella_group_1", "Strings", 0, 127),
                            region ("__orvella_group_2", "Pads", 0, 127), region ("__orvella_group_3", "", 0, 127),
                            region ("__orvella_group_4", "Brass", 0, 127),
                            region ("__orvella_group_1", "Strings", 0, 127) };
    auto state = std::make_shared<GroupPlaybackState>();
    state->groups = { { "__ORVELLA_GROUP_1", transposed (1), false },
                      { "pads", transposed (2), false },
                      { "Pads", transposed (3), false },
                      { "__orvella_group_4", transposed (4), false },
                      { "brass", transposed (5), false } };
    state->global = transposed (-1);
    state->disabledGroups = { "STRINGS", "__orvella_group_3" };
    const auto snapshot = makePlaybackSnapshot (instrument, state);

    struct Case
    {
        int region;
        int transpose;
        bool fromEntry;
        bool disabled;
    };
    for (const auto& c : { Case{ 0, 1, true, true },   // key, ignoring case; disabled by label
                           Case{ 1, 2, true, false },  // by label, the first entry of the name
                           Case{ 2, -1, false, true }, // no entry: the global settings
                           Case{ 3, 4, true, false },  // the key wins over the label
                           Case{ 4, 1, true, true } }) // the same group again
    {
        const auto* entry = snapshot->entrySettings (c.region, 60);
        const auto& s = entry != nullptr ? *entry : snapshot->globalSettings();
        EXPECT_EQ (s.transpose, c.transpose) << c.region;
        EXPECT_EQ (entry != nullptr, c.fromEntry) << c.region;
        EXPECT_EQ (snapshot->isGroupDisabled (snapshot->index->regions[(size_t)c.region].group), c.disabled)
            << c.region;
    }
    EXPECT_EQ (snapshot->index->regions[0].group, snapshot->index->regions[4].group);
}

TEST (PlaybackSnapshot, DrumNotesTakeTheirFirstEntry)
{
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions = { region ("__orvella_group_1", "", 36, 38) };
    auto state = std::make_shared<GroupPlaybackState>();
    state->mode = InstrumentPlaybackMode::Drums;
    state->notes = { { 38, transposed (1), false }, { 38, transposed (2), false }, { 200, transposed (3), false } };
    const auto snapshot = makePlaybackSnapshot (instrument, state);
    ASSERT_TRUE (snapshot->drums);
    EXPECT_EQ (snapshot->entrySettings (0, 38)->transpose, 1);
    EXPECT_EQ (snapshot->entrySettings (0, 36), nullptr);
    EXPECT_NE (snapshot->noteRoutingIds[36], snapshot->noteRoutingIds[38]);
}

TEST (PlaybackSnapshot, NameIdsTellApartNamesThatHashAlike)
{
    ASSERT_EQ (juce::String ("Aa").hashCode(), juce::String ("BB").hashCode());
    EXPECT_NE (nameIdOf ("Aa"), nameIdOf ("BB"));
    EXPECT_EQ (nameIdOf ("Aa"), nameIdOf (juce::String ("A") + "a"));
    EXPECT_NE (nameIdOf ("Aa"), nameIdOf ("AA")); // exact
    EXPECT_EQ (groupMatchIdOf ("Aa"), groupMatchIdOf ("AA"));
    EXPECT_NE (groupMatchIdOf ("Aa"), groupMatchIdOf ("BB"));
}
} // namespace orvella::engine
