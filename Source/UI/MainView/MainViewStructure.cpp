#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// The instrument structure the engine holds, and the state reset of a new instrument.

void MainView::setInstrumentStructure (const InstrumentStructure& structure)
{
    instrumentStructure = structure;
}
void MainView::refreshInstrumentStructure (const InstrumentStructure& structure)
{
    instrumentStructure = structure;
}
void MainView::resetInstrumentState() {}
void MainView::setPlaybackMode (InstrumentPlaybackMode mode)
{
    playbackMode = mode;
    drumMode = mode == InstrumentPlaybackMode::Drums;
}
void MainView::setGroupRuntimeSettings (const juce::String&, const GroupRuntimeSettings&) {}
void MainView::setDrumNoteRuntimeSettings (int, const GroupRuntimeSettings&) {}
void MainView::setInstrumentFxState (const fx::FxState& state)
{
    instrumentFxState = state;
}
} // namespace orvella::ui
