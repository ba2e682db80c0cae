#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvella::ui
{
/** One cell of a filter type or slope switch. */
struct FilterOption
{
    int id = 0;
    juce::String label;
    bool enabled = true;
};

using FilterOptionList = std::vector<FilterOption>;

/** The position of an id in the list, 0 when absent. */
int indexOfFilterOption (const FilterOptionList&, int id) noexcept;

/** The id itself when listed (or the list is empty), else the first option's id. */
int validFilterOptionId (const FilterOptionList&, int id) noexcept;

/** The cell of an index in a switch of the size, inside a padding of max (1, round (2 x scale)). */
juce::Rectangle<float> filterOptionCellBounds (const FilterOptionList&, int index, int width, int height,
                                               float scale) noexcept;

/** The cell under an x position; -1 for an empty list. */
int filterOptionIndexAt (const FilterOptionList&, int x, int width) noexcept;

/** What a click or drag at x selects: the enabled cell's id, or the current id over a disabled cell. */
int filterOptionClicked (const FilterOptionList&, int currentId, int x, int width) noexcept;

/** The filter type and slope options and the band-pass rule between them. */
namespace filter_options
{
constexpr int lowPass = 0, highPass = 1, bandPass = 2;
FilterOptionList types();
FilterOptionList slopes();
/** Band-pass exists only with the 12 dB slope. */
bool bandPassAvailable (int slopeId) noexcept;
/** The type kept after a slope change: band-pass becomes low-pass at 24 dB. */
int typeForSlope (int typeId, int slopeId) noexcept;
/** A stored slope as an option id: 12 below 18 (after rounding), else 24. */
int slopeIdFor (double slope) noexcept;
} // namespace filter_options
} // namespace orvella::ui
