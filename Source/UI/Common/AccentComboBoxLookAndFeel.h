#pragma once

#include "UI/Common/SFZLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The editor's look-and-feel with its choosers, popup menus and scrollbars tinted with one accent colour (a
    section or rack colour) and scaled with the UI. Owned by the panel that uses it; must outlive its boxes and
    menus. */
class AccentComboBoxLookAndFeel : public SFZLookAndFeel
{
public:
    AccentComboBoxLookAndFeel();

    /** Stores the accent and derives the chooser and menu colours from it. */
    void setAccentColour (juce::Colour accent);
    juce::Colour getAccentColour() const { return accent; }

    void setScale (float newScale);
    float getScale() const { return scale; }

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Text fields inside an accented panel (a group's name while renamed) draw with their own colours.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

private:
    juce::Colour accent;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccentComboBoxLookAndFeel)
};
} // namespace orvella::ui
