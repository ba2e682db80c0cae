#include "UI/MainView/MainViewLayout.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/FileMenuDropdown.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/SfzToast.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
using Rect = juce::Rectangle<int>;

constexpr double wideLogoAspect = 1734.0 / 237.0;

int R (double value) noexcept
{
    return roundHalfAwayFromZero (value);
}

int Z (int value) noexcept
{
    return std::max (0, value);
}

float montserratHeight (float size, bool bold)
{
    return editorFont (size, bold).getHeight();
}
} // namespace

float mainViewScale (int viewWidth) noexcept
{
    if (viewWidth <= 0)
        return 1.0f;
    return clampUiScale (static_cast<float> (viewWidth) / 1500.0f);
}

HeaderLayout computeHeaderLayout (const juce::Rectangle<int>& bounds, float scale)
{
    const auto s = scale;
    const auto P = [s] (float length) { return scaledLength (length, s); };
    const int X = bounds.getX(), Y = bounds.getY(), Wb = bounds.getWidth(), Hb = bounds.getHeight();
    HeaderLayout l;

    // The four areas.
    const int M = P (8.0f);
    const int H = Z (Hb - 2 * M);
    const int hh = R (0.15 * H);
    const int W = Z (Wb - 2 * M);
    const int half = Z ((W - M) / 2);
    l.headerPanel = { X + M, Y + M, half, hh };
    l.groupSettingsPanel = { X + 2 * M + half, Y + M, Z (W - half - M), hh };
    const int gw = R (0.15 * W);
    const int bodyY = Y + 2 * M + hh;
    const int bodyH = Z (H - hh - M);
    l.groupList = { X + M + W - gw, bodyY, gw, bodyH };
    l.editorArea = { X + M, bodyY, Z (W - gw - M), bodyH };

    // Top band: logo, title, project name and the file row under it, wide logo.
    const float titleH = montserratHeight (30.0f * s, true);
    const int a0 = R (4.0f * s + titleH);
    const int t0 = P (48.0f);
    const int t = std::max (t0, R (1.72 * titleH));
    l.logoImage = { M, M + Z ((a0 - t) / 2), t, t };
    const int band = a0 + P (40.0f);
    l.title = { t + 2 * M, 2 * M, P (245.0f), band };

    int nameW = P (152.0f);
    if (R (0.35 * half) >= nameW)
        nameW = std::min (P (231.0f), R (0.35 * half));
    const int B = P (12.0f);
    const int nameH = std::max (P (42.0f), B + a0);
    const int nameX = half - nameW - M;
    l.projectName = { nameX, M, nameW, nameH };

    const int D = P (4.0f), E = P (28.0f);
    const int rowY = nameH + M + D;
    const int F = std::max (1, (nameW - 2 * D) / 3);
    const int G = std::max (1, nameW - 2 * F - 2 * D);
    l.fileButton = { nameX, rowY, G, E };
    l.previousButton = { nameX + D + G, rowY, F, E };
    l.nextButton = { nameX + 2 * D + G + F, rowY, F, E };

    int lh = std::max (B, R (0.92 * a0));
    int lw = R (lh * wideLogoAspect);
    const int lx = P (245.0f) + B + t + 2 * M - P (60.0f);
    const int room = Z (nameX - M - lx);
    if (lw > room)
    {
        lw = room;
        lh = R (room / wideLogoAspect);
    }
    l.wideLogoImage = { lx, band / 2 + 2 * M - lh / 2 - P (5.0f), lw, lh };

    // Bottom band: the global controls, the Library and Settings buttons, the tab grid and the meters.
    const float labelH = montserratHeight (18.0f * s, false);
    const int inner = Z (hh - 2 * M);
    const int lab = std::min (inner, R (4.0f * s + labelH));
    const int N = P (2.0f), O = P (18.0f);
    const int rest = Z (inner - lab - 2 * N);
    const int p = std::max (1, std::max (1, (rest - M) / 2) - N - O);
    const int k = 2 * (N + std::min (E, p) + O) + M;
    const int Q = M + lab + N + k + Z ((rest - k) / 2); // bottom line of the controls

    const int cy = Q - E, ly = cy - N - O;
    const int L = P (108.0f);
    const int l1 = std::max (L / 2, 1), l2 = std::max (1, L - l1);
    const int px = M + D + L;
    l.volumeLabel = { M, ly, l1, O };
    l.volumeControl = { M, cy, l1, E };
    l.panLabel = { M + l1, ly, l2, O };
    l.panControl = { M + l1, cy, l2, E };
    l.pitchBendLabel = { px, ly, L, O };
    l.pitchBendDownControl = { px, cy, l1, E };
    l.pitchBendUpControl = { px + l1, cy, l2, E };
    l.pitchBendSpacerLabel = { M + D + 2 * L, ly, 0, O };

    int bh = E;
    const int u = std::max (1, Q - E - rowY - D);
    if (u >= bh)
        bh = std::min (R (1.5 * E), u);
    const int h1 = std::max (1, (nameW - D) / 2);
    l.libraryButton = { nameX, Q - bh, h1, bh };
    l.settingsButton = { nameX + D + h1, Q - bh, std::max (1, nameW - D - h1), bh };

    const int right = px + l1 + l2;
    const int V = nameX - right;
    int gap = P (6.0f);
    const int I = P (5.0f);
    const int mh = Z (Q - M);
    const int reserve = P (24.0f) + t0 + 8; // the 8 is pixels, not scaled
    const int side = std::max (1, std::min (std::max (1, (V - 3 * gap - reserve - I) / 2), std::max (1, (mh - I) / 2)));
    const int grid = I + 2 * side;
    if (V > reserve + grid)
        gap = std::max (gap, (V - grid - reserve) / 3);

    if (V >= B + grid + reserve && mh > 0)
    {
        const int mx = right + 2 * gap + grid;
        l.cpuMeter = { mx + P (24.0f) - t0, M, t0, mh };
        l.levelMeter = { mx + P (24.0f) + 8, M, P (64.0f), mh };
    }

    const int tx = right + gap, top = Q - grid;
    l.scalesButton = { tx, top, side, side };
    l.groupFxButton = { tx + side + I, top, side, side };
    l.masterFxButton = { tx, Q - side, side, side };
    l.sendFxButton = { tx + side + I, Q - side, side, side };

    // The title ends a margin before the tab grid, so that no tab covers it.
    l.title.setWidth (std::clamp (tx - M - l.title.getX(), 0, l.title.getWidth()));
    return l;
}

MainLayout computeLayout (const juce::Rectangle<int>& bounds, float scale, const MainLayoutOptions& options)
{
    const auto s = scale;
    const auto P = [s] (float length) { return scaledLength (length, s); };
    MainLayout l;
    l.header = computeHeaderLayout (bounds, s);
    const auto& header = l.header.headerPanel;
    const auto& column = l.header.groupList;
    const auto& main = l.header.editorArea;

    // The right column: the group list over the modulation panel, or the list alone.
    if (options.modulationPanelShown)
    {
        const int gap = P (8.0f);
        const int listH = std::min (column.getHeight(), Z ((column.getHeight() - gap) / 2));
        l.groupsPanel = column.withHeight (listH);
        const int rest = column.getHeight() - listH;
        const int g = std::min (rest, gap);
        l.modulationPanel = { column.getX(), column.getY() + listH + g, column.getWidth(), rest - g };
    }
    else
    {
        l.groupsPanel = column;
    }

    // Library page: the table under a row of text, and the controls of that row.
    const int inset = P (8.0f);
    const int rowText = R (4.0f * s + montserratHeight (18.0f * s, false));
    const int h = Z (main.getHeight() - 2 * inset);
    const int w = Z (main.getWidth() - 2 * inset);
    const int top = std::min (h, rowText);
    l.libraryTable = { main.getX() + inset, main.getY() + inset + top + P (20.0f), w, Z (h - top - P (20.0f)) };

    const int rowH = std::max (R (28.0f * s), P (22.0f));
    const int rowY = (rowText - rowH) / 2 + main.getY() + P (4.0f) + P (8.0f);
    const int toggleW = P (132.0f);
    l.closeOnLoadButton = { main.getRight() - toggleW - P (8.0f), rowY, toggleW, rowH };
    l.oneClickLoadButton = { l.closeOnLoadButton.getX() - toggleW - P (4.0f), rowY, toggleW, rowH };
    l.refreshButton = { l.oneClickLoadButton.getX() - P (92.0f) - P (4.0f), rowY, P (92.0f), rowH };

    // The external editor button ends where the Group FX button ends.
    const int btnH = std::max (P (34.0f), rowH);
    const int btnY = P (6.0f) + (rowText - btnH) / 2 + main.getY() + P (8.0f);
    const int left = P (12.0f) + main.getX() + P (8.0f) + P (54.0f);
    const auto& groupFx = l.header.groupFxButton;
    const int right = groupFx.getWidth() > 0 ? header.getX() + groupFx.getRight() : left + P (258.0f);
    const int avail = Z (right - left);
    int btnW = P (168.0f);
    if (avail >= btnW)
        btnW = std::min (P (258.0f), avail);
    l.externalEditorButton = { right - btnW, btnY, btnW, btnH };

    const int space = Z (l.refreshButton.getX() - P (12.0f) - P (12.0f) - l.externalEditorButton.getRight());
    const int searchGap = std::min (space, P (18.0f));
    const int comboW = std::min ((space - searchGap) * 44 / 100, P (170.0f));
    const int searchW = std::min (space - comboW - searchGap, P (240.0f));
    l.librarySearchBox = { l.refreshButton.getX() - P (12.0f) - searchW, rowY, searchW, rowH };
    l.categoryFilterBox = { l.librarySearchBox.getX() - comboW - searchGap, rowY, comboW, rowH };

    l.toast = SfzToast::computeBounds (bounds, s, options.toastProminent);

    // The menus hang from their buttons; their widths are the menus' own, summed from their rounded columns.
    const auto file = l.header.fileButton + header.getPosition();
    l.fileMenu = { file.getX(), file.getBottom(), FileMenuDropdown::getIdealWidth (s),
                   FileMenuDropdown::getIdealHeight (s) };
    const auto settings = l.header.settingsButton + header.getPosition();
    l.settingsMenu = { settings.getX(), settings.getBottom(), SettingsMenuDropdown::getIdealWidth (s),
                       SettingsMenuDropdown::getIdealHeight (s) };
    return l;
}
} // namespace orvella::ui
