#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Sound, round-robin, effect and tuning edits of the selection.

void MainView::initialiseSoundEditCallbacks() {}
} // namespace orvella::ui
