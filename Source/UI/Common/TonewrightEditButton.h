#pragma once

#include "UI/Common/SfzClickableComponent.h"

namespace orvella::ui
{
/** The header button that hands the current instrument to the Tonewright sample editor (message thread): the
    embedded Tonewright icon and "Edit in Tonewright". Its owner enables it, sets its alpha and tooltip; the
    button calls nothing but onClick and does not look at its enabled state when painting. */
class TonewrightEditButton : public SfzClickableComponent
{
public:
    static constexpr const char* captionText = "Edit in Tonewright";

    /** Icon square and caption area in whole pixels. The icon keeps its size when the button is too narrow
        and overflows equally on both sides; the caption then has no width. */
    struct Layout
    {
        juce::Rectangle<int> icon;
        juce::Rectangle<int> caption;
    };

    static Layout computeLayout (int width, int height, float scale);

    TonewrightEditButton();

    bool isLit() const noexcept { return isHovered() || isPressed(); }
    bool hasIcon() const noexcept { return icon.isValid(); }

    void paintButton (juce::Graphics&, bool, bool) override;

private:
    juce::Image icon;
};
} // namespace orvella::ui
