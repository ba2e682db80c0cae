#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The rounded, titled card under every editor panel: a flat or gradient background, the glow border, a title
    at the top left and an optional secondary title. Derived panels place their children below
    getTitleHeight(). The panel reads its scale from the tree (findUiScale), as its controls do. */
class SFZPanel : public juce::Component
{
public:
    SFZPanel (juce::Colour background, juce::Colour outline, juce::Colour highlight);
    ~SFZPanel() override = default;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float getScale() const;

    /** The title drawn at the top left, which is also the title screen readers announce. */
    void setPanelTitle (const juce::String&);
    void setSecondaryTitle (const juce::String&);
    void setGradientColours (juce::Colour top, juce::Colour bottom);
    /** Where (0..1 of the height) the gradient reaches its bottom colour. */
    void setGradientSplit (float split);
    /** Switches the gradient background on; there is no way back to the flat fill. */
    void enableGradientBackground();

    juce::Font getTitleFont() const;
    int getTitleHeight() const;
    int getTitleInset() const;

protected:
    // Derived panels read and set these directly.
    juce::Colour backgroundColour;
    juce::Colour outlineColour;
    juce::Colour highlightColour;
    juce::Colour gradientTopColour;
    juce::Colour gradientBottomColour;
    juce::String title;
    juce::String secondaryTitle;
    juce::Colour secondaryTitleColour;
    bool showSecondaryTitle = true;
    /** 0 or less: the secondary title sits in the title row; above 0: it is centred in a band that reaches
        this many (scaled) pixels below the title row. */
    int secondaryTitleOffset = 0;
    bool gradientEnabled = false;
    float gradientSplit = 0.4f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFZPanel)
};
} // namespace orvella::ui
