#include "UI/MainView/LibraryController.h"

#include "Library/LibrarySettingsOperations.h"
#include "Plugin/SettingsStore.h"
#include "UI/MainView/MainView.h"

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

} // namespace

LibraryController::LibraryController (MainView& v)
    : view (v)
{
}

void LibraryController::connect()
{
    auto& table = view.libraryBrowser;
    auto& search = view.librarySearchBox;
    table.onCategoriesChanged = [this] { rebuildCategoryFilterBox(); };
    view.categoryFilterBox.onChange = [this] { applyCategoryFilterChoice(); };
    search.onTextChange = [&table, &search] { table.setSearchText (search.getText()); };
    search.onEscapeKey = [&table, &search]
    {
        search.clear();
        if (table.isShowing())
            table.grabKeyboardFocus();
    };
    search.onReturnKey = [&table]
    {
        if (table.isShowing())
            table.grabKeyboardFocus();
    };
    table.onLibrarySettingsChanged = [this] (const library_settings::LibrarySettings& settings)
    {
        library_settings::saveLibrarySettings (settingsFileStore(), settings);
        view.updateLibraryHeaderControls();
    };
    table.onLoadFile = [this] (const juce::File& file)
    {
        if (view.importPickActive)
            return;
        if (listener != nullptr)
            listener->loadInstrumentFile (file);
        if (getLibrarySettings().closeOnSelect)
            view.setMainPage (MainView::editorTab);
    };
    table.onProgramChangeLearnStarted = [this] (const juce::File& file)
    {
        if (listener != nullptr)
            listener->learnProgramChange (file);
    };
    table.onProgramChangeLearned = [this] (const library_settings::ProgramChangeAddress& address)
    {
        if (listener != nullptr)
            listener->programChangeLearned (address);
    };
    table.onProgramChangeRefused = [this] (const juce::String& reason)
    {
        if (listener != nullptr)
            listener->programChangeRefused (reason);
    };
    table.onImportPicked = [this] (const juce::File& file)
    {
        if (listener == nullptr)
            return;
        if (view.importPickNote >= 0)
            listener->chooseDrumNotesToImportFromLibraryFile (file, view.importPickNote);
        else
            listener->chooseGroupToImportFromLibraryFile (file);
    };
    table.onImportPickCancelled = [this]
    {
        view.endLibraryImportPick();
        view.setMainPage (MainView::editorTab);
    };
}

void LibraryController::rebuildCategoryFilterBox()
{
    auto& table = view.libraryBrowser;
    auto& box = view.categoryFilterBox;
    const auto names = table.getCategoryNames();
    box.clear (juce::dontSendNotification);
    box.addItem ("All Categories", allCategoriesId);
    box.addItem ("Uncategorized", uncategorisedId);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            box.addItem (names[i], firstCategoryId + i);

    int selected = allCategoriesId;
    const auto filter = table.getCategoryFilter();
    if (table.isUncategorisedOnly())
        selected = uncategorisedId;
    else if (filter.isNotEmpty() && names.contains (filter))
        selected = firstCategoryId + names.indexOf (filter);
    box.setSelectedId (selected, juce::dontSendNotification);
}

void LibraryController::applyCategoryFilterChoice()
{
    auto& box = view.categoryFilterBox;
    const auto id = box.getSelectedId();
    if (id == uncategorisedId)
        view.libraryBrowser.showUncategorised();
    else
        view.libraryBrowser.setCategoryFilter (id == allCategoriesId ? juce::String() : box.getText());
}

void LibraryController::toggleLibraryOption (bool closeOnSelect)
{
    auto& table = view.libraryBrowser;
    if (table.isScanning())
        return;
    // The table reports the changed settings, which saves them.
    if (closeOnSelect)
        table.toggleCloseOnSelect();
    else
        table.toggleSingleClickLoad();
    view.updateLibraryHeaderControls();
}

void LibraryController::setLibrarySettings (const library_settings::LibrarySettings& settings)
{
    view.libraryBrowser.setLibrarySettings (settings);
    view.updateLibraryHeaderControls();
}

const library_settings::LibrarySettings& LibraryController::getLibrarySettings() const noexcept
{
    return view.libraryBrowser.getLibrarySettings();
}

void LibraryController::handleProgramChange (const library_settings::ProgramChangeAddress& address)
{
    view.libraryBrowser.handleProgramChange (address);
}

void LibraryController::cancelProgramChangeLearn()
{
    view.libraryBrowser.cancelLearnProgramChange();
}

std::optional<juce::File> LibraryController::getAdjacentLibraryFile (const juce::File& current, int direction)
{
    return view.libraryBrowser.selectAdjacent (current, direction);
}

bool LibraryController::selectLibraryFile (const juce::File& file)
{
    return view.libraryBrowser.selectFile (file);
}

void LibraryController::refreshLibrary (bool reloadMetadata)
{
    view.libraryBrowser.refresh (reloadMetadata);
}

bool LibraryController::hasVisibleLibraryRows() const
{
    return !view.libraryBrowser.getVisibleRows().empty();
}

bool LibraryController::isLibraryLocationValid() const
{
    return view.libraryBrowser.hasUsableLibraryLocation();
}
} // namespace orvella::ui
