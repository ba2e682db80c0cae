#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/UiScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
/** What the header's drop-downs share (message thread): the lit item, the fly-out that stays open while the
    mouse is over it or its hover zone, and the 100 ms grace period after leaving an open fly-out. A subclass
    says which item lies under the mouse and when a fly-out is open. */
class SfzDropdownMenu : public juce::Component, public juce::Timer
{
public:
    static constexpr int graceMs = 100;

    /** The lit item, or the item whose submenu is open; 0 for none. Owners may write it (and repaint). */
    int hoveredItem = 0;

    virtual bool isSubmenuOpen() const = 0;

    /** Clicks land on the drawn panels (and the zone that leads into an open fly-out) only: the rest of the
        component is empty room over the header, whose buttons stay clickable. */
    bool hitTest (int x, int y) override;

    /** The scale of the nearest component that holds one (findUiScale); a subclass builds its layout at it in
        resized(). */
    float getScale() const { return findUiScale (*this); }

    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** A menu named by its title (setTitle) that holds every entry a subclass lists, fly-outs' entries included,
        since a reader cannot rest the mouse on a row to open one. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** The main panel, and the open fly-out's panel with its hover zone. */
    virtual juce::RectangleList<int> getShownArea() const = 0;

    /** What a reader finds of one entry: its name, where its row is, the command a click on it invokes, and
        whether it is marked as the current choice (empty: it has no mark). */
    struct ReaderEntry
    {
        std::function<juce::String()> title;
        juce::Rectangle<int> bounds;
        juce::CommandID command = 0;
        std::function<bool()> isMarked;
    };
    /** Replaces the entries readers find, each an invisible item over its row; a reader's press invokes the
        entry's command as a click on the row does. */
    void setReaderEntries (std::vector<ReaderEntry>);

    /** A mouse move resolved to an item (0 when over nothing, after the hover zones): over nothing with a
        fly-out open, the grace period starts and the light stays; otherwise the item is lit at once. */
    void hoverItem (int item);

    static bool inRange (int value, int low, int high) noexcept { return value >= low && value <= high; }

private:
    void startGraceTimer();

    std::vector<std::unique_ptr<ReaderItem>> readerItems;
};
} // namespace orvella::ui
