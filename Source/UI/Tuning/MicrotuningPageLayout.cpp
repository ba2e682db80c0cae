#include "UI/Tuning/MicrotuningPageLayout.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
bool isBlackPitchClass (int pc)
{
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

MicrotuningPageLayout computeMicrotuningPageLayout (int width, int height, float s)
{
    auto u = [s] (int n) { return roundHalfAwayFromZero ((double)n * s); };
    const int m = u (18), row = u (28), title = u (26), keyW = u (92), resetW = u (82), gap8 = u (8);

    MicrotuningPageLayout layout;
    auto inner = juce::Rectangle<int> (0, 0, std::max (0, width), std::max (0, height)).reduced (m);
    inner.removeFromTop (title);

    auto keyBlock = inner.removeFromTop (m + row);
    auto keyColumn = keyBlock.removeFromLeft (keyW);
    layout.keyLabel = keyColumn.removeFromTop (m);
    layout.keyChooser = keyColumn.removeFromTop (row);
    layout.reset = keyBlock.removeFromRight (resetW).withY (layout.keyChooser.getY()).withHeight (row);

    inner.removeFromTop (u (12));
    const int rowTop = inner.getY();
    const int remaining = inner.getHeight();
    const int bottomBlock = (m + row) + 2 * gap8 + 2 * row;
    const int keyboardHeight =
        std::min ({ u (525), std::max (remaining - u (30) - u (15) - bottomBlock, 0), remaining });
    layout.keyboardArea = { m, rowTop + u (15), inner.getWidth(), keyboardHeight };

    const int bottomTop = rowTop + keyboardHeight + std::min (remaining - keyboardHeight, gap8 + u (30));
    const int colW = std::min (inner.getWidth(), u (220));
    const int col2W = std::max (0, std::min (inner.getWidth() - colW - gap8, u (220)));
    const int buttonW = std::min (colW, u (112));
    const int button2W = std::min (col2W, u (112));

    layout.sclLabel = { m, bottomTop, colW, m };
    layout.tuningChooser = { m, bottomTop + m, colW, row };
    layout.importScl = { m, layout.tuningChooser.getBottom() + gap8, buttonW, row };
    layout.exportScl = { m, layout.importScl.getBottom() + gap8, buttonW, row };

    const int x2 = m + colW + gap8;
    layout.kbmLabel = { x2, bottomTop, col2W, m };
    layout.mapChooser = { x2, bottomTop + m, col2W, row };
    layout.importKbm = { x2, layout.importScl.getY(), button2W, row };

    // The keys: seven white keys side by side, the black ones over the gaps between them.
    const auto& area = layout.keyboardArea;
    const int pad = u (8), keyGap = u (3);
    const int whiteW = std::max (1, (std::max (area.getWidth() - 2 * pad, 0) - 6 * keyGap) / 7);
    const int blackW = std::max (1, roundHalfAwayFromZero (whiteW * 0.62));
    const int whiteH = std::max (area.getHeight() - 2 * pad, 0);
    const int blackH = std::max (1, roundHalfAwayFromZero (whiteH * 0.7));
    const int top = area.getY() + pad, left = area.getX() + pad;

    const int whitePitchClasses[] = { 0, 2, 4, 5, 7, 9, 11 };
    for (int w = 0; w < 7; ++w)
        layout.keys[(size_t)whitePitchClasses[w]] = { left + w * (whiteW + keyGap), top, whiteW, whiteH };

    const std::pair<int, int> blackKeys[] = { { 1, 0 }, { 3, 1 }, { 6, 3 }, { 8, 4 }, { 10, 5 } };
    for (const auto& [pc, w] : blackKeys)
        layout.keys[(size_t)pc] = { left + (w + 1) * whiteW + w * keyGap - blackW / 2, top, blackW, blackH };

    return layout;
}
} // namespace orvella::ui
