#pragma once

#include "Library/LibrarySettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace orvella::ui
{
class MainView;

/** The library page's behaviour apart from its layout: the category filter and the search box drive the table,
    the table's settings are saved, its requests leave through the callbacks below, and the editor's questions
    about the library are answered here. The main view owns it and the controls it drives. Message thread only. */
class LibraryController
{
public:
    explicit LibraryController (MainView&);

    // Filled by the editor; an empty one is skipped.
    std::function<void (const juce::File&)> onLoadInstrumentFileRequested;
    std::function<void (const juce::File&)> onLearnProgramChangeRequested;
    std::function<void (const library_settings::ProgramChangeAddress&)> onProgramChangeLearned;
    /** A learn that ended without an assignment, with the reason to show. */
    std::function<void (const juce::String&)> onProgramChangeRefused;
    std::function<void (const juce::File&)> onImportGroupsFromFileRequested;
    std::function<void (const juce::File&, int note)> onImportDrumNotesFromFileRequested;

    void setLibrarySettings (const library_settings::LibrarySettings&);
    const library_settings::LibrarySettings& getLibrarySettings() const noexcept;
    void handleProgramChange (const library_settings::ProgramChangeAddress&);
    void cancelProgramChangeLearn();
    std::optional<juce::File> getAdjacentLibraryFile (const juce::File& current, int direction);
    bool selectLibraryFile (const juce::File&);
    void refreshLibrary (bool reloadMetadata);
    bool hasVisibleLibraryRows() const;
    bool isLibraryLocationValid() const;
    /** One click Load (false) or Close on Load (true) toggled; ignored while the library is scanned. */
    void toggleLibraryOption (bool closeOnSelect);

private:
    friend class MainView;
    void connect();
    void rebuildCategoryFilterBox();
    void applyCategoryFilterChoice();

    MainView& view;

    JUCE_DECLARE_NON_COPYABLE (LibraryController)
};
} // namespace orvella::ui
