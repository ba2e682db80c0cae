#include "UI/SoundEditors/ModulationVocabulary.h"

#include "../UiTestKit.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella::ui;

namespace
{
using Group = ModulationDestinationGroup;

// The support table as the sound designer reads it: columns Velocity, Controllers, LFO 1-3, LFO 4, LFO 5, Key.
struct SupportRow
{
    Group group;
    std::vector<int> destinations;
    const char* columns;
};

const SupportRow supportTable[] = {
    { Group::amp, { 1 }, "xxxxxx" },
    { Group::amp, { 2 }, ".xxxxx" },
    { Group::amp, { 3, 4, 5, 6, 7, 11, 12 }, "xx...." },
    { Group::amp, { 9, 10 }, ".x.xx." },
    { Group::amp, { 13, 14 }, ".xx.x." },
    { Group::amp, { 15, 16 }, ".xxx.." },
    { Group::filter, { 1, 4 }, "xxxxxx" },
    { Group::filter, { 2, 5 }, ".xxxx." },
    { Group::filter, { 3, 6 }, "xx...." },
    { Group::filter, { 7, 8, 9, 10, 11, 14, 15 }, "xx...." },
    { Group::filter, { 12, 13 }, ".x.xx." },
    { Group::filter, { 16, 17 }, ".xx.x." },
    { Group::filter, { 18, 19 }, ".xxx.." },
    { Group::pitch, { 1 }, "xxxxxx" },
    { Group::pitch, { 16 }, ".xxxx." },
    { Group::pitch, { 4, 5, 6, 7, 8, 9, 10, 11 }, "xx...." },
    { Group::pitch, { 2, 3 }, ".x.xx." },
    { Group::pitch, { 12, 13 }, ".xx.x." },
    { Group::pitch, { 14, 15 }, ".xxx.." },
};

int columnOf (int source)
{
    if (source == 5)
        return 0;
    if (source == 6 || (source >= 12 && source <= 15) || (source >= 101 && source <= 227))
        return 1;
    if (source >= 2 && source <= 4)
        return 2;
    if (source == 7)
        return 3;
    if (source == 8)
        return 4;
    if (source >= 9 && source <= 11)
        return 5;
    return -1; // none, 0 and ids no chooser offers
}

bool expectedSupport (Group group, int source, int destination)
{
    if (destination == 1000)
        return true;
    const auto column = columnOf (source);
    if (column < 0)
        return false;
    for (const auto& row : supportTable)
        if (row.group == group)
            for (const auto id : row.destinations)
                if (id == destination)
                    return row.columns[column] == 'x';
    return false;
}

std::vector<int> ids (const std::vector<ModulationMenuEntry>& entries)
{
    std::vector<int> result;
    for (const auto& entry : entries)
        result.push_back (entry.id);
    return result;
}

const ModulationMenuEntry* find (const std::vector<ModulationMenuEntry>& entries, int id)
{
    for (const auto& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}
} // namespace

TEST (ModulationVocabulary, EverySourceAndDestinationFollowsTheSupportTable)
{
    int mismatches = 0;
    for (const auto group : { Group::amp, Group::filter, Group::pitch })
        for (int source = -1; source <= 230; ++source)
            for (int destination = -1; destination <= 1001; destination += (destination < 25 ? 1 : 975))
                if (isDestinationSupported (group, source, destination) != expectedSupport (group, source, destination))
                {
                    ADD_FAILURE() << "section " << (int)group << " source " << source << " destination " << destination;
                    if (++mismatches > 10)
                        return;
                }
}

TEST (ModulationVocabulary, LfosNeverModulateThemselves)
{
    const std::map<int, int> ownIndex{ { 2, 0 }, { 3, 1 }, { 4, 2 }, { 7, 3 }, { 8, 4 } };
    for (int source : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 101, 227, 228 })
        for (int lfo = 0; lfo < 5; ++lfo)
        {
            const bool controller = source == 6 || (source >= 12 && source <= 15) || (source >= 101 && source <= 227);
            const bool expected = controller || (ownIndex.count (source) > 0 && ownIndex.at (source) != lfo);
            EXPECT_EQ (sourceCanModulateLfo (source, lfo), expected) << source << " on LFO " << lfo + 1;
        }

    // LFO 4 and its own depth and rate: shown but not selectable; LFO 5 may drive them.
    const auto entries = destinationMenuEntries (Group::amp, 7, 0);
    ASSERT_NE (find (entries, 13), nullptr);
    EXPECT_FALSE (find (entries, 13)->enabled);
    EXPECT_FALSE (find (entries, 14)->enabled);
    EXPECT_TRUE (find (destinationMenuEntries (Group::amp, 8, 0), 13)->enabled);
}

TEST (ModulationVocabulary, SourceMenusDependOnSectionAndDrumMode)
{
    struct Row
    {
        Group group;
        bool lfoAndKey;
        std::vector<int> expected;
    };
    const Row rows[] = {
        { Group::amp, true, { 1, 5, 6, 12, 15, 2, 7, 8, 9, 13, 14 } },
        { Group::filter, true, { 1, 5, 6, 12, 15, 3, 7, 8, 10, 13, 14 } },
        { Group::pitch, true, { 1, 5, 6, 12, 15, 4, 7, 8, 11, 13, 14 } },
        { Group::pitch, false, { 1, 5, 6, 12, 15, 13, 14 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (ids (sourceMenuEntries (row.group, row.lfoAndKey)), row.expected);

    EXPECT_EQ (modulationSourceText (10), "Key 2");
    EXPECT_EQ (modulationSourceText (228), "");

    const auto ranges = controllerRanges();
    ASSERT_EQ (ranges.size(), 13u);
    EXPECT_EQ (ranges.front().title, "1-10");
    EXPECT_EQ (ranges.back().title, "121-127");
    ASSERT_EQ (ranges.back().items.size(), 7u);
    EXPECT_EQ (ranges.back().items.back().id, 227);
    EXPECT_EQ (ranges.back().items.back().text, "CC 127");
}

TEST (ModulationVocabulary, DestinationMenusListTheirSectionsEntries)
{
    // Velocity hides Portamento Time altogether; a controller lists it.
    EXPECT_EQ (find (destinationMenuEntries (Group::pitch, 5, 0), 16), nullptr);
    EXPECT_NE (find (destinationMenuEntries (Group::pitch, 6, 0), 16), nullptr);
    EXPECT_EQ (ids (destinationMenuEntries (Group::pitch, 6, 0)),
               (std::vector<int>{ 1000, 1, 16, 4, 5, 6, 7, 8, 10, 11, 9, 2, 3, 12, 13, 14, 15 }));

    // Filter 2 drops filter 1's entries and names its envelope stages.
    const auto second = destinationMenuEntries (Group::filter, 5, 1);
    EXPECT_EQ (ids (second), (std::vector<int>{ 1000, 4, 5, 6, 7, 8, 9, 10, 14, 15, 11, 12, 13, 16, 17, 18, 19 }));
    EXPECT_EQ (find (second, 7)->text, "F2 Attack");
    EXPECT_EQ (find (destinationMenuEntries (Group::filter, 5, -3), 14)->text, "F1 D2");
    EXPECT_EQ (find (destinationMenuEntries (Group::filter, 5, 7), 1), nullptr);

    // The amp section has no destination 8.
    EXPECT_EQ (find (destinationMenuEntries (Group::amp, 6, 0), 8), nullptr);
    // Source 0 counts as none: only None is selectable.
    for (const auto& entry : destinationMenuEntries (Group::amp, 0, 0))
        EXPECT_EQ (entry.enabled, entry.id == 1000) << entry.text;
}

TEST (ModulationVocabulary, RefilledChoosersKeepOnlyReachableDestinations)
{
    struct Row
    {
        Group group;
        int source, filterIndex, remembered, kept;
        const char* what;
    };
    const Row rows[] = {
        { Group::pitch, 5, 0, 16, 1000, "velocity loses portamento time" },
        { Group::pitch, 6, 0, 16, 16, "a controller keeps it" },
        { Group::filter, 6, 1, 1, 1000, "filter 2 drops F1 Cutoff" },
        { Group::filter, 6, 1, 7, 7, "envelope stages keep their ids" },
        { Group::amp, 7, 0, 13, 1000, "LFO 4 cannot keep its own depth" },
        { Group::amp, 1, 0, 1, 1000, "no source keeps nothing" },
        { Group::amp, 6, 0, 8, 1000, "an id the section lacks" },
        { Group::amp, 228, 0, 1, 1000, "unknown source" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (keptDestination (row.group, row.source, row.filterIndex, row.remembered), row.kept) << row.what;
}

TEST (ModulationVocabulary, ChoosersAreFilledWithoutNotifying)
{
    juce::ComboBox sources, destinations;
    int changes = 0;
    sources.onChange = destinations.onChange = [&] { ++changes; };

    fillSourceBox (sources, Group::filter, true);
    EXPECT_EQ (sources.getSelectedId(), 1);
    bool found127 = false;
    for (juce::PopupMenu::MenuItemIterator it (*sources.getRootMenu(), true); it.next();)
        if (it.getItem().itemID == 227)
            found127 = it.getItem().text == "CC 127";
    EXPECT_TRUE (found127);

    fillDestinationBox (destinations, Group::filter, 3, 0);
    EXPECT_FALSE (destinations.isItemEnabled (12)) << "LFO 2 cannot drive its own depth";
    destinations.setSelectedId (1, juce::dontSendNotification);
    fillDestinationBox (destinations, Group::filter, 3, 1);
    EXPECT_EQ (destinations.getSelectedId(), 1000);
    EXPECT_EQ (destinations.getItemText (destinations.indexOfItemId (7)), "F2 Attack");
    orvella::uitest::pumpFor (10);
    EXPECT_EQ (changes, 0);
}
