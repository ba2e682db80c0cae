#include "UI/LibraryBrowser/LibraryBrowserTableList.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/RowReorderState.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
// The table's drawing: its frame, header, rows, the gliding and lifted rows and the scroll bar.

void LibraryBrowserTable::paintRowFill (juce::Graphics& g, int index, juce::Rectangle<int> r)
{
    const auto& row = visibleRows[(size_t)index];
    const bool enabled = !importPickActive || canPickRow (row);
    const bool selected = isRowSelected (index) && enabled;
    g.setColour (selected ? getAccentColour().withAlpha ((juce::uint8)0x57)
                          : (index % 2 == 1 ? palette::alternateRowBackground : palette::rowBackground));
    g.fillRect (r);

    if (!importPickActive && library_scan::pathsMatch (row.path, settings.startupPatch.getFullPathName()))
    {
        g.setColour (library_table::accent.withAlpha (selected ? 0.92f : 0.72f));
        g.drawRoundedRectangle (r.toFloat().reduced (2.0f * getScale()), 3.0f * getScale(), std::max (1.0f, getScale()));
    }
}

void LibraryBrowserTable::paintRowLines (juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto widths = computeColumnWidths (getColumnsWidth());
    auto x = r.getX();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x57));

    for (const auto width : widths)
    {
        x += width;
        g.fillRect (x, r.getY(), 1, r.getHeight());
    }
}

void LibraryBrowserTable::paintCellText (juce::Graphics& g, int index, LibraryColumnId column,
                                         juce::Rectangle<int> cell)
{
    const auto& row = visibleRows[(size_t)index];
    const bool enabled = !importPickActive || canPickRow (row);
    const auto* descriptor = findColumn (column);
    const bool emphasised = descriptor != nullptr && descriptor->emphasised;
    const auto pad = scaledLength (5.0f, getScale());
    g.setFont (bodyFont (getScale(), emphasised ? 1 : 0));
    g.setColour (palette::text.withAlpha (enabled ? (emphasised ? 0.88f : 0.74f) : 0.26f));
    g.drawText (getCellText (row, column), cell.getX() + pad, cell.getY(), std::max (0, cell.getWidth() - 2 * pad),
                cell.getHeight(), juce::Justification::centred, true);
}

// A row drawn by this table (as it glides or is lifted), the same as the list draws it.
void LibraryBrowserTable::paintRow (juce::Graphics& g, int index, juce::Rectangle<int> r)
{
    paintRowFill (g, index, r);
    paintRowLines (g, r);
    const auto widths = computeColumnWidths (getColumnsWidth());
    auto x = r.getX();

    for (size_t i = 0; i < widths.size(); ++i)
    {
        paintCellText (g, index, getDisplayedColumns()[i], { x, r.getY(), widths[i], r.getHeight() });
        x += widths[i];
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x57));
    g.fillRect (r.getX(), r.getBottom(), r.getWidth(), 1);
}

void LibraryBrowserTable::paint (juce::Graphics& g)
{
    drawTableFrame (g, getLocalBounds(), getScale());

    if (bannerShown())
    {
        const auto banner = getBannerBounds();
        g.setColour (palette::plum.withAlpha ((juce::uint8)0x2b));
        g.fillRoundedRectangle (banner.toFloat(), 5.0f * getScale());
        const auto button = getImportCancelButtonBounds();
        g.setColour (palette::panelBackground);
        g.fillRoundedRectangle (button.toFloat(), 4.0f * getScale());
        g.setColour (getAccentColour().withAlpha ((juce::uint8)0xd6));
        g.drawRoundedRectangle (button.toFloat().reduced (0.5f), 4.0f * getScale(), std::max (1.0f, getScale()));
        g.setFont (bodyFont (getScale(), 1));
        g.setColour (palette::text.withAlpha ((juce::uint8)0xed));
        const auto c = std::min (banner.getWidth(), scaledLength (82.0f, getScale()));
        const auto pad = scaledLength (10.0f, getScale());
        g.drawText (importPrompt, banner.getX() + pad, banner.getY(), std::max (0, banner.getWidth() - c - 2 * pad),
                    banner.getHeight(), juce::Justification::centredLeft, true);
        g.drawText ("Cancel", button, juce::Justification::centred, true);
    }
    const auto content = getContentBounds();

    if (content.isEmpty())
        return;

    // Columns squeezed to their least widths reach past the list: their part of the header is drawn here.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (list->getBounds());
        paintHeader (g);
    }

    if (!visibleRows.empty())
        return;

    const auto rowsArea = getRowsArea();

    const auto text = getEmptyText();

    if (text.isNotEmpty())
    {
        g.setFont (bodyFont (getScale(), 1));
        g.setColour (palette::text.withAlpha ((juce::uint8)0x73));
        g.drawText (text, rowsArea.getX() + 8, rowsArea.getY() + 8, std::max (0, rowsArea.getWidth() - 16),
                    std::max (0, rowsArea.getHeight() - 16), juce::Justification::centred, false);
    }
}

void LibraryBrowserTable::paintHeader (juce::Graphics& g)
{
    const auto content = getContentBounds();

    if (content.isEmpty())
        return;

    const auto header =
        content.withHeight (std::min (headerHeight(), content.getHeight())).withWidth (getColumnsWidth());
    g.setColour (palette::darkField);
    g.fillRect (header);

    const auto widths = computeColumnWidths (getColumnsWidth());
    const auto pad = scaledLength (5.0f, getScale());
    auto x = content.getX();

    for (size_t i = 0; i < widths.size(); ++i)
    {
        const auto column = getDisplayedColumns()[i];
        const bool sorted = column == sort.column;

        if (sorted)
        {
            g.setColour (getAccentColour().withAlpha ((juce::uint8)0x26));
            g.fillRect (x + 1, header.getY(), widths[i] < 3 ? 0 : widths[i] - 2, header.getHeight());
        }

        auto textWidth = std::max (0, widths[i] - 2 * pad);

        if (sorted)
            textWidth -= std::min (textWidth, scaledLength (22.0f, getScale()));

        g.setFont (bodyFont (getScale(), 1));
        g.setColour (palette::text.withAlpha (sorted ? 0.96f : 0.82f));
        g.drawText (getColumnTitle (column), x + pad, header.getY(), textWidth, header.getHeight(),
                    juce::Justification::centred, true);

        if (sorted)
            drawSortIndicator (g, { x, header.getY(), widths[i], header.getHeight() }, getAccentColour(),
                               sort.ascending, getScale());

        x += widths[i];
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x80));
        g.fillRect (x, header.getY(), 1, header.getHeight());
    }
}

void LibraryBrowserTable::paintLastRowLine (juce::Graphics& g)
{
    // The line under the last row lies outside every row of the list.
    const auto last = (int)visibleRows.size() - 1;

    if (last < 0 || isSettling() || isDraggedAway (last))
        return;

    const auto rowsArea = getRowsArea();
    const auto r = getRowBounds (last);

    if (r.getY() < rowsArea.getBottom() && r.intersects (rowsArea))
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (rowsArea);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x57));
        g.fillRect (r.getX(), r.getBottom(), r.getWidth(), 1);
    }
}

void LibraryBrowserTable::paintOverChildren (juce::Graphics& g)
{
    const auto content = getContentBounds();

    if (content.isEmpty())
        return;

    const auto rowsArea = getRowsArea();
    const auto settling = isSettling();

    if (!visibleRows.empty() && (settling || reorder.active))
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (rowsArea);

        // While dropped rows settle any row may be moving, so every row is drawn here.
        if (settling)
        {
            const auto eased = settleProgress (now() - reorder.offsetsTimeMs);

            for (int i = 0; i < (int)visibleRows.size(); ++i)
            {
                if (isDraggedAway (i))
                    continue;

                auto r = getRowBounds (i);

                if ((size_t)i < reorder.offsets.size())
                    r.translate (0, juce::roundToInt ((1.0f - eased) * reorder.offsets[(size_t)i]));

                if (r.intersects (rowsArea))
                    paintRow (g, i, r);
            }
        }

        // The dragged rows follow the pointer, see-through so the gap they leave shows beneath.
        if (reorder.active && reorder.pressedRow >= 0 && (size_t)reorder.pressedRow < reorder.rows.size())
        {
            const auto lift = juce::roundToInt (reorder.pointerY - reorder.grabOffset -
                                                (float)reorder.rows[(size_t)reorder.pressedRow].getY());
            g.beginTransparencyLayer (0.88f);

            for (const auto row : reorder.draggedRows)
                if (row >= 0 && row < (int)visibleRows.size())
                    if (const auto r = getRowBounds (row).translated (0, lift); r.intersects (rowsArea))
                        paintRow (g, row, r);

            g.endTransparencyLayer();
        }

        if (reorder.active && reorder.insertionIndex >= 0)
        {
            const auto index = std::min (reorder.insertionIndex, (int)visibleRows.size());
            const auto y =
                index < (int)visibleRows.size() ? getRowBounds (index).getY() : getRowBounds (index - 1).getBottom();
            drawReorderInsertionMarker (g, { content.getX(), y - 1, getColumnsWidth(), 2 }, getAccentColour(), getScale());
        }
    }

    if (const auto track = getScrollbarTrackBounds(); !track.isEmpty())
    {
        const auto thumb = getScrollbarThumbBounds();
        drawSfzScrollbar (g, track.getX(), track.getY(), track.getWidth(), track.getHeight(), true, thumb.getY(),
                          thumb.getHeight(), scrollbarHover, scrollbarDragging, getAccentColour(),
                          palette::lightTeal);
    }
}
} // namespace orvella::ui
