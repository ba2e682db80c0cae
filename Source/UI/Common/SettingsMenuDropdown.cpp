#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/CommandTable.h"
#include "UI/Common/DropdownPainters.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
constexpr const char* mainTexts[] = { "Size",      "Quality",          "Preload",     "Midi selection", "Set defaults",
                                      "User Path", "Download Library", "User Manual", "About" };
// The order the main rows are painted in.
constexpr int mainPaintOrder[] = { 6, 0, 1, 2, 3, 4, 5, 7, 8 };
constexpr const char* qualityTexts[] = { "Normal", "High" };
constexpr const char* preloadTexts[] = { "Fast Disk",    "Slow Disk",    "Full Load", "Off",
                                         "Sample Start", "Full Library", "Cache" };
constexpr const char* midiTexts[] = { "Notes", "Regions", "Layers" };
} // namespace

SettingsMenuDropdown::SettingsMenuDropdown()
    : layout (makeSettingsMenuLayout (1.0f))
{
    setTitle ("Settings Menu");
    updateReaderEntries();
}

void SettingsMenuDropdown::updateReaderEntries()
{
    const auto& l = layout;
    std::vector<ReaderEntry> entries;
    const auto add = [&entries] (const juce::String& text, juce::Rectangle<int> row, int item,
                                 std::function<bool()> marked)
    {
        ReaderEntry entry;
        entry.title = [text] { return text; };
        entry.bounds = row;
        entry.command = commandForItem (item);
        entry.isMarked = std::move (marked);
        entries.push_back (std::move (entry));
    };
    const auto addSubmenu = [&] (const auto& menu, int firstItem, const char* menuName, const char* const* texts)
    {
        for (size_t j = 0; j < menu.rows.size(); ++j)
        {
            const auto item = firstItem + (int)j;
            add (juce::String (menuName) + " " + texts[j], menu.rows[j], item, [this, item] { return isMarked (item); });
        }
    };
    const auto sizes = getSizeRows();
    for (size_t j = 0; j < sizes.size(); ++j)
    {
        const auto item = sizes[j];
        add ("Size " + juce::String (percentOfSizeItem (item)) + "%", l.sizeMenu.rows[j], item,
             [this, item] { return isMarked (item); });
    }
    addSubmenu (l.qualityMenu, qualityNormal, "Quality", qualityTexts);
    addSubmenu (l.preloadMenu, fastDisk, "Preload", preloadTexts);
    addSubmenu (l.midiMenu, selectNotesItem, "Midi selection", midiTexts);
    for (int item = setDefaults; item <= about; ++item)
        add (mainTexts[item - sizeMenu], l.mainRows[(size_t)(item - sizeMenu)], item, {});
    setReaderEntries (std::move (entries));
}

void SettingsMenuDropdown::resized()
{
    layoutScale = getScale();
    layout = makeSettingsMenuLayout (layoutScale, (int)getSizeRows().size());
    updateReaderEntries();
    repaint();
}

void SettingsMenuDropdown::setInterfaceSize (int percent)
{
    interfaceSizePercent = std::clamp (percent, minimumSizePercent, maximumSizePercent);
    const auto rows = (int)getSizeRows().size();
    if (rows != layout.sizeRows)
    {
        layout = makeSettingsMenuLayout (layoutScale, rows);
        updateReaderEntries();
    }
    repaint();
}

std::vector<int> SettingsMenuDropdown::getSizeRows() const
{
    std::vector<int> rows;
    auto currentPlaced = std::find (offeredSizes.begin(), offeredSizes.end(), interfaceSizePercent) !=
                         offeredSizes.end();
    for (size_t i = 0; i < offeredSizes.size(); ++i)
    {
        if (!currentPlaced && interfaceSizePercent < offeredSizes[i])
        {
            rows.push_back (sizeCurrent);
            currentPlaced = true;
        }
        rows.push_back (sizeFirst + (int)i);
    }
    if (!currentPlaced)
        rows.push_back (sizeCurrent);
    return rows;
}

int SettingsMenuDropdown::percentOfSizeItem (int item) const noexcept
{
    if (inRange (item, sizeFirst, sizeFirst + (int)offeredSizes.size() - 1))
        return offeredSizes[(size_t)(item - sizeFirst)];
    return interfaceSizePercent;
}

void SettingsMenuDropdown::setSampleLoadingMode (int mode)
{
    sampleLoadingMode = mode;
    repaint();
}

void SettingsMenuDropdown::setLibraryPreloadMode (int mode)
{
    libraryPreloadMode = mode;
    repaint();
}

void SettingsMenuDropdown::setPreloadAvailable (bool available)
{
    preloadAvailable = available;
    if (!available)
        libraryPreloadMode = 0;
    repaint();
}

void SettingsMenuDropdown::setInterpolationMode (int mode)
{
    interpolationMode = mode;
    repaint();
}

void SettingsMenuDropdown::setSampleCacheEnabled (bool enabled)
{
    if (enabled != sampleCacheEnabled)
    {
        sampleCacheEnabled = enabled;
        repaint();
    }
}

void SettingsMenuDropdown::setMidiSelectionOptions (bool notes, bool regions, bool layers)
{
    selectNotes = notes;
    selectRegions = regions;
    selectLayers = layers;
    repaint();
}

int SettingsMenuDropdown::getIdealWidth (float scale)
{
    return makeSettingsMenuLayout (scale).idealWidth;
}

int SettingsMenuDropdown::getIdealHeight (float scale)
{
    return makeSettingsMenuLayout (scale).idealHeight;
}

int SettingsMenuDropdown::getOpenSubmenu() const noexcept
{
    if (hoveredItem == sizeMenu || inRange (hoveredItem, sizeFirst, sizeCurrent))
        return sizeMenu;
    if (hoveredItem == qualityMenu || inRange (hoveredItem, qualityNormal, qualityHigh))
        return qualityMenu;
    if (hoveredItem == preloadMenu || inRange (hoveredItem, fastDisk, sampleCache))
        return preloadMenu;
    if (hoveredItem == midiMenu || inRange (hoveredItem, selectNotesItem, selectLayersItem))
        return midiMenu;
    return none;
}

juce::RectangleList<int> SettingsMenuDropdown::getShownArea() const
{
    juce::RectangleList<int> area (layout.mainPanel);
    const auto addSubmenu = [&area] (const auto& menu)
    {
        area.addWithoutMerging (menu.panel);
        area.addWithoutMerging (menu.hoverZone);
    };
    switch (getOpenSubmenu())
    {
        case sizeMenu:
            addSubmenu (layout.sizeMenu);
            break;
        case qualityMenu:
            addSubmenu (layout.qualityMenu);
            break;
        case preloadMenu:
            addSubmenu (layout.preloadMenu);
            break;
        case midiMenu:
            addSubmenu (layout.midiMenu);
            break;
        default:
            break;
    }
    return area;
}

int SettingsMenuDropdown::getItemAt (juce::Point<int> p) const
{
    const auto& l = layout;
    for (size_t i = 0; i < l.mainRows.size(); ++i)
        if (l.mainRows[i].contains (p))
            return sizeMenu + (int)i;

    auto rowOf = [p] (const auto& rows, int firstItem)
    {
        for (size_t j = 0; j < rows.size(); ++j)
            if (rows[j].contains (p))
                return firstItem + (int)j;
        return (int)none;
    };
    switch (getOpenSubmenu())
    {
        case sizeMenu:
        {
            const auto sizes = getSizeRows();
            for (size_t j = 0; j < sizes.size(); ++j)
                if (l.sizeMenu.rows[j].contains (p))
                    return sizes[j];
            return (int)none;
        }
        case qualityMenu:
            return rowOf (l.qualityMenu.rows, qualityNormal);
        case preloadMenu:
            return rowOf (l.preloadMenu.rows, fastDisk);
        case midiMenu:
            return rowOf (l.midiMenu.rows, selectNotesItem);
        default:
            return none;
    }
}

bool SettingsMenuDropdown::isItemEnabled (int item) const noexcept
{
    return preloadAvailable || !inRange (item, preloadOff, preloadFullLibrary);
}

bool SettingsMenuDropdown::isMarked (int item) const noexcept
{
    if (inRange (item, sizeFirst, sizeCurrent))
        return percentOfSizeItem (item) == interfaceSizePercent;
    if (inRange (item, qualityNormal, qualityHigh))
        return item - qualityNormal == interpolationMode;
    if (inRange (item, fastDisk, fullLoad))
        return item - fastDisk == sampleLoadingMode;
    if (inRange (item, preloadOff, preloadFullLibrary))
        return item - preloadOff == libraryPreloadMode;
    switch (item)
    {
        case sampleCache:
            return sampleCacheEnabled;
        case selectNotesItem:
            return selectNotes;
        case selectRegionsItem:
            return selectRegions;
        case selectLayersItem:
            return selectLayers;
        default:
            return false;
    }
}

void SettingsMenuDropdown::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    auto item = getItemAt (p);
    const auto open = getOpenSubmenu();

    if (item == none && open != none)
    {
        const juce::Rectangle<int> zones[] = { layout.sizeMenu.hoverZone, layout.qualityMenu.hoverZone,
                                               layout.preloadMenu.hoverZone, layout.midiMenu.hoverZone };
        if (zones[open - sizeMenu].contains (p))
            item = open;
    }

    hoverItem (item);
}

juce::CommandID SettingsMenuDropdown::commandForItem (int item) noexcept
{
    if (inRange (item, sizeFirst, sizeFirst + (int)offeredSizes.size() - 1))
        return commands::interfaceSize67 + (item - sizeFirst);
    if (inRange (item, qualityNormal, qualityHigh))
        return commands::qualityNormal + (item - qualityNormal);
    if (inRange (item, fastDisk, fullLoad))
        return commands::fastDisk + (item - fastDisk);
    if (inRange (item, preloadOff, preloadFullLibrary))
        return commands::preloadOff + (item - preloadOff);
    if (inRange (item, selectNotesItem, selectLayersItem))
        return commands::midiSelectsNotes + (item - selectNotesItem);
    switch (item)
    {
        case sampleCache:
            return commands::sampleCache;
        case setDefaults:
            return commands::setModeDefaults;
        case userPath:
            return commands::chooseUserPath;
        case downloadLibrary:
            return commands::downloadLibrary;
        case userManual:
            return commands::userManual;
        case about:
            return commands::about;
        default:
            return 0; // the submenu rows and empty space do nothing
    }
}

void SettingsMenuDropdown::mouseDown (const juce::MouseEvent& e)
{
    if (const auto command = commandForItem (getItemAt (e.getPosition())); command != 0)
        commands::invoke (*this, command);
}

void SettingsMenuDropdown::paintMainRow (juce::Graphics& g, int index) const
{
    const auto s = layoutScale;
    const auto id = sizeMenu + index;
    const auto& row = layout.mainRows[(size_t)index];
    drawDropdownItem (g, row, mainTexts[index], true, hoveredItem == id, palette::teal, s);
    if (id > midiMenu)
        return;

    const auto dx = scaledLength (14.0f, s);
    const auto dy = scaledLength (2.0f, s);
    const juce::Rectangle<int> inner (row.getX() + dx, row.getY() + dy, std::max (0, row.getWidth() - 2 * dx),
                                      std::max (0, row.getHeight() - 2 * dy));
    const auto arrowWidth = std::min (inner.getWidth(), scaledLength (14.0f, s));
    const auto arrowBox = inner.withLeft (inner.getRight() - arrowWidth);

    g.setFont (captionFont (s));
    g.setColour (palette::text.withAlpha (static_cast<juce::uint8> (0xb2)));
    g.drawText (">", arrowBox, juce::Justification::centredRight, false);

    if (id == sizeMenu || id == qualityMenu)
    {
        const auto valueBox = inner.withRight (std::max (inner.getX(), arrowBox.getX() - scaledLength (2.0f, s)));
        g.drawText (id == sizeMenu ? getSizeText() : getQualityText(), valueBox, juce::Justification::centredRight,
                    false);
    }
}

void SettingsMenuDropdown::paint (juce::Graphics& g)
{
    const auto s = layoutScale;
    const auto& l = layout;

    drawDropdownPanel (g, l.mainPanel, s);
    for (const auto index : mainPaintOrder)
        paintMainRow (g, index);

    auto paintSubmenu = [&] (const auto& menu, int firstItem, const char* const* texts)
    {
        drawDropdownPanel (g, menu.panel, s);
        if (firstItem == fastDisk && !l.preloadSeparator.isEmpty())
        {
            g.setColour (palette::text.withAlpha (static_cast<juce::uint8> (0x33)));
            g.fillRect (l.preloadSeparator);
        }
        for (size_t j = 0; j < menu.rows.size(); ++j)
        {
            const auto item = firstItem + (int)j;
            if (isMarked (item))
            {
                const auto alpha = inRange (item, selectNotesItem, selectLayersItem) ? 0x4c : 0x5c;
                g.setColour (palette::teal.withAlpha (static_cast<juce::uint8> (alpha)));
                g.fillRoundedRectangle (getDropdownItemArea (menu.rows[j], s).toFloat(), 4.0f * s);
            }
            const auto enabled = isItemEnabled (item);
            drawDropdownItem (g, menu.rows[j], texts[j], enabled, enabled && hoveredItem == item, palette::teal, s);
        }
    };

    switch (getOpenSubmenu())
    {
        case sizeMenu:
        {
            drawDropdownPanel (g, l.sizeMenu.panel, s);
            const auto sizes = getSizeRows();
            for (size_t j = 0; j < sizes.size(); ++j)
            {
                const auto item = sizes[j];
                if (isMarked (item))
                {
                    g.setColour (palette::teal.withAlpha (static_cast<juce::uint8> (0x5c)));
                    g.fillRoundedRectangle (getDropdownItemArea (l.sizeMenu.rows[j], s).toFloat(), 4.0f * s);
                }
                drawDropdownItem (g, l.sizeMenu.rows[j], juce::String (percentOfSizeItem (item)) + "%", true,
                                  hoveredItem == item, palette::teal, s);
            }
            break;
        }
        case qualityMenu:
            paintSubmenu (l.qualityMenu, qualityNormal, qualityTexts);
            break;
        case preloadMenu:
            paintSubmenu (l.preloadMenu, fastDisk, preloadTexts);
            break;
        case midiMenu:
            paintSubmenu (l.midiMenu, selectNotesItem, midiTexts);
            break;
        default:
            break;
    }
}
} // namespace orvella::ui
