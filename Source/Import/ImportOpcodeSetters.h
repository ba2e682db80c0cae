#pragma once

#include "Document/SfzDocument.h"

namespace orvella::engine
{
/** Writes the opcode with three decimals ("12.500") unless value and default are equal within double
    precision; an existing opcode keeps its position. */
void setNumberUnlessDefault (sfz::SfzSection& section, const char* name, double value, double defaultValue);
void setNumberUnlessDefault (sfz::SfzSection& section, const juce::String& name, double value, double defaultValue);

/** Writes the opcode as a decimal integer unless it equals the default. */
void setIntegerUnlessDefault (sfz::SfzSection& section, const char* name, int value, int defaultValue);
void setIntegerUnlessDefault (sfz::SfzSection& section, const juce::String& name, int value, int defaultValue);

/** Whether the two numbers count as one value for the setters above. */
bool numbersEqualWithinPrecision (double a, double b) noexcept;
} // namespace orvella::engine
