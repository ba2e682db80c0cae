#include "UI/MainView/MainView.h"

#include "Plugin/UiSettings.h"

namespace orvella::ui
{
// The header's buttons invoke their commands; the library page is the library controller's.

void MainView::initialiseLibraryAndMenuCallbacks()
{
    const std::pair<SfzClickableComponent*, juce::CommandID> buttonCommands[] = {
        { &previousSfzButton, commands::previousInstrument },
        { &nextSfzButton, commands::nextInstrument },
        { &fileButton, commands::showFileMenu },
        { &settingsButton, commands::showSettingsMenu },
        { &libraryButton, commands::showLibrary },
        { &sendFxButton, commands::showSendFx },
        { &groupFxButton, commands::showGroupFx },
        { &masterFxButton, commands::showMasterFx },
        { &scalesButton, commands::showScales },
        { &refreshButton, commands::refreshLibrary },
        { &oneClickLoadButton, commands::toggleOneClickLoad },
        { &closeOnLoadButton, commands::toggleCloseOnLoad },
        { &externalEditorButton, commands::editInTonewright },
    };
    for (const auto& [button, command] : buttonCommands)
        button->setCommandToTrigger (command);

    libraryController.connect();
    projectNameHeader.onNameChanged = [this] (const juce::String& name) { projectName = name; };
}

void MainView::toggleLibraryTab()
{
    if (importPickActive)
    {
        endLibraryImportPick();
        setMainPage (editorTab);
        return;
    }
    setFxPage (0);
    setMainPage (currentTab == libraryTab ? editorTab : libraryTab);
}

void MainView::toggleFxPage (int page)
{
    setMainPage (editorTab);
    setFxPage (fxPage == page ? 0 : page);
}

void MainView::toggleScalesTab()
{
    setFxPage (0);
    setMainPage (currentTab == scalesTab ? editorTab : scalesTab);
}

void MainView::publishBeforeWrite()
{
    publishPitchBendRange();
    publishAllGroupRuntimeSettings();
}

void MainView::storeMidiSelectionOptions (bool notes, bool regions, bool layers)
{
    midiSelectsNotes = notes;
    midiSelectsRegions = regions;
    midiSelectsLayers = layers;
    settingsMenu.setMidiSelectionOptions (notes, regions, layers);
    settingsMenu.repaint(); // it stays open

    auto stored = UiSettings::load();
    stored.midiSelectionNotes = notes;
    stored.midiSelectionRegions = regions;
    stored.midiSelectionLayers = layers;
    UiSettings::save (stored);
}

} // namespace orvella::ui
