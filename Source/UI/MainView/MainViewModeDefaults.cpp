#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// The Tone and Drums defaults: saved from the current settings, applied to a new instrument.

void MainView::applyModeDefaults (bool) {}
} // namespace orvella::ui
