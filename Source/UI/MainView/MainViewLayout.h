#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
/** The main view's four areas (view coordinates) and the header's widgets (header panel coordinates). */
struct HeaderLayout
{
    // View coordinates.
    juce::Rectangle<int> headerPanel, groupSettingsPanel, groupList, editorArea;

    // Header panel coordinates.
    juce::Rectangle<int> title, projectName, previousButton, nextButton, fileButton, settingsButton, libraryButton;
    juce::Rectangle<int> cpuMeter, levelMeter, logoImage, wideLogoImage;
    juce::Rectangle<int> volumeLabel, volumeControl, panLabel, panControl;
    juce::Rectangle<int> pitchBendSpacerLabel, pitchBendUpControl, pitchBendLabel, pitchBendDownControl;
    juce::Rectangle<int> sendFxButton, groupFxButton, masterFxButton, scalesButton;
};

/** The view's UI scale: width / 1500 within 0.5..2.0, 1.0 while the width is not positive. */
float mainViewScale (int viewWidth) noexcept;

/** A pure function of the bounds and the scale: the same inputs always give the same rectangles. */
HeaderLayout computeHeaderLayout (const juce::Rectangle<int>& bounds, float scale);

/** What of the view's state moves rectangles around. */
struct MainLayoutOptions
{
    bool modulationPanelShown = true; // Tone, Editor tab, no FX, region-editor or portamento page
    bool toastProminent = false;
};

/** Every rectangle the view's resize handler gives its children: the header layout, and in view coordinates
    the right column's split, the library page's table and header row, the banner and the two menus hung under
    their buttons. */
struct MainLayout
{
    HeaderLayout header;
    juce::Rectangle<int> groupsPanel, modulationPanel; // the overlay takes the groups panel's bounds
    juce::Rectangle<int> libraryTable;
    juce::Rectangle<int> closeOnLoadButton, oneClickLoadButton, refreshButton, externalEditorButton;
    juce::Rectangle<int> librarySearchBox, categoryFilterBox;
    juce::Rectangle<int> toast, fileMenu, settingsMenu;
};

MainLayout computeLayout (const juce::Rectangle<int>& bounds, float scale, const MainLayoutOptions& options = {});
} // namespace orvella::ui
