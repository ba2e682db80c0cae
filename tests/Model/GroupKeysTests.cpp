#include "Model/CcModulationIndex.h"
#include "Model/GroupKeys.h"
#include "Model/GroupSelectionVisitor.h"

#include <gtest/gtest.h>

using namespace orvella;

TEST (GroupKeys, MakeAndParse)
{
    EXPECT_EQ (makeGroupKey (0), juce::String ("__orvella_group_1"));
    EXPECT_EQ (makeGroupKey (-4), juce::String ("__orvella_group_1"));
    EXPECT_EQ (makeGroupKey (1), juce::String ("__orvella_group_1"));
    EXPECT_EQ (makeGroupKey (12), juce::String ("__orvella_group_12"));
    EXPECT_EQ (makeNoteKey (36), juce::String ("note:36"));

    struct Case { const char* text; int number; };
    for (const auto& c : { Case { "__orvella_group_12", 12 },
                           Case { "  __orvella_group_12 \t", 12 },
                           Case { "__orvella_group_007", 7 },
                           Case { "__orvella_group_0", 0 },
                           Case { "__orvella_group_", 0 },
                           Case { "__orvella_group_3a", 0 },
                           Case { "__orvella_group_-2", 0 },
                           Case { "__orvella_group_+2", 0 },
                           Case { "__orvella_group_ 2", 0 },
                           Case { "__Orvella_group_12", 0 },
                           Case { "x__orvella_group_1", 0 },
                           Case { "Group 3", 0 },
                           Case { "note:36", 0 },
                           Case { "", 0 },
                           Case { "__orvella_group_99999999999999999999", std::numeric_limits<int>::max() } })
        EXPECT_EQ (parseGroupKey (c.text), c.number) << c.text;
}

TEST (GroupKeys, RemapsFollowTheNewOrder)
{
    struct Case { std::vector<int> order; std::optional<GroupKeyRemap> remap; };
    const Case cases[] = {
        { { 3, 1, 2 }, GroupKeyRemap { { 3, 1 }, { 1, 2 }, { 2, 3 } } },
        { { 2, 5, 3 }, GroupKeyRemap { { 2, 2 }, { 5, 3 }, { 3, 5 } } },
        { { 1, 2, 3 }, GroupKeyRemap { { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { {}, GroupKeyRemap {} },
        { { 1, 1, 2 }, std::nullopt },
        { { 0, 1, 2 }, std::nullopt },
        { { -1 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.order));
        EXPECT_EQ (makeGroupKeyRemap (c.order), c.remap);
    }

    const GroupKeyRemap threeToOne { { 3, 1 } };
    struct KeyCase { const char* key; const char* expected; };
    for (const auto& c : { KeyCase { "__orvella_group_3", "__orvella_group_1" },
                           KeyCase { " __orvella_group_3 ", "__orvella_group_1" },
                           KeyCase { "__orvella_group_4", "__orvella_group_4" },
                           KeyCase { "Strings", "Strings" },
                           KeyCase { "note:40", "note:40" } })
        EXPECT_EQ (remapGroupKey (c.key, threeToOne), juce::String (c.expected)) << c.key;

    // A map that holds 0 must not rename texts that are no hidden keys.
    EXPECT_EQ (remapGroupKey ("Strings", GroupKeyRemap { { 0, 2 } }), juce::String ("Strings"));
}

TEST (GroupKeys, FxStateKeysAreRemappedAndTheFirstStateWins)
{
    const auto stateWithAmount = [] (float amount) {
        fx::FxState s;
        s.getSlot (fx::RackType::group, 0).amount = amount;
        return s;
    };

    const std::map<juce::String, fx::FxState> states { { "__orvella_group_1", stateWithAmount (0.1f) },
                                                       { "__orvella_group_2", stateWithAmount (0.2f) },
                                                       { "note:36", stateWithAmount (0.3f) },
                                                       { "Pads", stateWithAmount (0.4f) } };

    const auto swapped = remapGroupFxStateKeys (states, { { 1, 2 }, { 2, 1 } });
    ASSERT_EQ (swapped.size(), 4u);
    EXPECT_EQ (swapped.at ("__orvella_group_1").getSlot (fx::RackType::group, 0).amount, 0.2f);
    EXPECT_EQ (swapped.at ("__orvella_group_2").getSlot (fx::RackType::group, 0).amount, 0.1f);
    EXPECT_EQ (swapped.at ("note:36").getSlot (fx::RackType::group, 0).amount, 0.3f);
    EXPECT_EQ (swapped.at ("Pads").getSlot (fx::RackType::group, 0).amount, 0.4f);

    // Both groups land on key 2: the one met first in key order stays.
    const auto collided = remapGroupFxStateKeys (states, { { 1, 2 } });
    ASSERT_EQ (collided.size(), 3u);
    EXPECT_EQ (collided.at ("__orvella_group_2").getSlot (fx::RackType::group, 0).amount, 0.1f);
}

TEST (GroupKeys, CollectGroupEntryIds)
{
    std::vector<engine::CompiledRegion> regions (4);
    regions[0].groupKey = "__orvella_group_3";
    regions[1].groupKey = "Group 1"; // before any group section: no number
    regions[2].groupKey = "__orvella_group_5";
    regions[3].groupKey = "__orvella_group_3";

    InstrumentStructure::GroupEntry entry;
    entry.groupId = 2;
    entry.memberNames = { "__orvella_group_4", "Pads", " __orvella_group_2 " };
    entry.regions = { 0, 1, 17, -1 }; // indices outside the list count as no group
    InstrumentStructure::RoundRobinCopy copy;
    copy.groupNumber = 6;
    copy.regions = { 2, 3 };
    InstrumentStructure::RoundRobinCopy unnumbered;
    unnumbered.groupNumber = 0;
    entry.roundRobinCopies = { copy, unnumbered };

    const std::vector<int> expected { 2, 3, 4, 5, 6 };
    EXPECT_EQ (engine::collectGroupEntryIds (entry, regions), expected);

    std::vector<engine::PlaybackRegion> playback;
    for (const auto& r : regions)
        playback.push_back ({ r, nullptr });
    EXPECT_EQ (engine::collectGroupEntryIds (entry, playback), expected);

    EXPECT_TRUE (engine::collectGroupEntryIds (InstrumentStructure::GroupEntry {}, regions).empty());
}

namespace
{
sfz::SfzSection makeSection (int type, std::initializer_list<std::pair<const char*, const char*>> opcodes)
{
    sfz::SfzSection section (type, 1);
    for (const auto& [name, value] : opcodes)
        section.appendOpcode (name, value, 1);
    return section;
}
} // namespace

TEST (GroupKeys, CcModulationIndexListsControllersOnce)
{
    const auto section = makeSection (sfz::SfzSectionType::Group, { { "lfo01_freq_oncc1", "2" },
                                                                     { "cutoff_cc74", "1200" },
                                                                     { "pitch_oncc129", "100" },
                                                                     { "xf_cccurve", "power" },
                                                                     { "volume_oncc200", "3" },
                                                                     { "amplitude_oncc1", "50" },
                                                                     { "pan_oncc0074", "10" },
                                                                     { "tune_oncc", "1" },
                                                                     { "eg01_amplitude_oncc130", "1" },
                                                                     { "resonance_oncc99999999999999999999", "1" },
                                                                     { "sample", "a.wav" } });
    const sfz::CcModulationIndex index (section);
    EXPECT_EQ (std::vector<int> (index.begin(), index.end()), (std::vector<int> { 1, 74, 129, 130 }));
    EXPECT_TRUE (index.contains (129));
    EXPECT_FALSE (index.contains (200));

    EXPECT_EQ (sfz::CcModulationIndex (sfz::SfzSection {}).count, 0);
}

TEST (GroupKeys, GroupSelectionVisitorMarksSelectedGroupsAndRegions)
{
    using T = sfz::SfzSectionType;
    const std::vector<sfz::SfzSection> sections {
        makeSection (T::Control, {}),
        makeSection (T::Region, { { "group_label", "Pads" } }), // before any group: only its own label counts
        makeSection (T::Region, {}),
        makeSection (T::Group, { { "group_label", " Strings " } }),
        makeSection (T::Region, {}),
        makeSection (T::Region, { { "group_label", "Pads" } }),
        makeSection (T::Global, {}),
        makeSection (T::Group, {}), // group 2, selected by its hidden key
        makeSection (T::Region, {}),
        makeSection (T::Group, { { "group_label", "pads" } }), // case counts
        makeSection (T::Region, {}),
    };

    juce::String label;
    int counter = 0;
    const juce::StringArray selection { "__orvella_group_2", "Pads" };
    bool any = false;
    std::vector<int> unselected;
    GroupSelectionVisitor visitor { label, counter, selection, any, unselected };

    std::vector<bool> results;
    for (const auto& section : sections)
        results.push_back (visitor.visitSection (section));

    EXPECT_EQ (results, (std::vector<bool> { false, true, false, false, false, true, false, true, true, false, false }));
    EXPECT_TRUE (any);
    EXPECT_EQ (counter, 3);
    EXPECT_EQ (unselected, (std::vector<int> { 1, 3 }));

    // A blank entry in the selection does not select unlabelled groups.
    juce::String label2;
    int counter2 = 0;
    const juce::StringArray blank { "" };
    bool any2 = false;
    std::vector<int> unselected2;
    GroupSelectionVisitor blankVisitor { label2, counter2, blank, any2, unselected2 };
    EXPECT_FALSE (blankVisitor.visitSection (makeSection (T::Group, {})));
    EXPECT_FALSE (any2);
    EXPECT_EQ (unselected2, (std::vector<int> { 1 }));
}
