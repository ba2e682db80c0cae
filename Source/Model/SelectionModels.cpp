#include "Model/SelectionModels.h"

#include "Model/NoteLayerQueries.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

void RegionSelectionModel::selectLayers (const InstrumentStructure::NoteEntry& note, const std::vector<int>& layers,
                                         int currentLayer)
{
    selectedRegions.clear();

    for (auto index : layers)
        if (index >= 0 && index < (int)note.layers.size())
        {
            const auto regions = layerRegionIndices (note.layers[(size_t)index]);
            selectedRegions.insert (selectedRegions.end(), regions.begin(), regions.end());
        }

    currentRegion = -1;

    if (currentLayer >= 0 && currentLayer < (int)note.layers.size())
        if (const auto regions = layerRegionIndices (note.layers[(size_t)currentLayer]); !regions.empty())
            currentRegion = regions.front();
}

void RegionSelectionModel::layersHoldingSelection (const InstrumentStructure::NoteEntry& note, std::vector<int>& layers,
                                                   int& currentLayer) const
{
    if (selectedRegions.empty())
        return;

    std::vector<int> listed;
    int current = -1;

    for (size_t i = 0; i < note.layers.size(); ++i)
    {
        const auto regions = layerRegionIndices (note.layers[i]);

        if (std::any_of (regions.begin(), regions.end(), [this] (int r) { return contains (selectedRegions, r); }))
            listed.push_back ((int)i);

        if (contains (regions, currentRegion))
            current = (int)i;
    }

    if (listed.empty())
        return;

    layers = listed;
    currentLayer = current >= 0 ? current : listed.front();
}

void RegionSelectionModel::rememberNoteRegionOrder (int note, const InstrumentStructure::NoteEntry& entry)
{
    auto& order = noteRegionOrder[note];
    order.clear();

    for (const auto& layer : entry.layers)
    {
        const auto regions = layerRegionIndices (layer);
        order.insert (order.end(), regions.begin(), regions.end());
    }
}

void RegionSelectionModel::rememberRegionStates (const std::vector<RegionEditState>& states)
{
    for (const auto& state : states)
    {
        if (state.regionIndex < 0)
            continue;

        if (state.ccNumber >= 0)
            rememberedStates.erase (state.regionIndex);
        else
            rememberedStates[state.regionIndex] = state;
    }
}

void RegionSelectionModel::restoreLayerOrder (InstrumentStructure& structure) const
{
    for (auto& note : structure.notes)
    {
        const auto it = noteRegionOrder.find (note.note);
        if (it == noteRegionOrder.end())
            continue;

        const auto& order = it->second;
        std::unordered_map<int, int> firstPosition;
        for (size_t i = 0; i < order.size(); ++i)
            firstPosition.emplace (order[i], (int)i);

        const auto keyOf = [&] (const InstrumentStructure::LayerEntry& layer)
        {
            auto key = (int)order.size();
            for (auto r : layerRegionIndices (layer))
                if (const auto p = firstPosition.find (r); p != firstPosition.end())
                    key = std::min (key, p->second);
            return key;
        };

        std::vector<std::pair<int, InstrumentStructure::LayerEntry>> keyed;
        for (auto& layer : note.layers)
            keyed.emplace_back (keyOf (layer), std::move (layer));

        std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        note.layers.clear();
        for (auto& [key, layer] : keyed)
            note.layers.push_back (std::move (layer));
    }
}

void RegionSelectionModel::restoreControllerRanges (InstrumentStructure& structure) const
{
    for (auto& row : structure.regions)
    {
        if (row.ccNumber >= 0)
            continue;

        if (const auto it = rememberedStates.find (row.regionIndex); it != rememberedStates.end())
        {
            row.ccNumber = it->second.ccNumber;
            row.ccLow = it->second.ccLow;
            row.ccHigh = it->second.ccHigh;
        }
    }
}

void RegionSelectionModel::clear()
{
    noteRegionOrder.clear();
    rememberedStates.clear();
    selectedRegions.clear();
    currentRegion = -1;
}

void RegionSelectionModel::clearSelection()
{
    noteRegionOrder.clear();
    selectedRegions.clear();
    currentRegion = -1;
}

NoteToggleResult NoteSelection::toggleNote (int note, bool on, const std::vector<int>& currentList)
{
    const auto n = juce::jlimit (0, 127, note);

    if (!on)
    {
        notes.erase (std::remove (notes.begin(), notes.end(), n), notes.end());

        if (active && notes.empty())
            active = false;

        return {};
    }

    const bool wasActive = active;

    if (!active)
    {
        active = true;
        notes.clear();
    }

    if (!contains (notes, n))
        notes.push_back (n);

    NoteToggleResult result;
    result.selecting = true;
    result.note = n;

    if (wasActive)
        result.notes = currentList;

    if (!contains (result.notes, n))
        result.notes.push_back (n);

    return result;
}

void NoteSelection::clear()
{
    active = false;
    notes.clear();
}
} // namespace orvella::ui
