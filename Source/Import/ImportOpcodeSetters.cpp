#include "Import/ImportOpcodeSetters.h"

#include "Document/OpcodesFormatting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orvella::engine
{
bool numbersEqualWithinPrecision (double a, double b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::abs (a), std::abs (b));
}

void setNumberUnlessDefault (sfz::SfzSection& section, const juce::String& name, double value, double defaultValue)
{
    if (numbersEqualWithinPrecision (value, defaultValue))
        return;

    section.setOpcode (name, sfz::fixedNotation (value, 3));
}

void setNumberUnlessDefault (sfz::SfzSection& section, const char* name, double value, double defaultValue)
{
    setNumberUnlessDefault (section, juce::String (name), value, defaultValue);
}

void setIntegerUnlessDefault (sfz::SfzSection& section, const juce::String& name, int value, int defaultValue)
{
    if (value != defaultValue)
        section.setOpcode (name, juce::String (value));
}

void setIntegerUnlessDefault (sfz::SfzSection& section, const char* name, int value, int defaultValue)
{
    setIntegerUnlessDefault (section, juce::String (name), value, defaultValue);
}
} // namespace orvella::engine
