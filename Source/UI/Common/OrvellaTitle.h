#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** The header's word mark (message thread): a bold run filled with a cyan-to-green gradient followed by a
    regular white run, in the embedded Montserrat faces. */
class OrvellaTitle : public juce::Component
{
public:
    static constexpr const char* boldRun = "Orvella";
    static constexpr const char* regularRun = "Sampler";

    OrvellaTitle();

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const { return findUiScale (*this); }

    /** Width of the bold run as drawn; the gradient spans it. */
    float getBoldRunWidth() const;
    /** Width of both runs at the full size of the current scale. */
    float getNaturalWidth() const;
    /** The share of the full size the title is drawn at: 1, or less where its width cannot hold it. */
    float getFitFactor() const;

    void paint (juce::Graphics&) override;

private:
};
} // namespace orvella::ui
