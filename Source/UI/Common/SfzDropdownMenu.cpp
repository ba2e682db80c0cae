#include "UI/Common/SfzDropdownMenu.h"
#include "UI/Common/CommandTable.h"

namespace orvella::ui
{
std::unique_ptr<juce::AccessibilityHandler> SfzDropdownMenu::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::popupMenu);
}

void SfzDropdownMenu::setReaderEntries (std::vector<ReaderEntry> entries)
{
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the entries inside it
    readerItems.clear();
    for (auto& entry : entries)
    {
        AccessibleControl control;
        control.role = juce::AccessibilityRole::menuItem;
        control.title = std::move (entry.title);
        const auto command = entry.command;
        control.press = [this, command] { commands::invoke (*this, command); };
        control.isOn = std::move (entry.isMarked);
        auto item = std::make_unique<ReaderItem> (std::move (control));
        item->setBounds (entry.bounds);
        addAndMakeVisible (*item);
        readerItems.push_back (std::move (item));
    }
}

bool SfzDropdownMenu::hitTest (int x, int y)
{
    return getShownArea().containsPoint ({ x, y });
}

void SfzDropdownMenu::startGraceTimer()
{
    if (!isTimerRunning())
        startTimer (graceMs);
}

void SfzDropdownMenu::hoverItem (int item)
{
    if (item == 0 && isSubmenuOpen())
    {
        startGraceTimer();
        return;
    }

    stopTimer();
    if (item != hoveredItem)
    {
        hoveredItem = item;
        repaint();
    }
}

void SfzDropdownMenu::mouseExit (const juce::MouseEvent&)
{
    if (isSubmenuOpen())
    {
        startGraceTimer();
        return;
    }
    hoveredItem = 0;
    repaint();
}

void SfzDropdownMenu::timerCallback()
{
    stopTimer();
    hoveredItem = 0;
    repaint();
}
} // namespace orvella::ui
