#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Region edits from the editor panel's table.

void MainView::initialiseRegionEditCallbacks() {}
} // namespace orvella::ui
