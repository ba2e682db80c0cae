#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

protected:
    /** A mouse move resolved to an item (0 when over nothing, after the hover zones): over nothing with a
        fly-out open, the grace period starts and the light stays; otherwise the item is lit at once. */
    void hoverItem (int item);

    static bool inRange (int value, int low, int high) noexcept { return value >= low && value <= high; }

private:
    void startGraceTimer();
};
} // namespace orvella::ui
