#pragma once

#include "FX/EffectTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvella::ui
{
/** Where an FX slot puts its controls. Cells beyond the descriptor count are empty. */
struct FxSlotLayout
{
    juce::Rectangle<int> chooser;
    juce::Rectangle<int> amount; // the Amount field's and the On/Off switch's place
    juce::Rectangle<int> curve;  // the equaliser's
    std::array<juce::Rectangle<int>, fx::numEffectParameters> cells;
    int columns = 6;
};

/** The layout of a slot of width x height for an effect with a number of descriptors. */
FxSlotLayout computeFxSlotLayout (int width, int height, float scale, int numDescriptors, bool equaliser);
} // namespace orvella::ui
