#include "UI/FxRack/FxSlotLayout.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
FxSlotLayout computeFxSlotLayout (int W, int H, float s, int numDescriptors, bool equaliser)
{
    auto P = [s] (float k) { return scaledLength (k, s); };
    FxSlotLayout layout;

    const int m = P (8);
    const int w0 = std::max (0, W - 2 * m);
    layout.chooser = { m, std::min (P (54), std::max (0, H - P (30))), std::min (P (148), w0), P (30) };

    const int v = std::max (P (56), layout.chooser.getWidth() / 2);
    const int amountY = std::min (std::max (P (10) + P (54) + P (30), H - P (54) - P (30)), std::max (0, H - P (30)));
    layout.amount = { m + layout.chooser.getWidth() - v, amountY, v, P (30) };

    const int n = std::min (numDescriptors, fx::numEffectParameters);
    if (n <= 0)
        return layout;

    const int c = (n >= 7 && n <= 10) ? 5 : 6;
    layout.columns = c;
    const int g = P (16);
    const int left = layout.chooser.getRight() + g;
    const int available = std::max (0, W - m - left);
    int cell = available > (c - 1) * g ? (available - (c - 1) * g) / c : P (106);
    cell = std::clamp (cell, P (86), P (106));
    const int grid = c * cell + (c - 1) * g;
    const int gridX = left + std::max (0, (available - grid) / 2);

    if (equaliser)
    {
        layout.curve = { gridX, P (2), std::max (0, grid), std::max (0, H - 2 * P (2)) };
        return layout;
    }

    for (int i = 0; i < n; ++i)
    {
        const int rowY = i < c ? layout.chooser.getY() : layout.amount.getY();
        layout.cells[(size_t)i] = { gridX + (cell + g) * (i % c), rowY, cell, P (28) };
    }
    return layout;
}
} // namespace orvella::ui
