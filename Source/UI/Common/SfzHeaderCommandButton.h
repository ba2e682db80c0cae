#pragma once

#include "UI/Common/SfzClickableComponent.h"

namespace orvella::ui
{
/** The editor's own command, toggle and tab button (message thread), painted by itself. The default look is a
    dark bevelled key for small commands inside panels; the header look is a flat gradient panel with a glowing
    border for the header commands and page tabs. Selected makes it a toggle or the current tab; the owner can
    force the highlight while a menu it opened is showing. It calls nothing but onClick. */
class SfzHeaderCommandButton : public SfzClickableComponent
{
public:
    explicit SfzHeaderCommandButton (const juce::String& label);

    void setLabel (const juce::String&);
    void setHeaderStyle(); // there is no way back to the default look
    /** The toggle state, set by the owner without a click; setToggleable makes screen readers hear it. */
    void setSelected (bool);
    void setHighlighted (bool);
    /** Sets the accent on this button alone (SFZLookAndFeel::accentColourId); without one it takes the nearest
        ancestor's that set one, else teal. */
    void setAccentColour (juce::Colour);
    juce::Colour getAccentColour() const;
    /** Sets the selected label's colour on this button alone (SFZLookAndFeel::controlTextColourId); without one
        it takes the nearest ancestor's that set one, else light teal. */
    void setSelectedTextColour (juce::Colour);
    juce::Colour getSelectedTextColour() const;

    const juce::String& getLabel() const noexcept { return label; }
    bool isHeaderStyle() const noexcept { return headerStyle; }
    bool isSelected() const noexcept { return getToggleState(); }
    /** Hovered, pressed or highlighted by the owner: drawn lit. */
    bool isLit() const noexcept { return isHovered() || isPressed() || highlighted; }

    /** The label's font height in pixels for a look, a label, a button width and a scale. */
    static float labelFontHeight (bool headerStyle, const juce::String& label, int width, float scale);

    /** The lines of a header-look label and the bold font height they are drawn at. */
    struct LabelLayout
    {
        juce::StringArray lines;
        float fontHeight = 0.0f;
    };

    /** How a header-look label fits its text area: two words one above the other, else one line, else two
        balanced lines, the first that fits at the nominal height; when none fits, the one that needs the least
        step down, at the height that fits. */
    static LabelLayout layoutHeaderLabel (const juce::String& label, juce::Rectangle<int> textArea,
                                          float nominalHeight);
    /** The area a header-look label is fitted into. */
    juce::Rectangle<int> getHeaderLabelArea() const;

    void paintButton (juce::Graphics&, bool, bool) override;

private:
    void paintHeaderLook (juce::Graphics&);
    void paintDefaultLook (juce::Graphics&);

    juce::String label;
    bool highlighted = false;
    bool headerStyle = false;
};

/** The light bevel inside a key of width x height with body corner 4 x scale: a lit top-left arc, top and left
    edges fading from light to dark, and half arcs fading out at the top-right and bottom-left. */
void drawButtonBevel (juce::Graphics&, int width, int height, float scale, float strokeWidth, juce::Colour light,
                      juce::Colour dark);
} // namespace orvella::ui
