#include "UI/MainView/DrumLayerTriggerEdit.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr float amountTolerance = 0.0001f;

int edited (int regionValue, int panelValue, int referenceValue, bool relative, int low, int high)
{
    const auto value = relative ? regionValue + panelValue - referenceValue : panelValue;
    return std::clamp (value, low, high);
}
} // namespace

std::optional<RegionEditState> editLayerTrigger (const RegionEditState& region, const GroupPanelState& panel,
                                                 const RegionEditState& reference,
                                                 GroupSettingsPanel::DrumCcChange change, bool relative)
{
    auto next = region;
    if (change.ccNumberChanged)
        next.ccNumber = edited (region.ccNumber, panel.ccNumber, reference.ccNumber, relative, -1, 127);
    if (change.ccLowChanged)
        next.ccLow = edited (region.ccLow, panel.ccLow, reference.ccLow, relative, 0, 127);
    if (change.ccHighChanged)
        next.ccHigh = edited (region.ccHigh, panel.ccHigh, reference.ccHigh, relative, 0, 127);
    if (change.xfadeCurveChanged)
        next.crossfade.curve = fromStored<CrossfadeCurve> (panel.ccCrossfadeCurve);
    if (change.xfadePercentChanged)
    {
        const auto amount = relative ? region.crossfade.percent + panel.ccCrossfadePercent - reference.crossfade.percent
                                     : panel.ccCrossfadePercent;
        next.crossfade.percent = std::isfinite (amount) ? std::clamp (amount, 0.0f, 100.0f) : region.crossfade.percent;
        // A new width rebuilds the zones around the neighbouring ranges, so fixed zones give way.
        next.crossfade.fadeIn.enabled = false;
        next.crossfade.fadeOut.enabled = false;
    }

    if (next.ccHigh < next.ccLow)
    {
        if (change.ccLowChanged && !change.ccHighChanged)
            next.ccHigh = next.ccLow;
        else if (change.ccHighChanged && !change.ccLowChanged)
            next.ccLow = next.ccHigh;
        else
            std::swap (next.ccLow, next.ccHigh);
    }

    const bool changed = next.ccNumber != region.ccNumber || next.ccLow != region.ccLow ||
                         next.ccHigh != region.ccHigh || next.crossfade.curve != region.crossfade.curve ||
                         std::abs (next.crossfade.percent - region.crossfade.percent) > amountTolerance;
    if (!changed)
        return std::nullopt;
    return next;
}

LayerTriggerDifferences compareLayerTriggers (const RegionEditState& reference,
                                              const std::vector<RegionEditState>& firstRegions)
{
    LayerTriggerDifferences d;
    for (const auto& r : firstRegions)
    {
        d.ccNumber |= r.ccNumber != reference.ccNumber;
        d.ccLow |= r.ccLow != reference.ccLow;
        d.ccHigh |= r.ccHigh != reference.ccHigh;
        d.crossfadeCurve |= r.crossfade.curve != reference.crossfade.curve;
        d.crossfadePercent |= std::abs (r.crossfade.percent - reference.crossfade.percent) > amountTolerance;
    }
    return d;
}
} // namespace orvella::ui
