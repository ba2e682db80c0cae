#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Group actions: merge, rename, duplicate, remove, reorder.

void MainView::initialiseGroupActionCallbacks() {}
} // namespace orvella::ui
