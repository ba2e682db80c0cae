#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "UI/LibraryBrowser/LibraryBrowserActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
/** Where the category menu's boxes and rows lie in the covered component. */
struct BankMenuLayout
{
    juce::Rectangle<int> mainArea, submenuArea;
    std::vector<juce::Rectangle<int>> mainRows;    // one per CategoryMenuItem
    std::vector<juce::Rectangle<int>> submenuRows; // one per category, then "Create New Category..."
    juce::Rectangle<int> separator;                // empty without categories
};

/** Opens at the anchor, the submenu to its right, both flipped to the left when the submenu would leave
    the width, and moved up when they would leave the height. */
BankMenuLayout computeBankMenuLayout (juce::Point<int> anchor, float scale, int categoryCount, int width, int height);

/** The category menu laid over the window: draws and reports clicks, nothing more. */
class LibraryBankMenuDropdown final : public juce::Component
{
public:
    LibraryBankMenuDropdown (CategoryMenuModel model, juce::Point<int> anchor, float scale);

    std::function<void (const juce::String&)> onAddToCategory;
    std::function<void (juce::Rectangle<int>)> onCreateNewCategory;
    std::function<void()> onToggleStartup, onShowLocation, onOpenAsText, onLearnOrForgetProgramChange, onDismiss;
    std::function<void (int)> onMove; // 0 top, 1 position, 2 bottom

    const CategoryMenuModel& getModel() const noexcept { return model; }
    const BankMenuLayout& getLayout() const noexcept { return layout; }
    bool isSubmenuOpen() const noexcept { return submenuOpen; }

    /** A menu titled "Library Menu" that holds every row, the categories' too; a reader's press on one does
        what a click on it does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void pressAt (juce::Point<int>);
    void updateReaderItems();
    int mainRowAt (juce::Point<int>) const;
    int submenuRowAt (juce::Point<int>) const;

    CategoryMenuModel model;
    juce::Point<int> anchor;
    float scale;
    BankMenuLayout layout;
    bool submenuOpen = false;
    int hoveredItem = -1, hoveredCategory = -1;
    std::vector<std::unique_ptr<ReaderItem>> readerItems;
};
} // namespace orvella::ui
