#include "Model/SelectionModels.h"

#include <gtest/gtest.h>

using namespace orvella;
using orvella::ui::NoteSelection;
using orvella::ui::RegionSelectionModel;

namespace
{
InstrumentStructure::NoteEntry noteWithLayers (std::initializer_list<std::vector<int>> layers)
{
    InstrumentStructure::NoteEntry note (36);
    for (const auto& regions : layers)
    {
        InstrumentStructure::LayerEntry layer;
        layer.regions = regions;
        note.layers.push_back (layer);
    }
    return note;
}
} // namespace

TEST (SelectionModels, LayersAndTheirRegions)
{
    RegionSelectionModel model;
    const auto note = noteWithLayers ({ { 5, 2 }, { 5 }, {} });

    model.selectLayers (note, { 0, 1 }, 1);
    EXPECT_EQ (model.selectedRegions, std::vector<int> ({ 2, 5, 5 }));
    EXPECT_EQ (model.currentRegion, 5);

    model.selectLayers (note, { 0 }, 4);
    EXPECT_EQ (model.currentRegion, -1);
    model.selectLayers (note, { 0 }, 2);
    EXPECT_EQ (model.currentRegion, -1);

    model.selectedRegions = { 5 };
    model.currentRegion = 5;
    std::vector<int> layers{ 2 };
    int current = 2;
    model.layersHoldingSelection (note, layers, current);
    EXPECT_EQ (layers, std::vector<int> ({ 0, 1 }));
    EXPECT_EQ (current, 1); // the last layer holding the current region

    model.selectedRegions.clear();
    layers = { 2 };
    current = 2;
    model.layersHoldingSelection (note, layers, current);
    EXPECT_EQ (layers, std::vector<int> ({ 2 }));
    EXPECT_EQ (current, 2);
}

TEST (SelectionModels, MemoriesSurviveARebuild)
{
    RegionSelectionModel model;
    model.noteRegionOrder[36] = { 9, 4, 4, 1 };

    InstrumentStructure s;
    s.notes.push_back (noteWithLayers ({ { 1 }, { 4, 9 }, { 12 } }));
    model.restoreLayerOrder (s);
    ASSERT_EQ (s.notes[0].layers.size(), 3u);
    EXPECT_EQ (s.notes[0].layers[0].regions, std::vector<int> ({ 4, 9 }));
    EXPECT_EQ (s.notes[0].layers[1].regions, std::vector<int> ({ 1 }));
    EXPECT_EQ (s.notes[0].layers[2].regions, std::vector<int> ({ 12 }));

    model.rememberNoteRegionOrder (36, s.notes[0]);
    EXPECT_EQ (model.noteRegionOrder[36], std::vector<int> ({ 4, 9, 1, 12 }));

    RegionEditState plain;
    plain.regionIndex = 7;
    plain.ccNumber = -1;
    plain.ccLow = 3;
    model.rememberRegionStates ({ plain });
    ASSERT_EQ (model.rememberedStates.count (7), 1u);

    auto withCc = plain;
    withCc.ccNumber = 3;
    model.rememberRegionStates ({ withCc });
    EXPECT_EQ (model.rememberedStates.count (7), 0u);

    auto remembered = plain;
    remembered.ccNumber = 11;
    remembered.ccLow = 20;
    remembered.ccHigh = 30;
    model.rememberedStates[0] = remembered;
    InstrumentStructure rows;
    rows.regions.resize (2);
    rows.regions[0].regionIndex = 0;
    rows.regions[1].regionIndex = 1;
    model.restoreControllerRanges (rows);
    EXPECT_EQ (rows.regions[0].ccNumber, 11);
    EXPECT_EQ (rows.regions[0].ccHigh, 30);
    EXPECT_EQ (rows.regions[1].ccNumber, -1);

    model.clearSelection();
    EXPECT_EQ (model.rememberedStates.size(), 1u);
    model.clear();
    EXPECT_TRUE (model.rememberedStates.empty());
    EXPECT_EQ (model.currentRegion, -1);
}

TEST (SelectionModels, NotesSelectedByPlaying)
{
    NoteSelection selection;
    const auto first = selection.toggleNote (36, true, { 99 });
    EXPECT_TRUE (first.selecting);
    EXPECT_EQ (first.notes, std::vector<int> ({ 36 }));

    const auto second = selection.toggleNote (38, true, first.notes);
    EXPECT_EQ (second.notes, std::vector<int> ({ 36, 38 }));
    EXPECT_EQ (selection.notes, std::vector<int> ({ 36, 38 }));

    EXPECT_FALSE (selection.toggleNote (36, false, {}).selecting);
    EXPECT_TRUE (selection.active);
    selection.toggleNote (38, false, {});
    EXPECT_FALSE (selection.active);

    EXPECT_EQ (selection.toggleNote (300, true, {}).note, 127);
}
