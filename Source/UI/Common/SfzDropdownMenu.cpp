#include "UI/Common/SfzDropdownMenu.h"

namespace orvella::ui
{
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
