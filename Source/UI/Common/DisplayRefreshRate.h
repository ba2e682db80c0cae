#pragma once

namespace orvella::ui
{
/** JUCE paints each window on a timer at its display's refresh rate and falls back to 100 Hz where the
    display reports none (virtual and remote displays). Gives such displays the common 60 Hz instead, so an
    untouched window wakes the machine less; displays that report a rate keep it. Message thread only;
    cheap enough to call on every poll, as the display list is rebuilt when screens change. */
void fillInUnreportedRefreshRates();
} // namespace orvella::ui
