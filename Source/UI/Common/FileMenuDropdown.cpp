#include "UI/Common/FileMenuDropdown.h"
#include "UI/Common/UiScale.h"

#include "UI/Common/CommandTable.h"
#include "UI/Common/DropdownPainters.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
constexpr const char* importTexts[] = { "SoundFont SF2", "Logic EXS",  "Korg KMP",  "Decent Sampler",
                                        "Kontakt NKI",   "Yamaha X7U", "Yamaha X8U" };
} // namespace

FileMenuDropdown::FileMenuDropdown()
    : layout (makeFileMenuLayout (1.0f))
{
    setTitle ("File Menu");
    updateReaderEntries();
}

void FileMenuDropdown::updateReaderEntries()
{
    const auto& l = layout;
    std::vector<ReaderEntry> entries;
    const auto add = [&entries] (std::function<juce::String()> title, juce::Rectangle<int> row, int item)
    {
        ReaderEntry entry;
        entry.title = std::move (title);
        entry.bounds = row;
        entry.command = commandForItem (item);
        entries.push_back (std::move (entry));
    };
    const auto fixed = [] (juce::String text) { return [text] { return text; }; };
    add (fixed ("New Tone"), l.newMenu.rows[0], newTone);
    add (fixed ("New Drums"), l.newMenu.rows[1], newDrums);
    add (fixed ("Load"), l.mainRows[1], load);
    add (fixed ("Save"), l.mainRows[2], save);
    add (fixed ("Save As"), l.mainRows[3], saveAs);
    for (size_t j = 0; j < l.importMenu.rows.size(); ++j)
        add (fixed (juce::String ("Import ") + importTexts[j]), l.importMenu.rows[j], importSoundFont + (int)j);
    add ([this] { return "Convert " + getConvertText(); }, l.convertMenu.rows[0], convert);
    add (fixed ("Export"), l.mainRows[6], exportInstrument);
    add (fixed ("Export As"), l.mainRows[7], exportAs);
    setReaderEntries (std::move (entries));
}

void FileMenuDropdown::resized()
{
    layoutScale = getScale();
    layout = makeFileMenuLayout (layoutScale);
    updateReaderEntries();
    repaint();
}

int FileMenuDropdown::getIdealWidth (float scale)
{
    return makeFileMenuLayout (scale).idealWidth;
}

int FileMenuDropdown::getIdealHeight (float scale)
{
    return makeFileMenuLayout (scale).idealHeight;
}

bool FileMenuDropdown::isSubmenuOpen() const
{
    return inRange (hoveredItem, newMenu, newDrums) || inRange (hoveredItem, importMenu, importX8u) ||
           (convertEnabled && inRange (hoveredItem, convertMenu, convert));
}

juce::RectangleList<int> FileMenuDropdown::getShownArea() const
{
    juce::RectangleList<int> area (layout.mainPanel);
    const auto addSubmenu = [&area] (const auto& menu)
    {
        area.addWithoutMerging (menu.panel);
        area.addWithoutMerging (menu.hoverZone);
    };
    if (inRange (hoveredItem, newMenu, newDrums))
        addSubmenu (layout.newMenu);
    if (inRange (hoveredItem, importMenu, importX8u))
        addSubmenu (layout.importMenu);
    if (convertEnabled && inRange (hoveredItem, convertMenu, convert))
        addSubmenu (layout.convertMenu);
    return area;
}

int FileMenuDropdown::getItemAt (juce::Point<int> p) const
{
    const auto& l = layout;
    if (l.mainRows[0].contains (p))
        return newMenu;
    if (inRange (hoveredItem, newMenu, newDrums))
        for (size_t j = 0; j < l.newMenu.rows.size(); ++j)
            if (l.newMenu.rows[j].contains (p))
                return newTone + (int)j;
    if (l.mainRows[1].contains (p))
        return load;
    if (l.mainRows[4].contains (p))
        return importMenu;
    if (inRange (hoveredItem, importMenu, importX8u))
        for (size_t j = 0; j < l.importMenu.rows.size(); ++j)
            if (l.importMenu.rows[j].contains (p))
                return importSoundFont + (int)j;
    if (l.mainRows[2].contains (p))
        return save;
    if (l.mainRows[3].contains (p))
        return saveAs;
    if (l.mainRows[6].contains (p))
        return exportInstrument;
    if (l.mainRows[7].contains (p))
        return exportAs;
    if (convertEnabled)
    {
        if (l.mainRows[5].contains (p))
            return convertMenu;
        if (inRange (hoveredItem, convertMenu, convert) && l.convertMenu.rows[0].contains (p))
            return convert;
    }
    return none;
}

void FileMenuDropdown::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    auto item = getItemAt (p);
    if (item == none)
    {
        if (inRange (hoveredItem, newMenu, newDrums) && layout.newMenu.hoverZone.contains (p))
            item = newMenu;
        else if (inRange (hoveredItem, importMenu, importX8u) && layout.importMenu.hoverZone.contains (p))
            item = importMenu;
        else if (convertEnabled && inRange (hoveredItem, convertMenu, convert) &&
                 layout.convertMenu.hoverZone.contains (p))
            item = convertMenu;
    }
    hoverItem (item);
}

juce::CommandID FileMenuDropdown::commandForItem (int item) noexcept
{
    switch (item)
    {
        case newTone:
            return commands::newTone;
        case newDrums:
            return commands::newDrums;
        case load:
            return commands::load;
        case importSoundFont:
            return commands::importSoundFont;
        case importExs:
            return commands::importExs;
        case importKmp:
            return commands::importKmp;
        case importDecentSampler:
            return commands::importDecentSampler;
        case importNki:
            return commands::importKontakt;
        case importX7u:
            return commands::importX7u;
        case importX8u:
            return commands::importX8u;
        case convert:
            return commands::convertMode;
        case save:
            return commands::save;
        case saveAs:
            return commands::saveAs;
        case exportInstrument:
            return commands::exportInstrument;
        case exportAs:
            return commands::exportAs; // always open: a copy can be written wherever the instrument came from
        default:
            return 0; // New, Import, Convert and empty space open or close submenus only
    }
}

void FileMenuDropdown::mouseDown (const juce::MouseEvent& e)
{
    // A disabled command (Save over a factory instrument) does nothing; its state is the command's own.
    if (const auto command = commandForItem (getItemAt (e.getPosition())); command != 0)
        commands::invoke (*this, command);
}

void FileMenuDropdown::paint (juce::Graphics& g)
{
    const auto& l = layout;
    const auto s = layoutScale;
    const auto accent = palette::teal;
    auto item = [&] (juce::Rectangle<int> row, const juce::String& text, int id, bool enabled)
    { drawDropdownItem (g, row, text, enabled, enabled && hoveredItem == id, accent, s); };

    drawDropdownPanel (g, l.mainPanel, s);
    item (l.mainRows[0], "New", newMenu, true);
    item (l.mainRows[1], "Load", load, true);
    item (l.mainRows[2], "Save", save, saveEnabled);
    item (l.mainRows[3], "Save As", saveAs, true);
    item (l.mainRows[4], "Import", importMenu, true);
    item (l.mainRows[6], "Export", exportInstrument, exportEnabled);
    item (l.mainRows[7], "Export As", exportAs, true);
    item (l.mainRows[5], "Convert", convertMenu, convertEnabled);

    const auto separatorWidth = l.separatorRight - l.separatorLeft;
    if (separatorWidth > 0)
    {
        g.setColour (palette::text.withAlpha (static_cast<juce::uint8> (0x2e)));
        for (const auto y : l.separatorY)
            g.fillRect (l.separatorLeft, y, separatorWidth, 1);
    }

    if (inRange (hoveredItem, newMenu, newDrums))
    {
        drawDropdownPanel (g, l.newMenu.panel, s);
        item (l.newMenu.rows[0], "Tone", newTone, true);
        item (l.newMenu.rows[1], "Drums", newDrums, true);
    }
    if (convertEnabled && inRange (hoveredItem, convertMenu, convert))
    {
        drawDropdownPanel (g, l.convertMenu.panel, s);
        item (l.convertMenu.rows[0], getConvertText(), convert, true);
    }
    if (inRange (hoveredItem, importMenu, importX8u))
    {
        drawDropdownPanel (g, l.importMenu.panel, s);
        for (size_t j = 0; j < l.importMenu.rows.size(); ++j)
            item (l.importMenu.rows[j], importTexts[j], importSoundFont + (int)j, true);
    }
}
} // namespace orvella::ui
