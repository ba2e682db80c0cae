#include "UI/MainView/MainView.h"
#include "UI/Common/Palette.h"

namespace orvella::ui
{
namespace
{

bool spaceKeyIsDown()
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
}
} // namespace

// ---- Keys and region preview ------------------------------------------------------------------------------

bool MainView::hasFocusInside (const juce::Component& area)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &area || area.isParentOf (focused));
}

bool MainView::keyPressed (const juce::KeyPress& key)
{
    if (hasFocusInside (librarySearchBox) || hasFocusInside (categoryFilterBox))
        return false;
    if (currentTab == libraryTab && libraryBrowser.keyPressed (key))
        return true;
    return key.getKeyCode() == juce::KeyPress::spaceKey;
}

bool MainView::keyStateChanged (bool)
{
    const bool spaceDown = spaceKeyQuery ? spaceKeyQuery() : spaceKeyIsDown();
    if (spaceDown || !regionPreviewActive)
    {
        // Only a fresh press starts a preview: auto-repeat and other keys leave it as it is.
        if (hasFocusInside (librarySearchBox) || !(spaceDown && !regionPreviewActive))
            return false;
        startRegionPreview();
        return true;
    }
    stopRegionPreview();
    return true;
}

void MainView::startRegionPreview()
{
    const auto region = editorPanel.getSelectedRegionState();
    if (!region.has_value() || listener == nullptr)
        return;
    viewState.selectedRegionIndex = region->regionIndex;
    regionPreviewActive = true;
    listener->regionPreviewStarted (*region);
}

void MainView::stopRegionPreview()
{
    regionPreviewActive = false;
    if (listener != nullptr)
        listener->regionPreviewStopped();
}

void MainView::setSpaceKeyQuery (std::function<bool()> query)
{
    spaceKeyQuery = std::move (query);
}

// ---- Clicks and menus -------------------------------------------------------------------------------------

void MainView::mouseDown (const juce::MouseEvent& event)
{
    // So that the space bar works after a click on the background.
    if (isShowing())
        grabKeyboardFocus();
    dismissDropdownsForMouseDown (event);
}

bool MainView::dismissDropdownsForMouseDown (const juce::MouseEvent& event)
{
    if (!fileMenu.isVisible() && !settingsMenu.isVisible())
        return false;
    for (auto* c :
         std::initializer_list<juce::Component*>{ &fileMenu, &settingsMenu, &previousSfzButton, &nextSfzButton,
                                                  &fileButton, &settingsButton, &libraryButton })
        if (isMouseEventInside (event, *c))
            return false; // they handle the click themselves
    hideFileMenu();
    hideSettingsMenu();
    return true;
}

bool MainView::isMouseEventInside (const juce::MouseEvent& event, juce::Component& component)
{
    if (!component.isVisible() || !component.isShowing())
        return false;
    const auto p = component.getLocalPoint (event.eventComponent, event.position);
    return p.x >= 0.0f && p.x < static_cast<float> (component.getWidth()) && p.y >= 0.0f &&
           p.y < static_cast<float> (component.getHeight());
}

void MainView::toggleMenu (juce::Component& menu, SfzHeaderCommandButton& button, juce::Component& otherMenu,
                           SfzHeaderCommandButton& otherButton, bool fileMenuBounds)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;
    if (menu.isVisible())
    {
        hideMenu (menu, button);
        return;
    }
    hideMenu (otherMenu, otherButton);
    if (fileMenuBounds)
    {
        // The items show their commands' states as they are now (Save over a file that became a factory one).
        fileMenu.isDrums = viewState.drumMode;
        fileMenu.hoveredItem = FileMenuDropdown::none;
        fileMenu.saveEnabled = commands::isActive (commandManager, commands::save);
        fileMenu.exportEnabled = commands::isActive (commandManager, commands::exportInstrument);
        fileMenu.convertEnabled = commands::isActive (commandManager, commands::convertMode);
        fileMenu.stopTimer();
        fileMenu.repaint();
    }
    const auto layout = computeLayout (getLocalBounds(), getUiScale());
    menu.setBounds (fileMenuBounds ? layout.fileMenu : layout.settingsMenu);
    menu.toFront (false);
    menu.setVisible (true);
    button.setHighlighted (true);
}

void MainView::hideMenu (juce::Component& menu, SfzHeaderCommandButton& button)
{
    menu.setVisible (false);
    button.setHighlighted (false);
}

void MainView::toggleFileMenu()
{
    toggleMenu (fileMenu, fileButton, settingsMenu, settingsButton, true);
}

void MainView::hideFileMenu()
{
    hideMenu (fileMenu, fileButton);
}

void MainView::toggleSettingsMenu()
{
    toggleMenu (settingsMenu, settingsButton, fileMenu, fileButton, false);
}

void MainView::hideSettingsMenu()
{
    hideMenu (settingsMenu, settingsButton);
}

// ---- The overlay over the group list and the import pick ------------------------------------------------

void MainView::updateGroupsInteractionOverlay()
{
    const bool shown =
        currentTab == scalesTab || (currentTab == libraryTab && !importPickActive) || fxPage == 1 || fxPage == 3;
    if (groupsInteractionOverlay.isVisible() != shown)
        groupsInteractionOverlay.setVisible (shown);
    groupsInteractionOverlay.setInterceptsMouseClicks (shown, shown);
    if (shown)
        groupsInteractionOverlay.toFront (false);
}

void MainView::setLibraryButtonColours (bool importPick)
{
    libraryButton.setAccentColour (importPick ? palette::plum : palette::teal);
    libraryButton.setSelectedTextColour (importPick ? palette::importPickLit : palette::lightTeal);
    libraryButton.repaint();
}

void MainView::showLibraryImportPrompt (int type, const juce::String& prompt)
{
    importPickActive = true;
    setLibraryButtonColours (true);
    libraryBrowser.setImportPick (true, prompt, type);
    updateGroupsInteractionOverlay();
    setTab (libraryTab);
}

void MainView::beginDrumNoteImportPick (int note)
{
    importPickNote = juce::jlimit (0, 127, note);
    showLibraryImportPrompt (2, "Select a drum instrument to import notes from");
}

void MainView::beginGroupImportPick()
{
    importPickNote = -1;
    if (viewState.drumMode)
        showLibraryImportPrompt (2, "Select a drum instrument to import notes from");
    else
        showLibraryImportPrompt (1, "Select an instrument to import groups from");
}

void MainView::endLibraryImportPick()
{
    importPickActive = false;
    importPickNote = -1;
    setLibraryButtonColours (false);
    libraryBrowser.setImportPick (false, {}, 0);
    updateGroupsInteractionOverlay();
}
} // namespace orvella::ui
