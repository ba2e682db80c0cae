#include "UI/LibraryBrowser/LibraryBankMenuDropdown.h"
#include "UI/Common/Palette.h"

#include "UI/Common/DropdownPainters.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
const juce::Colour accent = palette::teal;

int px (float value, float scale)
{
    return std::max (1, (int)std::lround (value * scale));
}
} // namespace

BankMenuLayout computeBankMenuLayout (juce::Point<int> anchor, float scale, int n, int width, int height)
{
    const auto margin = px (6, scale), gap = px (3, scale), border = px (1, scale), rowHeight = px (28, scale);
    const auto mainWidth = px (172, scale), submenuWidth = px (224, scale);
    const auto mainHeight = categoryMenuItemCount * rowHeight + 2 * border;
    const auto separator = n > 0 ? margin : 0;
    const auto submenuHeight = (n + 1) * rowHeight + separator + 2 * border;

    auto mainX = anchor.x;
    auto submenuX = mainX + mainWidth + gap;

    if (submenuX + submenuWidth > width - margin)
    {
        submenuX = anchor.x - submenuWidth - gap;
        mainX = submenuX - mainWidth - gap;
    }

    if (mainX < margin)
    {
        mainX = margin;
        submenuX = margin + mainWidth + gap;
    }

    auto y = anchor.y;
    const auto overflow = y + std::max (mainHeight, submenuHeight) - (height - margin);

    if (overflow > 0)
        y -= overflow;

    y = std::max (y, margin);

    BankMenuLayout layout;
    layout.mainArea = { mainX, y, mainWidth, mainHeight };
    layout.submenuArea = { submenuX, y, submenuWidth, submenuHeight };

    for (int i = 0; i < categoryMenuItemCount; ++i)
        layout.mainRows.emplace_back (mainX + border, y + border + i * rowHeight, mainWidth - 2 * border, rowHeight);

    for (int i = 0; i <= n; ++i)
        layout.submenuRows.emplace_back (submenuX + border, y + border + i * rowHeight + (i == n ? separator : 0),
                                         submenuWidth - 2 * border, rowHeight);

    if (n > 0)
        layout.separator = { submenuX + px (10, scale), y + border + n * rowHeight + separator / 2,
                             submenuWidth - px (20, scale), 1 };

    return layout;
}

LibraryBankMenuDropdown::LibraryBankMenuDropdown (CategoryMenuModel modelIn, juce::Point<int> anchorIn, float scaleIn)
    : model (std::move (modelIn))
    , anchor (anchorIn)
    , scale (scaleIn)
{
    setWantsKeyboardFocus (true);
    setTitle ("Library Menu");
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the rows inside it
}

std::unique_ptr<juce::AccessibilityHandler> LibraryBankMenuDropdown::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::popupMenu);
}

void LibraryBankMenuDropdown::resized()
{
    layout = computeBankMenuLayout (anchor, scale, model.categoryNames.size(), getWidth(), getHeight());
    updateReaderItems();
}

void LibraryBankMenuDropdown::updateReaderItems()
{
    readerItems.clear();
    const auto add = [this] (std::function<juce::String()> title, juce::Rectangle<int> row, bool inSubmenu)
    {
        AccessibleControl control;
        control.role = juce::AccessibilityRole::menuItem;
        control.title = std::move (title);
        // A reader cannot hover to open the categories, so its press opens them as the click before would.
        control.press = [this, row, inSubmenu]
        {
            if (inSubmenu)
                submenuOpen = true;
            pressAt (row.getCentre());
        };
        auto item = std::make_unique<ReaderItem> (std::move (control));
        item->setBounds (row);
        addAndMakeVisible (*item);
        readerItems.push_back (std::move (item));
    };
    // Add to Category only opens the categories, which are listed after the other rows.
    for (size_t i = 1; i < layout.mainRows.size(); ++i)
        add ([this, i] { return model.getItemText ((CategoryMenuItem)i); }, layout.mainRows[i], false);
    const auto categories = model.categoryNames.size();
    for (size_t j = 0; j < layout.submenuRows.size(); ++j)
    {
        const auto name = (int)j < categories ? model.categoryNames[(int)j] : juce::String ("Create New Category...");
        add ([name] { return "Add to Category " + name; }, layout.submenuRows[j], true);
    }
}

int LibraryBankMenuDropdown::mainRowAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < layout.mainRows.size(); ++i)
        if (layout.mainRows[i].contains (p))
            return (int)i;

    return -1;
}

int LibraryBankMenuDropdown::submenuRowAt (juce::Point<int> p) const
{
    if (!submenuOpen)
        return -1;

    for (size_t i = 0; i < layout.submenuRows.size(); ++i)
        if (layout.submenuRows[i].contains (p))
            return (int)i;

    return -1;
}

void LibraryBankMenuDropdown::paint (juce::Graphics& g)
{
    drawDropdownPanel (g, layout.mainArea, scale);

    for (int i : { 0, 5, 6, 7, 1, 2, 3, 4 })
    {
        const auto item = (CategoryMenuItem)i;
        const auto row = layout.mainRows[(size_t)i];
        drawDropdownItem (g, row, model.getItemText (item), model.isItemEnabled (item), hoveredItem == i, accent,
                          scale);

        if (item == CategoryMenuItem::addToCategory)
        {
            const auto cx = (float)row.getRight() - (float)std::min (px (24, scale), row.getWidth()) / 2.0f;
            const auto cy = (float)row.getCentreY();
            juce::Path chevron;
            chevron.startNewSubPath (cx - 3.0f * scale, cy - 4.0f * scale);
            chevron.lineTo (cx + 3.0f * scale, cy);
            chevron.lineTo (cx - 3.0f * scale, cy + 4.0f * scale);
            g.setColour (palette::menuChevron);
            g.strokePath (chevron, juce::PathStrokeType (std::max (1.2f, 1.6f * scale), juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
        }
        else if (item == CategoryMenuItem::openOnStartup && model.isStartupPatch)
        {
            g.setColour (palette::startupRing);
            g.drawRoundedRectangle (row.toFloat().reduced (2.0f * scale, 3.0f * scale), 2.0f * scale,
                                    std::max (1.0f, scale));
        }
    }

    if (!submenuOpen)
        return;

    drawDropdownPanel (g, layout.submenuArea, scale);
    const auto n = model.categoryNames.size();

    for (int i = 0; i < n; ++i)
        drawDropdownItem (g, layout.submenuRows[(size_t)i], model.categoryNames[i], true, hoveredCategory == i, accent,
                          scale);

    if (n > 0)
    {
        g.setColour (palette::menuSeparator);
        g.fillRect (layout.separator);
    }

    drawDropdownItem (g, layout.submenuRows[(size_t)n], "Create New Category...", true, hoveredCategory == n, accent,
                      scale);
}

void LibraryBankMenuDropdown::mouseMove (const juce::MouseEvent& event)
{
    const auto a = mainRowAt (event.getPosition());

    if (a == 0 && model.editable)
        submenuOpen = true;
    else if (a > 0)
        submenuOpen = false;

    const auto b = submenuRowAt (event.getPosition());

    if (a != hoveredItem || b != hoveredCategory)
    {
        hoveredItem = a;
        hoveredCategory = b;
    }

    repaint();
}

void LibraryBankMenuDropdown::mouseExit (const juce::MouseEvent&)
{
    submenuOpen = false;
    hoveredItem = hoveredCategory = -1;
    repaint();
}

void LibraryBankMenuDropdown::mouseDown (const juce::MouseEvent& event)
{
    pressAt (event.getPosition());
}

void LibraryBankMenuDropdown::pressAt (juce::Point<int> p)
{
    if (!layout.mainArea.contains (p) && (!submenuOpen || !layout.submenuArea.contains (p)))
    {
        if (onDismiss)
            onDismiss();

        return;
    }

    const auto a = mainRowAt (p);

    if (!model.editable && a != (int)CategoryMenuItem::showLocation)
        return;

    const auto call = [] (const std::function<void()>& f)
    {
        if (f)
            f();
    };

    switch (a)
    {
        case 0:
            submenuOpen = true;
            hoveredItem = 0;
            repaint();
            return;
        case 1:
            call (onToggleStartup);
            return;
        case 2:
            call (onShowLocation);
            return;
        case 3:
            call (onOpenAsText);
            return;
        case 4:
            call (onLearnOrForgetProgramChange);
            return;
        case 5:
        case 6:
        case 7:
            if (onMove)
                onMove (a - 5);
            return;
        default:
            break;
    }

    const auto b = submenuRowAt (p);
    const auto n = model.categoryNames.size();

    if (b >= 0 && b < n && onAddToCategory)
        onAddToCategory (model.categoryNames[b]);
    else if (b == n && onCreateNewCategory)
    {
        const auto widen = px (12, scale);
        const auto row = layout.submenuRows[(size_t)n];
        onCreateNewCategory ({ row.getX() - widen, row.getY(), std::max (0, row.getWidth() + 2 * widen),
                               std::max (0, row.getHeight()) });
    }
}
} // namespace orvella::ui
