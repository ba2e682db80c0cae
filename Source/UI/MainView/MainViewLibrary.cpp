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

// Library, file-menu and settings-menu callbacks: most close a menu and hand the request to the editor.

void MainView::initialiseLibraryAndMenuCallbacks()
{
    // The neighbour buttons and every File menu item close both menus first.
    const auto closingMenus = [this] (std::function<void()> action)
    {
        return [this, action]
        {
            hideFileMenu();
            hideSettingsMenu();
            action();
        };
    };
    const auto fileItem = [this, closingMenus] (std::function<void()> MainView::*callback)
    { return closingMenus ([this, callback] { callIfSet (this->*callback); }); };

    previousSfzButton.onClick = fileItem (&MainView::onPreviousSfzRequested);
    nextSfzButton.onClick = fileItem (&MainView::onNextSfzRequested);
    fileButton.onClick = [this] { toggleFileMenu(); };
    settingsButton.onClick = [this] { toggleSettingsMenu(); };
    libraryButton.onClick = [this]
    {
        hideFileMenu();
        hideSettingsMenu();
        if (importPickActive)
        {
            endLibraryImportPick();
            setMainPage (editorTab);
            return;
        }
        setFxPage (0);
        setMainPage (currentTab == libraryTab ? editorTab : libraryTab);
    };
    const auto fxToggle = [this] (int page)
    {
        return [this, page]
        {
            setMainPage (editorTab);
            setFxPage (fxPage == page ? 0 : page);
        };
    };
    sendFxButton.onClick = fxToggle (1);
    groupFxButton.onClick = fxToggle (2);
    masterFxButton.onClick = fxToggle (3);
    scalesButton.onClick = [this]
    {
        setFxPage (0);
        setMainPage (currentTab == scalesTab ? editorTab : scalesTab);
    };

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
    oneClickLoadButton.onClick = [this] { toggleLibraryOption (false); };
    closeOnLoadButton.onClick = [this] { toggleLibraryOption (true); };
    externalEditorButton.onClick = [this] { callIfSet (onEditInExternalEditorRequested); };

    fileMenu.onLoad = fileItem (&MainView::onLoadSfzRequested);
    fileMenu.onImportSoundFont = fileItem (&MainView::onImportSf2Requested);
    fileMenu.onImportExs = fileItem (&MainView::onImportExsRequested);
    fileMenu.onImportKmp = fileItem (&MainView::onImportKmpRequested);
    fileMenu.onImportDecentSampler = fileItem (&MainView::onImportDecentSamplerRequested);
    fileMenu.onImportNki = fileItem (&MainView::onImportKontaktRequested);
    fileMenu.onImportX7u = fileItem (&MainView::onImportX7uRequested);
    fileMenu.onImportX8u = fileItem (&MainView::onImportX8uRequested);
    fileMenu.onNewTone = fileItem (&MainView::onNewToneRequested);
    fileMenu.onNewDrums = fileItem (&MainView::onNewDrumsRequested);
    fileMenu.onConvert = fileItem (&MainView::onConvertModeRequested);

    // Settings menu ("Set defaults" belongs to the mode defaults).
    settingsMenu.onInterfaceSize = [this] (int percent)
    {
        setInterfaceSizePercent (percent);
        hideSettingsMenu();
        callIfSet (onInterfaceSizeChanged, percent);
    };
    settingsMenu.onSampleLoadingMode = [this] (engine::SampleLoadingMode mode)
    {
        settingsMenu.setSampleLoadingMode (static_cast<int> (mode));
        settingsMenu.repaint();
        hideSettingsMenu();
        callIfSet (onSampleLoadingModeChanged, mode);
    };
    settingsMenu.onLibraryPreloadMode = [this] (engine::LibraryPreloadMode mode)
    {
        settingsMenu.setLibraryPreloadMode (static_cast<int> (mode));
        settingsMenu.repaint(); // it stays open
        callIfSet (onLibraryPreloadModeChanged, mode);
    };
    settingsMenu.onSampleCache = [this] (bool enabled) { callIfSet (onSampleCacheChanged, enabled); };
    settingsMenu.onInterpolationMode = [this] (engine::SampleInterpolationMode mode)
    {
        settingsMenu.setInterpolationMode (static_cast<int> (mode));
        settingsMenu.repaint();
        hideSettingsMenu();
        callIfSet (onSampleInterpolationChanged, mode);
    };
    settingsMenu.onMidiSelection = [this] (bool notes, bool regions, bool layers)
    { storeMidiSelectionOptions (notes, regions, layers); };
    const auto settingsItem = [this] (std::function<void()> MainView::*callback)
    {
        return [this, callback]
        {
            hideSettingsMenu();
            callIfSet (this->*callback);
        };
    };
    settingsMenu.onUserPath = settingsItem (&MainView::onChooseLibraryPathRequested);
    settingsMenu.onDownloadLibrary = settingsItem (&MainView::onLibraryDownloadRequested);
    settingsMenu.onUserManual = settingsItem (&MainView::onUserManualRequested);
    settingsMenu.onAbout = settingsItem (&MainView::onAboutRequested);

    fileMenu.onSave = closingMenus (
        [this]
        {
            if (fileMenu.saveEnabled) // never over a factory instrument
                requestSaveCommand (onSaveRequested);
        });
    fileMenu.onSaveAs = closingMenus ([this] { requestSaveCommand (onSaveAsRequested); });
    fileMenu.onExport = closingMenus ([this] { requestSaveCommand (onExportRequested); });
    fileMenu.onExportAs = closingMenus ([this] { requestSaveCommand (onExportAsRequested); });
    projectNameHeader.onNameChanged = [this] (const juce::String& name) { projectName = name; };
}

void MainView::requestSaveCommand (const std::function<void()>& command)
{
    // The written document must hold the panels' current values.
    publishPitchBendRange();
    publishAllGroupRuntimeSettings();
    callIfSet (command);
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
