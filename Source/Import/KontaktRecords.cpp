#include "Import/KontaktRecords.h"

#include <cmath>

namespace orvella::engine
{
double kontaktGainToDecibels (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -96.0;
}

double kontaktRatioToCents (double ratio)
{
    return ratio > 0.0 ? 1200.0 * std::log2 (ratio) : 0.0;
}

double kontaktLegacyPanToSfz (double pan)
{
    return juce::jlimit (-100.0, 100.0, (pan - 0.5) * 200.0);
}

double kontaktGainToDecibelsFloat (float gain)
{
    return gain > 0.0f ? (double)(20.0f * std::log10 (gain)) : -96.0;
}

double kontaktRatioToCentsFloat (float ratio)
{
    return ratio > 0.0f ? (double)(1200.0f * std::log2 (ratio)) : 0.0;
}

double kontaktPanToSfzFloat (float pan)
{
    // NaN compares false both ways and would pass a plain limit.
    if (std::isnan (pan))
        return 0.0;

    return juce::jlimit (-100.0, 100.0, (double)(pan * 100.0f));
}
} // namespace orvella::engine
