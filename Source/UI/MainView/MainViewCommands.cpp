#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// The commands of the view's pages, menus and lists; the editor performs those that reach the engine.

void MainView::setCommandManager (juce::ApplicationCommandManager* manager)
{
    if (manager == nullptr)
    {
        if (ownCommandManager == nullptr)
        {
            ownCommandManager = std::make_unique<juce::ApplicationCommandManager>();
            commands::registerAll (*ownCommandManager);
            ownCommandManager->setFirstCommandTarget (this);
        }
        manager = ownCommandManager.get();
    }
    if (manager == commandManager)
        return;
    if (commandManager != nullptr)
        commandManager->removeListener (this);
    commandManager = manager;
    if (commandManager != nullptr)
        commandManager->addListener (this);
}

void MainView::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.addArray (commands::idsOwnedBy (commands::Owner::mainView));
}

void MainView::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    commands::describe (id, info);
    const bool scanning = libraryBrowser.isScanning();
    const auto& library = libraryBrowser.getLibrarySettings();
    switch (id)
    {
        case commands::showFileMenu:
            info.setTicked (fileMenu.isVisible());
            break;
        case commands::showSettingsMenu:
            info.setTicked (settingsMenu.isVisible());
            break;
        case commands::showLibrary:
            info.setTicked (currentTab == libraryTab);
            break;
        case commands::showScales:
            info.setTicked (currentTab == scalesTab);
            break;
        case commands::showSendFx:
        case commands::showGroupFx:
        case commands::showMasterFx:
            info.setTicked (fxPage == 1 + (id - commands::showSendFx));
            break;
        case commands::refreshLibrary:
            info.setActive (!scanning);
            break;
        case commands::toggleOneClickLoad:
            info.setActive (!scanning);
            info.setTicked (library.singleClickLoad);
            break;
        case commands::toggleCloseOnLoad:
            info.setActive (!scanning);
            info.setTicked (library.closeOnSelect);
            break;
        case commands::midiSelectsNotes:
            info.setTicked (midiSelectsNotes);
            break;
        case commands::midiSelectsRegions:
            info.setTicked (midiSelectsRegions);
            break;
        case commands::midiSelectsLayers:
            info.setTicked (midiSelectsLayers);
            break;
        case commands::copyDrumNoteSettings:
        case commands::importDrumNote:
            info.setActive (viewState.drumMode);
            break;
        case commands::pasteDrumNoteSettings:
            info.setActive (viewState.drumMode && hasCopiedDrumNoteSettings (false));
            break;
        case commands::removeSelection:
        case commands::duplicateSelection:
        case commands::renameSelection:
        {
            const auto command = focusedListCommand (id);
            info.setActive (command != 0 && commands::isActive (commandManager, command));
            break;
        }
        default:
            break; // always there: Set defaults, Import Group
    }
}

bool MainView::perform (const InvocationInfo& invocation)
{
    const auto id = invocation.commandID;
    switch (id)
    {
        case commands::showFileMenu:
            toggleFileMenu();
            return true;
        case commands::showSettingsMenu:
            toggleSettingsMenu();
            return true;
        case commands::showLibrary:
            toggleLibraryTab();
            return true;
        case commands::showScales:
            toggleScalesTab();
            return true;
        case commands::showSendFx:
        case commands::showGroupFx:
        case commands::showMasterFx:
            toggleFxPage (1 + (id - commands::showSendFx));
            return true;
        case commands::refreshLibrary:
            libraryBrowser.refresh (true);
            return true;
        case commands::toggleOneClickLoad:
        case commands::toggleCloseOnLoad:
            libraryController.toggleLibraryOption (id == commands::toggleCloseOnLoad);
            return true;
        case commands::midiSelectsNotes:
            storeMidiSelectionOptions (!midiSelectsNotes, midiSelectsRegions, midiSelectsLayers);
            return true;
        case commands::midiSelectsRegions:
            storeMidiSelectionOptions (midiSelectsNotes, !midiSelectsRegions, midiSelectsLayers);
            return true;
        case commands::midiSelectsLayers:
            storeMidiSelectionOptions (midiSelectsNotes, midiSelectsRegions, !midiSelectsLayers);
            return true;
        case commands::setModeDefaults:
            saveSettingsAsModeDefaults();
            return true;
        case commands::importGroup:
            beginGroupImportPick();
            return true;
        case commands::copyDrumNoteSettings:
            copyDrumNoteSettings (getDrumNoteCommandNote(), false);
            return true;
        case commands::pasteDrumNoteSettings:
            pasteDrumNoteSettings (getDrumNoteCommandNote(), false);
            return true;
        case commands::importDrumNote:
            beginDrumNoteImportPick (getDrumNoteCommandNote());
            return true;
        case commands::removeSelection:
        case commands::duplicateSelection:
        case commands::renameSelection:
            commands::invoke (*this, focusedListCommand (id));
            return true;
        default:
            return false;
    }
}

juce::CommandID MainView::focusedListCommand (juce::CommandID generic) const
{
    if (const auto* table = editorPanel.getRegionTable(); table != nullptr && hasFocusInside (*table))
        return generic == commands::removeSelection ? commands::removeRegions : 0;
    if (!viewState.drumMode && hasFocusInside (groupsPanel))
    {
        switch (generic)
        {
            case commands::removeSelection:
                return commands::removeGroups;
            case commands::duplicateSelection:
                return commands::duplicateGroups;
            case commands::renameSelection:
                return commands::renameGroup;
            default:
                break;
        }
    }
    return 0;
}

void MainView::applicationCommandInvoked (const InvocationInfo& invocation)
{
    // A chosen command closes the header's menus, but for the choices the Settings menu shows as it stays open.
    switch (invocation.commandID)
    {
        case commands::showFileMenu:
        case commands::showSettingsMenu:
        case commands::preloadOff:
        case commands::preloadSampleStarts:
        case commands::preloadFullLibrary:
        case commands::sampleCache:
        case commands::midiSelectsNotes:
        case commands::midiSelectsRegions:
        case commands::midiSelectsLayers:
            return;
        default:
            hideFileMenu();
            hideSettingsMenu();
    }
}

std::vector<RegionEditState> MainView::getRegionCommandRows() const
{
    if (const auto* table = editorPanel.getRegionTable())
        return table->getCommandRows();
    return {};
}

std::optional<MainView::RegionRemoval> MainView::getRegionRemoval() const
{
    auto rows = getRegionCommandRows();
    if (rows.empty())
        return std::nullopt;
    auto reduced = buildStructureWithoutRegions (rows);
    if (!reduced.has_value())
        return std::nullopt;
    return RegionRemoval{ std::move (*reduced), std::move (rows) };
}

int MainView::getDrumNoteCommandNote() const
{
    return groupsPanel.getMenuNote().value_or (viewState.currentNote);
}
} // namespace orvella::ui
