#include "UI/Groups/DrumLayerStrip.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "UI/Groups/GroupListLayout.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr int marqueeStepMs = 120;
constexpr int animationTickMs = 16;
} // namespace

DrumLayerStrip::DrumLayerStrip()
{
    setInterceptsMouseClicks (true, false);
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the layers inside it
}

DrumLayerStrip::~DrumLayerStrip()
{
    stopTimer();
}

std::unique_ptr<juce::AccessibilityHandler> DrumLayerStrip::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::list, [] { return juce::String ("Drum Layers"); } });
}

void DrumLayerStrip::updateReaderItems()
{
    const auto count = (size_t)layerNames.size();
    while (readerItems.size() > count)
        readerItems.pop_back();
    while (readerItems.size() < count)
    {
        const int index = (int)readerItems.size();
        AccessibleControl item;
        item.role = juce::AccessibilityRole::listItem;
        item.title = [this, index] { return layerNames[index]; };
        item.isSelected = [this, index]
        { return std::find (selectedIndices.begin(), selectedIndices.end(), index) != selectedIndices.end(); };
        item.press = [this, index]
        {
            if (index >= layerNames.size())
                return;
            clearDrag();
            selectSingle (index);
            notifySelectionChanged();
        };
        readerItems.push_back (std::make_unique<ReaderItem> (std::move (item)));
        addAndMakeVisible (*readerItems.back());
    }
    const auto bounds = allRowBounds();
    for (size_t i = 0; i < readerItems.size() && i < bounds.size(); ++i)
        readerItems[i]->setBounds (bounds[i]);
}

void DrumLayerStrip::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

double DrumLayerStrip::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

float DrumLayerStrip::getScale() const
{
    return findUiScale (*this);
}

int DrumLayerStrip::scaled (float v) const
{
    return scaledLength (v, getScale());
}

juce::Rectangle<int> DrumLayerStrip::rowBounds (int index) const
{
    return { scaled (2.0f), index * (scaled (28.0f) + scaled (7.0f)) + scaled (6.0f),
             std::max (0, std::min (scaled (111.0f), getWidth() - 2 * scaled (2.0f))), scaled (28.0f) };
}

std::vector<juce::Rectangle<int>> DrumLayerStrip::allRowBounds() const
{
    std::vector<juce::Rectangle<int>> rows;
    for (int i = 0; i < layerNames.size(); ++i)
        rows.push_back (rowBounds (i));
    return rows;
}

juce::Font DrumLayerStrip::nameFont() const
{
    return editorFont (12.0f * getScale(), true);
}

int DrumLayerStrip::measureName (const juce::String& text) const
{
    return (int)std::ceil (nameFont().getStringWidthFloat (text)) + scaled (2.0f);
}

int DrumLayerStrip::marqueeGapWidth() const
{
    return std::max (1, measureName ("     "));
}

bool DrumLayerStrip::overflows (int index) const
{
    const int room = std::max (0, rowBounds (index).getWidth() - 2 * scaled (3.0f));
    return room < measureName (layerNames[index]);
}

bool DrumLayerStrip::hasOverflowingName() const
{
    for (int i = 0; i < layerNames.size(); ++i)
        if (overflows (i))
            return true;
    return false;
}

bool DrumLayerStrip::isAnimating() const
{
    return !reorder.offsets.empty() && now() < reorder.offsetsTimeMs + reorderSettleMs;
}

void DrumLayerStrip::clearDrag()
{
    reorder.pressedRow = reorder.insertionIndex = -1;
    reorder.active = false;
    reorder.draggedRows.clear();
    reorder.rows.clear();
}

void DrumLayerStrip::setLayerNames (const juce::StringArray& names)
{
    if (names != layerNames)
    {
        clearDrag();
        reorder.offsets.clear();
        layerNames = names;
    }
    const int count = layerNames.size();
    if (focusIndex < 0 || focusIndex >= count)
        focusIndex = -1;
    selectedIndices.erase (std::remove_if (selectedIndices.begin(), selectedIndices.end(),
                                           [count] (int i) { return i < 0 || i >= count; }),
                           selectedIndices.end());
    if (selectedIndices.empty())
        focusIndex = -1;
    setVisible (count > 0);
    updateReaderItems();
    resetMarquee();
    updateAnimationTimer();
    repaint();
}

void DrumLayerStrip::setSelectedIndices (const std::vector<int>& indices, int focus)
{
    const int count = layerNames.size();
    selectedIndices.clear();
    for (int i : indices)
        if (i >= 0 && i < count &&
            std::find (selectedIndices.begin(), selectedIndices.end(), i) == selectedIndices.end())
            selectedIndices.push_back (i);
    focusIndex = (focus >= 0 && focus < count) ? focus : (selectedIndices.empty() ? -1 : selectedIndices.front());
    anchorIndex = focusIndex;
    repaint();
}

void DrumLayerStrip::updateAnimationTimer()
{
    const bool animating = isAnimating();
    if (isShowing() && (animating || hasOverflowingName()))
    {
        const int period = animating ? animationTickMs : marqueeStepMs;
        if (!isTimerRunning() || getTimerInterval() != period)
            startTimer (period);
    }
    else
    {
        stopTimer();
    }
}

int DrumLayerStrip::rowAt (juce::Point<int> p) const
{
    for (int i = 0; i < layerNames.size(); ++i)
        if (rowBounds (i).contains (p))
            return i;
    return -1;
}

void DrumLayerStrip::selectSingle (int index)
{
    focusIndex = anchorIndex = index;
    selectedIndices = { index };
}

void DrumLayerStrip::selectRange (int index)
{
    if (anchorIndex == -1)
        anchorIndex = focusIndex != -1 ? focusIndex : index;
    selectedIndices.clear();
    for (int i = std::min (anchorIndex, index); i <= std::max (anchorIndex, index); ++i)
        selectedIndices.push_back (i);
    focusIndex = index;
}

void DrumLayerStrip::toggleSelected (int index)
{
    const auto found = std::find (selectedIndices.begin(), selectedIndices.end(), index);
    if (found == selectedIndices.end())
    {
        selectedIndices.push_back (index);
        std::sort (selectedIndices.begin(), selectedIndices.end());
        focusIndex = anchorIndex = index;
        return;
    }
    selectedIndices.erase (found);
    if (focusIndex == index)
        focusIndex = selectedIndices.empty() ? -1 : selectedIndices.back();
    if (anchorIndex == index)
        anchorIndex = focusIndex;
}

void DrumLayerStrip::notifySelectionChanged()
{
    repaint();
    if (onSelectionChanged)
        onSelectionChanged (selectedIndices, focusIndex);
    if (onFocusChanged)
        onFocusChanged (focusIndex);
}

void DrumLayerStrip::resetMarquee()
{
    marqueeOffset = 0;
    marqueePause = 8;
    lastMarqueeStepMs = 0.0;
}

void DrumLayerStrip::mouseDown (const juce::MouseEvent& e)
{
    clearDrag();
    const int index = rowAt (e.getPosition());
    if (index < 0)
        return;

    if (e.mods.isShiftDown())
    {
        selectRange (index);
        notifySelectionChanged();
    }
    else if (e.mods.isCommandDown())
    {
        // The strip drags the pressed layer alone unless it is selected; the helper would add it to the selection.
        const bool pressedSelected =
            std::find (selectedIndices.begin(), selectedIndices.end(), index) != selectedIndices.end();
        reorder.beginDrag (allRowBounds(), index, pressedSelected ? selectedIndices : std::vector<int>{ index },
                           (float)e.position.y, e.mods, getScale());
        updateAnimationTimer();
        repaint();
    }
    else
    {
        selectSingle (index);
        notifySelectionChanged();
    }
}

void DrumLayerStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (reorder.pressedRow < 0)
        return;
    reorder.pointerY = (float)e.position.y;
    if (!reorder.active && roundHalfAwayFromZero (e.getDistanceFromDragStart()) <= reorder.dragThreshold)
        return;

    const bool starting = !reorder.active;
    reorder.active = true;
    reorder.updateInsertionIndex();
    if (starting &&
        std::find (selectedIndices.begin(), selectedIndices.end(), reorder.pressedRow) == selectedIndices.end())
    {
        selectSingle (reorder.pressedRow);
        notifySelectionChanged();
    }
    repaint();
}

void DrumLayerStrip::mouseUp (const juce::MouseEvent&)
{
    if (reorder.active)
    {
        const auto result = reorder.computeNewOrder();
        const auto previousNames = layerNames;
        const auto previousSelection = selectedIndices;
        const int previousFocus = focusIndex, previousAnchor = anchorIndex;
        const auto moved = reorder.draggedRows;

        juce::StringArray reordered;
        for (int row : result.order)
            reordered.add (layerNames[row]);
        layerNames = reordered;

        const auto newPosition = [&result] (int index)
        {
            const auto at = std::find (result.order.begin(), result.order.end(), index);
            return at == result.order.end() ? -1 : (int)std::distance (result.order.begin(), at);
        };
        focusIndex = newPosition (focusIndex);
        anchorIndex = newPosition (anchorIndex);
        for (auto& index : selectedIndices)
            index = newPosition (index);
        std::sort (selectedIndices.begin(), selectedIndices.end());

        reorder.updateOffsets (result.order, allRowBounds(), now());
        clearDrag();

        if (result.changed && onLayersMoved && !onLayersMoved (moved, result.insertPosition))
        {
            layerNames = previousNames;
            selectedIndices = previousSelection;
            focusIndex = previousFocus;
            anchorIndex = previousAnchor;
            reorder.offsets.clear();
        }
    }
    else if (reorder.pressedRow >= 0)
    {
        const int pressed = reorder.pressedRow;
        clearDrag();
        toggleSelected (pressed);
        notifySelectionChanged();
    }
    updateAnimationTimer();
    repaint();
}

void DrumLayerStrip::resized()
{
    updateReaderItems();
    reorder.setRows (allRowBounds());
    resetMarquee();
    updateAnimationTimer();
}

void DrumLayerStrip::timerCallback()
{
    const double t = now();
    if (!reorder.offsets.empty() && t >= reorder.offsetsTimeMs + reorderSettleMs)
        reorder.offsets.clear();
    if (!isAnimating())
        updateAnimationTimer();

    const bool overflow = hasOverflowingName();
    if (!overflow && !isAnimating())
        stopTimer();

    if (overflow && (lastMarqueeStepMs == 0.0 || t - lastMarqueeStepMs >= marqueeStepMs))
    {
        lastMarqueeStepMs = t;
        if (marqueePause > 0)
        {
            --marqueePause;
        }
        else
        {
            marqueeOffset += 3;
            int longest = 0;
            for (const auto& layerName : layerNames)
                longest = std::max (longest, measureName (layerName));
            if (marqueeOffset >= longest + marqueeGapWidth())
            {
                marqueeOffset = 0;
                marqueePause = 25;
            }
        }
    }
    repaint();
}

void DrumLayerStrip::paintLayerBox (juce::Graphics& g, int index, juce::Rectangle<int> box, float alpha) const
{
    const bool selected = std::find (selectedIndices.begin(), selectedIndices.end(), index) != selectedIndices.end();
    const auto top =
        (selected ? palette::plum.brighter (0.12f) : palette::raisedTop).withMultipliedAlpha (alpha);
    const auto bottom =
        (selected ? palette::plum.darker (0.72f) : palette::panelBackground).withMultipliedAlpha (alpha);
    const auto r = box.toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f * getScale());
    drawGlowBorder (g, r, juce::Colour (0x050505).withAlpha ((juce::uint8)roundHalfAwayFromZero (255.0 * alpha)),
                    juce::Colour (0x464646).withAlpha (0.8f * alpha), 1.0f, 4.0f * getScale());

    const int inset = scaled (3.0f);
    const juce::Rectangle<int> textArea (box.getX() + inset, box.getY() + inset,
                                         std::max (0, box.getWidth() - 2 * inset),
                                         std::max (0, box.getHeight() - 2 * inset));
    g.setColour (palette::text.withAlpha (0.8f * alpha));
    const auto& text = layerNames[index];
    const int width = measureName (text);
    if (width <= textArea.getWidth())
    {
        g.drawText (text, textArea, juce::Justification::centred, true);
        return;
    }
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (textArea);
    g.drawText (text,
                juce::Rectangle<int> (textArea.getX() - marqueeOffset, textArea.getY(), width + scaled (2.0f),
                                      textArea.getHeight()),
                juce::Justification::centredLeft, false);
}

void DrumLayerStrip::paint (juce::Graphics& g)
{
    if (layerNames.isEmpty())
        return;
    g.setFont (nameFont());
    const float eased = settleProgress (now() - reorder.offsetsTimeMs);
    for (int i = 0; i < layerNames.size(); ++i)
    {
        if (reorder.active && reorder.isDragged (i))
            continue;
        auto box = rowBounds (i);
        if ((size_t)i < reorder.offsets.size())
            box.translate (0, roundHalfAwayFromZero (reorder.offsets[(size_t)i] * (1.0f - eased)));
        paintLayerBox (g, i, box, 1.0f);
    }
    if (!reorder.active || reorder.pressedRow < 0)
        return;

    const int lift =
        roundHalfAwayFromZero (reorder.pointerY - reorder.grabOffset - (float)rowBounds (reorder.pressedRow).getY());
    for (int row : reorder.draggedRows)
        paintLayerBox (g, row, rowBounds (row).translated (0, lift), 0.88f);

    const int count = layerNames.size();
    const int at = std::max (0, reorder.insertionIndex);
    const int y = at < count ? rowBounds (at).getY() : rowBounds (count - 1).getBottom();
    drawReorderInsertionMarker (g, { 0, y, getWidth(), 0 }, palette::plum, getScale());
}
} // namespace orvella::ui
