#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Runtime settings leave the view here, once per runtime key.

void MainView::publishAllGroupRuntimeSettings() {}
void MainView::publishSelectedGroupRuntimeSettings() {}
juce::StringArray MainView::runtimeKeysForGroup (int) const
{
    return {};
}
void MainView::publishGroupEnabledState (int) {}
void MainView::publishAllGroupFxStates() {}
void MainView::publishCurrentGroupFxState() {}
void MainView::publishGroupFxState (int) {}
void MainView::publishInstrumentFxStates() {}
} // namespace orvella::ui
