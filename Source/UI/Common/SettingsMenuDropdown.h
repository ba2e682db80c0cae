#pragma once

#include "UI/Common/DropdownLayouts.h"
#include "UI/Common/SfzDropdownMenu.h"

#include "Engine/Voices/VoicePool.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SharedSamplePool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>


namespace orvella::ui
{
/** The panel below the header's "Settings" button (message thread): interface and sample-engine preferences
    and a few commands. "Size", "Quality", "Preload" and "Midi selection" open fly-outs that mark the current
    choice. Every choice invokes its command by id (through the editor's command manager); whoever performs it
    writes the values back through the setters, which is the only way a click shows. The owner shows, places
    and hides it. */
class SettingsMenuDropdown : public SfzDropdownMenu
{
public:
    enum Item
    {
        none = 0,
        sizeMenu = 1,
        qualityMenu = 2,
        preloadMenu = 3,
        midiMenu = 4,
        setDefaults = 5,
        userPath = 6,
        downloadLibrary = 7,
        userManual = 8,
        about = 9,
        qualityNormal = 15,
        qualityHigh = 16,
        fastDisk = 17,
        slowDisk = 18,
        fullLoad = 19,
        preloadOff = 20,
        preloadSampleStarts = 21,
        preloadFullLibrary = 22,
        sampleCache = 23,
        selectNotesItem = 24,
        selectRegionsItem = 25,
        selectLayersItem = 26,
        sizeFirst = 30,  // the first of the offered sizes; sizeFirst + i is offeredSizes[i]
        sizeCurrent = 39 // the window's size when it is none of them (dragged to it)
    };

    static constexpr int minimumSizePercent = 67;
    static constexpr int maximumSizePercent = 160;
    /** The sizes the Size submenu offers, over the whole range the window can take. */
    static constexpr std::array<int, 9> offeredSizes{ 67, 75, 80, 90, 100, 110, 125, 140, 160 };

    SettingsMenuDropdown();

    /** The command an item invokes; 0 for the submenu rows, the current size's own row and empty space. */
    static juce::CommandID commandForItem (int item) noexcept;
    /** The interface size of a size item: an offered one, or the current one. */
    int percentOfSizeItem (int item) const noexcept;
    /** The Size submenu's items, top to bottom: the offered sizes, with the current one in its place when the
        window was dragged to a size none of them is. */
    std::vector<int> getSizeRows() const;

    void setInterfaceSize (int percent);
    void setSampleLoadingMode (int mode);
    void setLibraryPreloadMode (int mode);
    void setPreloadAvailable (bool available); // unavailable also resets the preload mode to off
    void setInterpolationMode (int mode);
    void setSampleCacheEnabled (bool enabled);
    void setMidiSelectionOptions (bool notes, bool regions, bool layers);

    int getInterfaceSize() const noexcept { return interfaceSizePercent; }
    int getSampleLoadingMode() const noexcept { return sampleLoadingMode; }
    int getLibraryPreloadMode() const noexcept { return libraryPreloadMode; }
    bool isPreloadAvailable() const noexcept { return preloadAvailable; }
    int getInterpolationMode() const noexcept { return interpolationMode; }
    bool isSampleCacheEnabled() const noexcept { return sampleCacheEnabled; }
    bool getSelectNotes() const noexcept { return selectNotes; }
    bool getSelectRegions() const noexcept { return selectRegions; }
    bool getSelectLayers() const noexcept { return selectLayers; }
    const SettingsMenuLayout& getLayout() const noexcept { return layout; }

    static int getIdealWidth (float scale);
    static int getIdealHeight (float scale);

    int getItemAt (juce::Point<int>) const;
    /** The main row (1..4) whose submenu is open, or 0. */
    int getOpenSubmenu() const noexcept;
    bool isSubmenuOpen() const override { return getOpenSubmenu() != none; }
    /** Whether an item is drawn with the current-value mark. */
    bool isMarked (int item) const noexcept;
    bool isItemEnabled (int item) const noexcept;
    juce::String getSizeText() const { return juce::String (interfaceSizePercent) + "%"; }
    juce::String getQualityText() const { return interpolationMode == 1 ? "High" : "Normal"; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::RectangleList<int> getShownArea() const override;

private:
    void paintMainRow (juce::Graphics&, int index) const;
    void updateReaderEntries();

    float layoutScale = 1.0f; // the scale the layout was built at, which paint draws at
    int interfaceSizePercent = 80;
    int sampleLoadingMode = 0;
    int libraryPreloadMode = 0;
    bool preloadAvailable = true;
    int interpolationMode = 0;
    bool selectNotes = true;
    bool sampleCacheEnabled = false;
    bool selectRegions = true;
    bool selectLayers = true;
    SettingsMenuLayout layout;
};
} // namespace orvella::ui
