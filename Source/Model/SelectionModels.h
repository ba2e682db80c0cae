#pragma once

#include "Model/InstrumentStructure.h"

#include <unordered_map>
#include <vector>

namespace orvella::ui
{
/** The regions picked in the region table and the current one, with two memories that outlive a
    rebuild of the structure after an edit: each note's region order (so its layers keep their order)
    and the last state of each region without a controller condition (so its range survives).
    Message thread only. */
struct RegionSelectionModel
{
    std::unordered_map<int, std::vector<int>> noteRegionOrder; // note -> region indices, layer by layer
    std::unordered_map<int, RegionEditState> rememberedStates; // region index -> last state without a CC
    std::vector<int> selectedRegions;
    int currentRegion = -1;

    /** Selects the regions of the layers, in the order given; the current region is the first of the
        current layer, or -1. */
    void selectLayers (const InstrumentStructure::NoteEntry& note, const std::vector<int>& layers, int currentLayer);

    /** The layers holding the selection and the one holding the current region; untouched when none. */
    void layersHoldingSelection (const InstrumentStructure::NoteEntry& note, std::vector<int>& layers,
                                 int& currentLayer) const;

    void rememberNoteRegionOrder (int note, const InstrumentStructure::NoteEntry& entry);
    void rememberRegionStates (const std::vector<RegionEditState>& states);

    /** Sorts each remembered note's layers by where their regions stood before. */
    void restoreLayerOrder (InstrumentStructure& structure) const;

    /** Gives rows that lost their controller condition the remembered one. */
    void restoreControllerRanges (InstrumentStructure& structure) const;

    void clear();
    void clearSelection(); // keeps rememberedStates
};

struct NoteToggleResult
{
    bool selecting = false;
    int note = 0;
    std::vector<int> notes;
};

/** Drum notes selected by playing them: a press starts a new selection when none is held. */
struct NoteSelection
{
    bool active = false;
    std::vector<int> notes;

    NoteToggleResult toggleNote (int note, bool on, const std::vector<int>& currentList);
    void clear();
};
} // namespace orvella::ui
