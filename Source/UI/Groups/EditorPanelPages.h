#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
// Which page the editor panel shows and which of its children are visible, worked out from the panel's
// flags alone so that every combination can be checked without building the children.

enum class EditorPanelPage
{
    sound,
    regionEditor,
    portamento,
    fx
};

struct EditorPanelFlags
{
    bool targetEnabled = true;
    bool drumModeActive = false;
    bool regionEditorShown = false;
    bool portamentoShown = false;
    bool libraryPageShown = false;
    int fxPage = 0; // 0 none, 1 Send, 2 Group, 3 Master
};

struct EditorPanelVisibility
{
    bool sections = false;
    bool modulationPanel = false;
    bool regionTable = false;
    bool fxRack = false;
    bool portamento = false;
    bool gearButton = false;
    bool secondaryCaption = false;
};

struct EditorPanelInterception
{
    bool panel = false;           // the panel and its children take clicks
    bool modulationPanel = false; // the modulators frame takes clicks
};

EditorPanelPage editorPanelPageOf (const EditorPanelFlags&) noexcept;
EditorPanelVisibility editorPanelVisibilityOf (const EditorPanelFlags&) noexcept;
EditorPanelInterception editorPanelInterceptionOf (const EditorPanelFlags&) noexcept;

/** True while no region editor, portamento page (outside drum mode) or FX page covers the sections. */
bool isEditorSoundPageShown (const EditorPanelFlags&) noexcept;

/** A switched-off group's panel lets clicks through except on the visible gear button. */
bool editorPanelHits (const EditorPanelFlags&, bool gearVisible, juce::Rectangle<int> gearBounds,
                      juce::Point<int> point, bool defaultHit) noexcept;

/** A cutoff at the top of its range filters nothing; the filter's controls are then drawn inactive. */
bool isFilterOpenAt (double cutoff) noexcept;

/** The rack the FX rack page shows for an FX page (Send 0, Group 1, Master 2); -1 for page 0. */
int editorPanelRackOfFxPage (int fxPage) noexcept;

/** The gear button, the region table and the other pages inside a panel of the given size; titleRowHeight
    is the base panel's caption row. */
struct EditorPanelLayout
{
    juce::Rectangle<int> gearButton;
    juce::Rectangle<int> regionTable;
    juce::Rectangle<int> page; // FX rack and portamento pages
    juce::Rectangle<int> sectionContent;
    int sectionHeight = 0;
    int separatorGap = 0;
};

EditorPanelLayout computeEditorPanelLayout (int width, int height, int titleRowHeight, float scale) noexcept;
} // namespace orvella::ui
