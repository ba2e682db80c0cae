#include "UI/MainView/ProcessClipboards.h"

namespace orvella::ui
{
JUCE_IMPLEMENT_SINGLETON (ProcessClipboards)

ProcessClipboards::~ProcessClipboards()
{
    clearSingletonInstance();
}

ProcessClipboards& ProcessClipboards::get()
{
    return *getInstance();
}
} // namespace orvella::ui
