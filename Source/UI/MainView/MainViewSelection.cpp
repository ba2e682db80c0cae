#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Group, note and region selection and the per-selection effect state.

void MainView::initialiseSelectionCallbacks() {}
void MainView::selectDrumNote (int) {}
void MainView::selectDrumNotes (int, const std::vector<int>&) {}
void MainView::selectFromMidiNote (int, bool, bool, juce::ModifierKeys) {}
void MainView::selectFromPlayedNotes (const std::vector<int>&) {}
void MainView::handleGroupSelectionChanged (int, bool, const std::vector<int>&) {}
void MainView::showSelectionSettings() {}
void MainView::updateSelectionTitles() {}
void MainView::updateMixedValueFlags() {}
void MainView::updateRoundRobinControls() {}
void MainView::refreshRegionTable() {}
void MainView::refreshLayerSelection() {}
void MainView::showGroupRack() {}
void MainView::updateGroupFxButtonText() {}
void MainView::updateDrumKeyboardNotes() {}
void MainView::updateSendKnobs() {}
fx::FxState& MainView::currentFxState()
{
    return instrumentFxState;
}
std::vector<RegionEditState> MainView::getSelectionRegions() const
{
    return {};
}
} // namespace orvella::ui
