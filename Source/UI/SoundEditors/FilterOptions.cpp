#include "FilterOptions.h"

#include "../Common/UiRounding.h"

namespace orvella::ui
{
int indexOfFilterOption (const FilterOptionList& options, int id) noexcept
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].id == id)
            return (int)i;
    return 0;
}

int validFilterOptionId (const FilterOptionList& options, int id) noexcept
{
    if (options.empty())
        return id;
    for (const auto& option : options)
        if (option.id == id)
            return id;
    return options.front().id;
}

juce::Rectangle<float> filterOptionCellBounds (const FilterOptionList& options, int index, int width, int height,
                                               float scale) noexcept
{
    const auto pad = (float)scaledLength (2.0f, clampUiScale (scale));
    const auto innerWidth = juce::jmax (0.0f, (float)width - 2.0f * pad);
    const auto innerHeight = juce::jmax (0.0f, (float)height - 2.0f * pad);
    if (options.empty())
        return { pad, pad, innerWidth, innerHeight };
    const auto count = (int)options.size();
    index = juce::jlimit (0, count - 1, index);
    const auto cellWidth = innerWidth / (float)count;
    return { pad + (float)index * cellWidth, pad, cellWidth, innerHeight };
}

int filterOptionIndexAt (const FilterOptionList& options, int x, int width) noexcept
{
    if (options.empty())
        return -1;
    const auto count = (int)options.size();
    x = juce::jlimit (0, juce::jmax (0, width - 1), x);
    return juce::jlimit (0, count - 1, (int)((juce::int64)x * count / juce::jmax (1, width)));
}

int filterOptionClicked (const FilterOptionList& options, int currentId, int x, int width) noexcept
{
    const auto index = filterOptionIndexAt (options, x, width);
    if (index < 0 || !options[(size_t)index].enabled)
        return currentId;
    return options[(size_t)index].id;
}

namespace filter_options
{
FilterOptionList types()
{
    return { { lowPass, "LP", true }, { highPass, "HP", true }, { bandPass, "BP", true } };
}
FilterOptionList slopes()
{
    return { { 12, "12", true }, { 24, "24", true } };
}
bool bandPassAvailable (int slopeId) noexcept
{
    return slopeId < 18;
}
int typeForSlope (int typeId, int slopeId) noexcept
{
    return !bandPassAvailable (slopeId) && typeId == bandPass ? lowPass : typeId;
}
int slopeIdFor (double slope) noexcept
{
    return roundHalfAwayFromZero (slope) < 18 ? 12 : 24;
}
} // namespace filter_options
} // namespace orvella::ui
