#include "UI/Groups/GroupSettingsLayout.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
juce::Rectangle<int> groupSettingsContentBounds (int width, int height, int titleHeight, float scale)
{
    const auto border = scaledLength (8.0f, scale);
    const auto insetX = scaledLength (4.0f, scale);
    const auto insetY = scaledLength (2.0f, scale);

    const auto innerHeight = std::max (0, height - 2 * border);
    const auto title = std::clamp (titleHeight, 0, innerHeight);
    const auto x = border + insetX;
    const auto y = border + title + insetY;
    const auto w = std::max (0, std::max (0, width - 2 * border) - 2 * insetX);
    const auto h = std::max (0, innerHeight - title - 2 * insetY);
    return { x, y, w, h };
}

namespace
{
/** Equal shares of the available width, the first ones a pixel wider for the remainder, except that columns
    needing more than a share get what they need. */
std::array<int, 7> shareColumns (int available, int count, const std::array<int, 7>& minimumWidths)
{
    std::array<bool, 7> fixed{};
    int fixedWidth = 0, fixedCount = 0;
    for (bool grew = true; grew && fixedCount < count;)
    {
        grew = false;
        const auto share = (available - fixedWidth) / (count - fixedCount);
        for (int i = 0; i < count; ++i)
            if (!fixed[(size_t)i] && minimumWidths[(size_t)i] > share)
            {
                fixed[(size_t)i] = grew = true;
                fixedWidth += minimumWidths[(size_t)i];
                ++fixedCount;
            }
    }

    std::array<int, 7> widths{};
    if (fixedCount == count || fixedWidth > available)
    {
        // Nothing to spare: equal columns.
        fixed = {};
        fixedWidth = 0;
        fixedCount = 0;
    }
    const auto rest = available - fixedWidth;
    const auto base = rest / (count - fixedCount);
    auto extra = rest % (count - fixedCount);
    for (int i = 0; i < count; ++i)
    {
        if (fixed[(size_t)i])
            widths[(size_t)i] = minimumWidths[(size_t)i];
        else
            widths[(size_t)i] = base + (extra-- > 0 ? 1 : 0);
    }
    return widths;
}
} // namespace

GroupSettingsLayout computeGroupSettingsLayout (juce::Rectangle<int> content, float scale, bool drumMode,
                                                const std::array<int, 7>& minimumWidths)
{
    const auto gap = scaledLength (8.0f, scale);
    const auto captionHeight = scaledLength (18.0f, scale);
    const auto captionGap = scaledLength (2.0f, scale);
    const auto maxControlHeight = scaledLength (28.0f, scale);

    GroupSettingsLayout layout;
    layout.columnCount = drumMode ? 6 : 7;
    const auto count = layout.columnCount;

    // Below the minimum column width the same rule shares out whatever width remains.
    const auto available = std::max (0, content.getWidth() - gap * (count + 1));
    const auto widths = shareColumns (available, count, minimumWidths);

    const auto budget = std::max (1, (content.getHeight() - gap) / 2);
    const auto controlHeight = std::min (maxControlHeight, std::max (1, budget - captionGap - captionHeight));
    const auto block = 2 * (captionHeight + captionGap + controlHeight) + gap;
    const auto top = content.getY() + std::max (0, (content.getHeight() - block) / 2);

    auto x = content.getX() + gap;
    for (int column = 0; column < count; ++column)
    {
        const auto width = widths[(size_t)column];
        for (int row = 0; row < 2; ++row)
        {
            const auto cellTop = top + row * (captionHeight + captionGap + controlHeight + gap);
            auto& cell = layout.cells[(std::size_t)column][(std::size_t)row];
            cell.caption = { x, cellTop, width, captionHeight };
            cell.control = { x, cellTop + captionHeight + captionGap, width, controlHeight };
        }
        x += width + gap;
    }
    return layout;
}

std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitRangeField (juce::Rectangle<int> control, float scale)
{
    const auto w = control.getWidth();
    const auto gap = std::min (scaledLength (4.0f, scale), std::max (0, w - 2));
    const auto low = std::min (w, std::max (1, (w - gap) / 2));
    const auto gapAfter = std::min (gap, w - low);
    return { { control.getX(), control.getY(), low, control.getHeight() },
             { control.getX() + low + gapAfter, control.getY(), w - low - gapAfter, control.getHeight() } };
}
} // namespace orvella::ui
