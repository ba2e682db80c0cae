#include "UI/MainView/MainView.h"

namespace orvella::ui
{
// Library, file-menu and settings-menu callbacks.

void MainView::initialiseLibraryAndMenuCallbacks() {}
} // namespace orvella::ui
