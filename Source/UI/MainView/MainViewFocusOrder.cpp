#include "UI/MainView/MainView.h"
#include "UI/SoundEditors/ModulationMatrixEditor.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
/** Tab and Shift-Tab through the view as it reads: the header row, the group list, the editor panel, its
    modulation matrices, then the modulators. Inside each of these the stock order holds (top to bottom, then
    left to right, panel by panel). The view's own controls over the editor's area (the external editor's
    button in its title row, the Library tab's table and search) read first there. */
class ViewFocusOrder final : public juce::ComponentTraverser
{
public:
    ViewFocusOrder (MainView& viewToOrder, FocusRing& ringToShow) : view (viewToOrder), ring (ringToShow) {}

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        const auto all = getAllComponents (parent);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        // The view's own list for the view and for the window around it: a wrap from the last control goes
        // back to the view's first, not to whatever else the window holds.
        if (parent != nullptr && parent != &view && !parent->isParentOf (&view))
            return stock.getAllComponents (parent);

        auto all = stock.getAllComponents (&view);
        std::stable_sort (all.begin(), all.end(),
                          [this] (juce::Component* a, juce::Component* b) { return rank (*a) < rank (*b); });
        return all;
    }

private:
    enum Rank
    {
        header,
        groupList,
        overEditor,
        editor,
        matrices,
        modulators,
    };

    int rank (juce::Component& c) const
    {
        const auto inside = [&c] (juce::Component* area) { return area != nullptr && area->isParentOf (&c); };
        if (inside (&view.getGroupsPanel()))
            return groupList;
        if (inside (view.getEditorPanel().getModulationPanel()))
            return modulators;
        if (inside (&view.getEditorPanel()))
        {
            for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
                if (dynamic_cast<ModulationMatrixEditor*> (p) != nullptr)
                    return matrices;
            return editor;
        }
        if (inside (&view.getHeaderPanel()) || inside (&view.getGroupSettingsPanel()))
            return header;
        // The view's own controls: those in the header row read with it, the rest over the editor's area.
        const auto bounds = view.getLocalArea (&c, c.getLocalBounds());
        return bounds.getCentreY() < view.getEditorPanel().getY() ? header : overEditor;
    }

    juce::Component* step (juce::Component* current, int direction)
    {
        ring.focusMovedByKeyboard();
        const auto all = getAllComponents (&view);
        if (all.empty())
            return nullptr;
        if (current == &view)
            return direction > 0 ? all.front() : all.back();
        // A part of a control (the label of a chooser) stands for the control.
        auto at = all.end();
        for (auto* c = current; c != nullptr && c != &view && at == all.end(); c = c->getParentComponent())
            at = std::find (all.begin(), all.end(), c);
        if (at == all.end())
            return nullptr;
        if (direction > 0)
            return std::next (at) == all.end() ? all.front() : *std::next (at);
        return at == all.begin() ? all.back() : *std::prev (at);
    }

    MainView& view;
    FocusRing& ring;
    juce::KeyboardFocusTraverser stock;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> MainView::createKeyboardFocusTraverser()
{
    return std::make_unique<ViewFocusOrder> (*this, focusRing);
}
} // namespace orvella::ui
