#include "UI/Common/DisplayRefreshRate.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
namespace
{
constexpr double assumedRefreshRateHz = 60.0;
}

void fillInUnreportedRefreshRates()
{
    // The desktop owns its display list as a plain member; only the accessor is const.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        if (!display.verticalFrequencyHz.has_value() || *display.verticalFrequencyHz < 1.0)
            display.verticalFrequencyHz = assumedRefreshRateHz;
}
} // namespace orvella::ui
