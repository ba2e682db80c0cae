#include "UI/Common/UiScale.h"

#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
const juce::Identifier scaleProperty{ "orvellaUiScale" };
}

void setUiScale (juce::Component& component, float scale)
{
    component.getProperties().set (scaleProperty, clampUiScale (scale));
}

float findUiScale (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (scaleProperty))
            return static_cast<float> (static_cast<double> (*value));
    return 1.0f;
}
} // namespace orvella::ui
