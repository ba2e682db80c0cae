#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/RowReorderState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
/** The layers of the drum note being edited: a column of named boxes selected with plain, Shift and Ctrl
    clicks and reordered by Ctrl-dragging; boxes slide into place after a drop and names too long for their
    box scroll sideways. The strip holds no instrument data besides the names it is given. */
class DrumLayerStrip : public juce::Component, public juce::Timer
{
public:
    using Clock = std::function<double()>;

    DrumLayerStrip();
    ~DrumLayerStrip() override;

    std::function<void (int focusIndex)> onFocusChanged;
    /** Raised before onFocusChanged after every selection change. */
    std::function<void (const std::vector<int>& selected, int focusIndex)> onSelectionChanged;
    /** A drop changed the order: the moved layers (old numbering) and where they now start. False refuses the
        move, and the strip takes back its names and selection so that it stays in step with its owner. */
    std::function<bool (const std::vector<int>& movedLayers, int insertPosition)> onLayersMoved;

    void setLayerNames (const juce::StringArray& names);
    const juce::StringArray& getLayerNames() const { return layerNames; }
    void setSelectedIndices (const std::vector<int>& indices, int focus);
    const std::vector<int>& getSelectedIndices() const { return selectedIndices; }
    int getFocusIndex() const { return focusIndex; }
    int getAnchorIndex() const { return anchorIndex; }
    float getScale() const;
    void updateAnimationTimer();
    /** Milliseconds of the clock the animations run on; tests step it by hand. */
    void setClock (Clock);

    int rowAt (juce::Point<int>) const;
    juce::Rectangle<int> rowBounds (int index) const;
    void selectSingle (int index);
    void selectRange (int index);
    void toggleSelected (int index);
    void notifySelectionChanged();
    void resetMarquee();

    bool hasOverflowingName() const;
    bool isAnimating() const;
    int getMarqueeOffset() const { return marqueeOffset; }
    int getMarqueePause() const { return marqueePause; }
    const RowReorderState& getReorderState() const { return reorder; }

    /** A list titled "Drum Layers"; each layer reads as an item by its name and selection, and a reader's press
        selects it alone, as a click does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    int scaled (float v) const;
    std::vector<juce::Rectangle<int>> allRowBounds() const;
    juce::Font nameFont() const;
    int measureName (const juce::String&) const;
    int marqueeGapWidth() const;
    bool overflows (int index) const;
    void clearDrag();
    void updateReaderItems();
    void paintLayerBox (juce::Graphics&, int index, juce::Rectangle<int> box, float alpha) const;
    double now() const;

    juce::StringArray layerNames;
    int focusIndex = 0;
    std::vector<int> selectedIndices;
    int anchorIndex = -1;
    int marqueeOffset = 0;
    int marqueePause = 0;
    double lastMarqueeStepMs = 0.0;
    RowReorderState reorder;
    Clock clock;
    std::vector<std::unique_ptr<ReaderItem>> readerItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumLayerStrip)
};
} // namespace orvella::ui
