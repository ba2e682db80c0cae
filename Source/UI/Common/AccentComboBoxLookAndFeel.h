#pragma once

#include "UI/Common/SFZLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The editor's look-and-feel with its choosers, popup menus and scrollbars tinted with one accent colour (a
    section or rack colour). A chooser draws at the scale of the tree it sits in (findUiScale), a menu at that of
    the component it was opened from (PopupMenu::Options::withTargetComponent; a combo box sets itself). Owned
    by the panel that uses it; must outlive its boxes and menus. */
class AccentComboBoxLookAndFeel : public SFZLookAndFeel
{
public:
    AccentComboBoxLookAndFeel();

    /** Stores the accent and derives the chooser and menu colours from it. */
    void setAccentColour (juce::Colour accent);
    juce::Colour getAccentColour() const { return accent; }

    /** The scale a menu draws and measures at: that of its target component. JUCE drops the target from a
        submenu's options, so a menu without one takes the target of the last menu that had one (the menu it
        came from, which opened first); 1 when there never was one. */
    float getMenuScale (const juce::PopupMenu::Options&);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;
    /** JUCE asks for it without options (a section header): the font of the menu last opened. */
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Text fields inside an accented panel (a group's name while renamed) draw with their own colours.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

protected:
    /** The text an item shows and is measured by; the item's own by default. */
    virtual juce::String getMenuItemText (const juce::String& text) const { return text; }

private:
    juce::Colour accent;
    juce::Component::SafePointer<juce::Component> lastMenuTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccentComboBoxLookAndFeel)
};
} // namespace orvella::ui
