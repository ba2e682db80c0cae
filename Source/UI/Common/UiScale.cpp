#include "UI/Common/UiScale.h"

#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
const juce::Identifier scaleProperty{ "orvellaUiScale" };
}

bool setUiScale (juce::Component& component, float scale)
{
    const auto clamped = clampUiScale (scale);
    auto& properties = component.getProperties();
    if (const auto* value = properties.getVarPointer (scaleProperty))
        if (juce::approximatelyEqual (static_cast<float> (static_cast<double> (*value)), clamped))
            return false;
    properties.set (scaleProperty, clamped);
    return true;
}

float findUiScale (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (scaleProperty))
            return static_cast<float> (static_cast<double> (*value));
    return 1.0f;
}

void layOutDescendantsAgain (juce::Component& component)
{
    // A child's resized() may add or remove children, so walk a snapshot through safe pointers.
    juce::Array<juce::Component::SafePointer<juce::Component>> children;
    for (auto* child : component.getChildren())
        children.add (child);
    for (auto& child : children)
    {
        if (child == nullptr)
            continue;
        child->resized();
        child->repaint();
        if (child != nullptr)
            layOutDescendantsAgain (*child);
    }
}

void applyUiScale (juce::Component& component, float scale)
{
    if (!setUiScale (component, scale))
        return;
    component.resized();
    component.repaint();
    layOutDescendantsAgain (component);
}
} // namespace orvella::ui
