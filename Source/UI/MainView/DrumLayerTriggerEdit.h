#pragma once

#include "Model/RegionEditState.h"
#include "UI/Groups/GroupSettingsPanel.h"

#include <optional>
#include <vector>

namespace orvella::ui
{
// A Drums-mode edit of the selected layers' trigger (controller number, low and high value) and crossfade
// (shape and amount), applied region by region.

/** A region's values after the edit, or nothing when none of them changes (the amount counts as changed
    beyond 0.0001). Relative edits move the region by the panel's distance from the reference region, each
    value within its range; the shape is always set. A high value that ends below the low one follows the
    edited side, and is swapped with it when both or neither were edited. A new amount drops the fixed
    fade zones. */
std::optional<RegionEditState> editLayerTrigger (const RegionEditState& region, const GroupPanelState& panel,
                                                 const RegionEditState& reference,
                                                 GroupSettingsPanel::DrumCcChange change, bool relative);

/** Which values of the other layers' first regions differ from the reference's: shown as "MUL". */
struct LayerTriggerDifferences
{
    bool ccNumber = false, ccLow = false, ccHigh = false, crossfadeCurve = false, crossfadePercent = false;
};

LayerTriggerDifferences compareLayerTriggers (const RegionEditState& reference,
                                              const std::vector<RegionEditState>& firstRegions);
} // namespace orvella::ui
