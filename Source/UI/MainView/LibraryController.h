#pragma once

#include "Library/LibrarySettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace orvella::ui
{
class MainView;

/** What the library page asks of the editor: open an instrument, learn a program change for one (and the learn's
    end), and offer another file's groups or drum notes for import. Message thread only. */
class LibraryListener
{
public:
    virtual ~LibraryListener() = default;

    virtual void loadInstrumentFile (const juce::File&) = 0;
    virtual void learnProgramChange (const juce::File& instrument) = 0;
    virtual void programChangeLearned (const library_settings::ProgramChangeAddress&) = 0;
    /** A learn that ended without an assignment, with the reason to show. */
    virtual void programChangeRefused (const juce::String& reason) = 0;
    virtual void chooseGroupToImportFromLibraryFile (const juce::File&) = 0;
    virtual void chooseDrumNotesToImportFromLibraryFile (const juce::File&, int firstTargetKey) = 0;
};

/** The library page's behaviour apart from its layout: the category filter and the search box drive the table,
    the table's settings are saved, its requests go to the listener, and the editor's questions
    about the library are answered here. The main view owns it and the controls it drives. Message thread only. */
class LibraryController
{
public:
    explicit LibraryController (MainView&);

    /** Where the table's requests go; null drops them. The listener outlives the controller or is reset. */
    void setListener (LibraryListener* newListener) noexcept { listener = newListener; }
    LibraryListener* getListener() const noexcept { return listener; }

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
    LibraryListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LibraryController)
};
} // namespace orvella::ui
