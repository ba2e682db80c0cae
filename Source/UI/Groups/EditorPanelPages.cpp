#include "UI/Groups/EditorPanelPages.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
int scaled (int n, float scale) noexcept
{
    return std::max (1, (int)std::lround ((double)n * (double)scale));
}
} // namespace

EditorPanelPage editorPanelPageOf (const EditorPanelFlags& f) noexcept
{
    if (f.fxPage != 0)
        return EditorPanelPage::fx;
    if (f.regionEditorShown)
        return EditorPanelPage::regionEditor;
    if (f.portamentoShown && !f.drumModeActive)
        return EditorPanelPage::portamento;
    return EditorPanelPage::sound;
}

EditorPanelVisibility editorPanelVisibilityOf (const EditorPanelFlags& f) noexcept
{
    const auto page = editorPanelPageOf (f);
    EditorPanelVisibility v;
    v.sections = page == EditorPanelPage::sound;
    v.modulationPanel = v.sections && !f.drumModeActive;
    v.regionTable = page == EditorPanelPage::regionEditor;
    v.fxRack = page == EditorPanelPage::fx;
    v.portamento = page == EditorPanelPage::portamento;
    v.gearButton = f.fxPage == 0 && !v.portamento && !f.libraryPageShown;
    v.secondaryCaption = f.fxPage == 0 && !f.libraryPageShown;
    return v;
}

EditorPanelInterception editorPanelInterceptionOf (const EditorPanelFlags& f) noexcept
{
    return { f.targetEnabled || f.fxPage != 0, f.targetEnabled && !f.drumModeActive };
}

bool isEditorSoundPageShown (const EditorPanelFlags& f) noexcept
{
    return !(f.regionEditorShown || (f.portamentoShown && !f.drumModeActive) || f.fxPage != 0);
}

bool editorPanelHits (const EditorPanelFlags& f, bool gearVisible, juce::Rectangle<int> gearBounds,
                      juce::Point<int> point, bool defaultHit) noexcept
{
    if (!f.targetEnabled && f.fxPage == 0)
        return gearVisible && gearBounds.contains (point);
    return defaultHit;
}

bool isFilterOpenAt (double cutoff) noexcept
{
    return cutoff >= 19999.0;
}

int editorPanelRackOfFxPage (int fxPage) noexcept
{
    return fxPage >= 1 && fxPage <= 3 ? fxPage - 1 : -1;
}

EditorPanelLayout computeEditorPanelLayout (int width, int height, int titleRowHeight, float scale) noexcept
{
    const auto s = std::clamp (scale, 0.5f, 2.0f);
    const auto r = [s] (int n) { return scaled (n, s); };
    const int pad = r (8);
    const int innerW = std::max (0, width - 2 * pad);
    const int innerH = std::max (0, height - 2 * pad);
    const int hdr = std::min (innerH, titleRowHeight);
    const int contentTop = pad + hdr;
    const int contentH = innerH - hdr;
    const int sectionLeft = pad + r (24);
    const int sectionW = std::max (0, innerW - 2 * r (24));

    EditorPanelLayout l;
    l.separatorGap = r (20);
    l.sectionHeight = std::max (0, contentH - l.separatorGap) / 3;
    l.sectionContent = { sectionLeft, contentTop, sectionW, contentH };
    const int g = std::max (22, (int)std::lround (28.0 * s));
    l.gearButton = { width - r (8) - g, r (8) + (titleRowHeight - g) / 2, g, g };
    l.regionTable = { pad, contentTop + r (20), innerW, std::max (0, contentH - r (20)) };
    l.page = { pad, contentTop, innerW, contentH };
    return l;
}
} // namespace orvella::ui
