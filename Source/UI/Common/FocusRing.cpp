#include "UI/Common/FocusRing.h"

#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
// Moves, resizes and hides of the control or of any panel it sits in place the ring again.
class FocusRing::Watcher final : public juce::ComponentMovementWatcher
{
public:
    Watcher (juce::Component& watched, FocusRing& ringToPlace) : juce::ComponentMovementWatcher (&watched), ring (ringToPlace) {}

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override { ring.update(); }
    void componentPeerChanged() override { ring.update(); }
    void componentVisibilityChanged() override { ring.update(); }

private:
    FocusRing& ring;
};

class FocusRing::PressListener final : public juce::MouseListener
{
public:
    explicit PressListener (FocusRing& ringToHide) : ring (ringToHide) {}
    void mouseDown (const juce::MouseEvent&) override { ring.pressed(); }

private:
    FocusRing& ring;
};

FocusRing::FocusRing (juce::Component& owner) : area (owner), pressListener (std::make_unique<PressListener> (*this))
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
    area.addChildComponent (this);
    area.addMouseListener (pressListener.get(), true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    area.removeMouseListener (pressListener.get());
    watcher.reset();
}

void FocusRing::focusMovedByKeyboard()
{
    keyboardNavigation = true;
}

void FocusRing::pressed()
{
    keyboardNavigation = false;
    setVisible (false);
}

int FocusRing::getThickness() const
{
    return scaledLength (2.0f, findUiScale (area));
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    // A window system's late focus event hands the focus to the window around the area, taking it from the
    // control that held it, and Tab then goes nowhere: the control takes it back.
    if (auto* held = target.getComponent(); held != nullptr && focused != nullptr && focused->isParentOf (&area) &&
                                            held->isShowing())
    {
        held->grabKeyboardFocus();
        return;
    }
    follow (focused);
}

void FocusRing::follow (juce::Component* focused)
{
    if (focused == this || focused == &area || (focused != nullptr && !area.isParentOf (focused)))
        focused = nullptr;
    if (focused != target.getComponent())
    {
        watcher.reset();
        target = focused;
        if (focused != nullptr)
            watcher = std::make_unique<Watcher> (*focused, *this);
    }
    update();
}

juce::Rectangle<int> FocusRing::visibleBoundsOf (juce::Component& c) const
{
    // The part of the control its panels leave in view (a scrolled list hides some of its rows).
    auto visible = area.getLocalArea (&c, c.getLocalBounds());
    for (auto* parent = c.getParentComponent(); parent != nullptr && parent != &area; parent = parent->getParentComponent())
        visible = visible.getIntersection (area.getLocalArea (parent, parent->getLocalBounds()));
    return visible;
}

void FocusRing::update()
{
    auto* focused = target.getComponent();
    if (!keyboardNavigation || focused == nullptr || !focused->isShowing())
    {
        setVisible (false);
        return;
    }

    const auto controlBounds = area.getLocalArea (focused, focused->getLocalBounds());
    const auto visible = visibleBoundsOf (*focused);
    if (visible.isEmpty())
    {
        setVisible (false);
        return;
    }

    // Just outside the control, so it covers none of the control's own drawing.
    const auto t = getThickness();
    const auto ring = controlBounds.expanded (t).getIntersection (visible.expanded (t)).getIntersection (area.getLocalBounds());
    setBounds (ring);
    targetInRing = controlBounds - ring.getPosition();

    // Above the panel that holds the control, below whatever was put above that panel (a menu, a dialog).
    auto* panel = focused;
    while (panel->getParentComponent() != &area)
        panel = panel->getParentComponent();
    const auto index = area.getIndexOfChildComponent (panel);
    if (auto* above = area.getChildComponent (index + 1); above != nullptr && above != this)
        toBehind (above);
    else if (above == nullptr)
        toFront (false);

    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    const auto t = static_cast<float> (getThickness());
    g.setColour (palette::focusRing);
    g.drawRoundedRectangle (targetInRing.toFloat().expanded (t * 0.5f), t * 1.5f, t);
}
} // namespace orvella::ui
