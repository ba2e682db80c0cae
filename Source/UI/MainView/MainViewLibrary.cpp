#include "UI/MainView/MainView.h"

#include "Library/LibrarySettingsOperations.h"
#include "Plugin/SettingsStore.h"
#include "Plugin/UiSettings.h"

namespace orvella::ui
{
namespace
{
constexpr int allCategoriesId = 1, uncategorisedId = 2, firstCategoryId = 3;

library_settings::SettingsSectionStore settingsFileStore()
{
    return { [] (const juce::String& name) { return settings::loadSection (name); },
             [] (const juce::XmlElement& section) { return settings::saveSection (section); } };
}

template <typename... Params, typename... Args>
void callIfSet (const std::function<void (Params...)>& callback, Args&&... args)
{
    if (callback)
        callback (std::forward<Args> (args)...);
}
} // namespace

// The header's buttons invoke their commands; the library table's requests go to the editor.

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

    libraryBrowser.onCategoriesChanged = [this] { rebuildCategoryFilterBox(); };
    categoryFilterBox.onChange = [this] { applyCategoryFilterChoice(); };
    librarySearchBox.onTextChange = [this] { libraryBrowser.setSearchText (librarySearchBox.getText()); };
    librarySearchBox.onEscapeKey = [this]
    {
        librarySearchBox.clear();
        if (libraryBrowser.isShowing())
            libraryBrowser.grabKeyboardFocus();
    };
    librarySearchBox.onReturnKey = [this]
    {
        if (libraryBrowser.isShowing())
            libraryBrowser.grabKeyboardFocus();
    };
    libraryBrowser.onLibrarySettingsChanged = [this] (const library_settings::LibrarySettings& settings)
    {
        library_settings::saveLibrarySettings (settingsFileStore(), settings);
        updateLibraryHeaderControls();
    };
    libraryBrowser.onLoadFile = [this] (const juce::File& file)
    {
        if (importPickActive)
            return;
        callIfSet (onLoadInstrumentFileRequested, file);
        if (libraryBrowser.getLibrarySettings().closeOnSelect)
            setMainPage (editorTab);
    };
    libraryBrowser.onProgramChangeLearnStarted = [this] (const juce::File& file)
    { callIfSet (onLearnProgramChangeRequested, file); };
    libraryBrowser.onProgramChangeLearned = [this] (const library_settings::ProgramChangeAddress& address)
    { callIfSet (onProgramChangeLearned, address); };
    libraryBrowser.onProgramChangeRefused = [this] (const juce::String& reason)
    { callIfSet (onProgramChangeRefused, reason); };
    libraryBrowser.onImportPicked = [this] (const juce::File& file)
    {
        if (importPickNote >= 0 && onImportDrumNotesFromFileRequested)
            onImportDrumNotesFromFileRequested (file, importPickNote);
        else
            callIfSet (onImportGroupsFromFileRequested, file);
    };
    libraryBrowser.onImportPickCancelled = [this]
    {
        endLibraryImportPick();
        setMainPage (editorTab);
    };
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

void MainView::rebuildCategoryFilterBox()
{
    const auto names = libraryBrowser.getCategoryNames();
    categoryFilterBox.clear (juce::dontSendNotification);
    categoryFilterBox.addItem ("All Categories", allCategoriesId);
    categoryFilterBox.addItem ("Uncategorized", uncategorisedId);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            categoryFilterBox.addItem (names[i], firstCategoryId + i);

    int selected = allCategoriesId;
    const auto filter = libraryBrowser.getCategoryFilter();
    if (libraryBrowser.isUncategorisedOnly())
        selected = uncategorisedId;
    else if (filter.isNotEmpty() && names.contains (filter))
        selected = firstCategoryId + names.indexOf (filter);
    categoryFilterBox.setSelectedId (selected, juce::dontSendNotification);
}

void MainView::applyCategoryFilterChoice()
{
    const auto id = categoryFilterBox.getSelectedId();
    if (id == uncategorisedId)
        libraryBrowser.showUncategorised();
    else
        libraryBrowser.setCategoryFilter (id == allCategoriesId ? juce::String() : categoryFilterBox.getText());
}

void MainView::toggleLibraryOption (bool closeOnSelect)
{
    if (libraryBrowser.isScanning())
        return;
    // The table reports the changed settings, which saves them.
    if (closeOnSelect)
        libraryBrowser.toggleCloseOnSelect();
    else
        libraryBrowser.toggleSingleClickLoad();
    updateLibraryHeaderControls();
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

// ---- The library table's settings and requests ------------------------------------------------------------

void MainView::setLibrarySettings (const library_settings::LibrarySettings& settings)
{
    libraryBrowser.setLibrarySettings (settings);
    updateLibraryHeaderControls();
}

void MainView::handleProgramChange (const library_settings::ProgramChangeAddress& address)
{
    libraryBrowser.handleProgramChange (address);
}

void MainView::cancelProgramChangeLearn()
{
    libraryBrowser.cancelLearnProgramChange();
}

std::optional<juce::File> MainView::getAdjacentLibraryFile (const juce::File& current, int direction)
{
    return libraryBrowser.selectAdjacent (current, direction);
}

bool MainView::selectLibraryFile (const juce::File& file)
{
    return libraryBrowser.selectFile (file);
}

void MainView::refreshLibrary (bool reloadMetadata)
{
    libraryBrowser.refresh (reloadMetadata);
}

bool MainView::hasVisibleLibraryRows() const
{
    return !libraryBrowser.getVisibleRows().empty();
}

bool MainView::isLibraryLocationValid() const
{
    return libraryBrowser.hasUsableLibraryLocation();
}
} // namespace orvella::ui
