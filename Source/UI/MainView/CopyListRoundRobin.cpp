#include "UI/MainView/CopyListRoundRobin.h"

#include <cmath>

namespace orvella::ui
{
bool setCopyListRoundRobinMode (std::vector<int>& ownRegions, std::vector<InstrumentStructure::RoundRobinCopy>& lanes,
                                int mode, const juce::String& firstLaneLabel)
{
    if (mode != 1 && mode != 2)
        return false;

    bool changed = false;
    if (mode == 2 && !ownRegions.empty() && !lanes.empty())
    {
        InstrumentStructure::RoundRobinCopy first;
        first.name = "RR1";
        first.label = firstLaneLabel;
        first.regions = std::move (ownRegions);
        ownRegions.clear();
        lanes.insert (lanes.begin(), std::move (first));
        changed = true;
    }

    const auto n = (int)lanes.size();
    if (n < 2)
        return changed;

    const auto differs = [] (double a, double b) { return std::abs (a - b) > 1.0e-6; };
    for (int i = 0; i < n; ++i)
    {
        auto& lane = lanes[(size_t)i];
        const auto low = mode == 2 ? (double)i / n : lane.lorand;
        const auto high = mode == 2 ? (i == n - 1 ? 1.0 : (double)(i + 1) / n) : lane.hirand;
        changed = changed || lane.mode != mode || lane.position != i + 1 || lane.count != n ||
                  differs (lane.lorand, low) || differs (lane.hirand, high);
        lane.mode = mode;
        lane.position = i + 1;
        lane.count = n;
        lane.lorand = low;
        lane.hirand = high;
    }
    return changed;
}
} // namespace orvella::ui
