#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The editor-wide look-and-feel: palette colours for the standard widgets, Montserrat as the default
    typeface (served from the embedded faces), and the editor's scrollbars, buttons, text editors, choosers
    and window title bar. Message thread only; stateless after construction. */
class SFZLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Orvella's own colours. A panel sets one on itself once; the controls inside it read it with
        findColour (id, true), so the nearest ancestor that set it wins and this look-and-feel holds the default. */
    enum ColourIds
    {
        accentColourId = 0x2f0f001, ///< a panel's accent: its knobs' arcs and its toggles' lit options
        controlTextColourId = 0x2f0f002, ///< the captions and values of those controls
        fieldAccentColourId = 0x2f0f003, ///< the outline and fill of the dragged value fields
        filterToggleAccentColourId = 0x2f0f004 ///< the lit option of the filter type and slope switches
    };

    /** The colour of the nearest component, from this one up, that set one, else the fallback: for controls
        whose own default is not the look-and-feel's. */
    static juce::Colour findSetColour (const juce::Component&, int colourId, juce::Colour fallback);

    SFZLookAndFeel();

    /** Fonts asking for Montserrat (or the default sans-serif name) or the Bitcount family get the embedded
        faces; JUCE 7 on Linux would otherwise fall back to a system face. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** Menus and choosers open inside the editor window they come from (findPopupHost), so they fit it or
        scroll at every size; JUCE would place them by the screen's room. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    /** A menu that scrolls keeps the entry the arrow keys light in view (JUCE moves the light only). */
    void preparePopupMenuWindow (juce::Component&) override;
    /** Filled solid (the colour itself stays translucent, or JUCE would paint the menu's corners white). */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** Nothing: a menu inside the window draws its own rounded outline, which JUCE's square frame would cross. */
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    /** A chooser's menu opens below or above it, its current value lit and in view. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    /** Component id of the group settings panel's portamento button, which gets a shaded look at the scale of
        the tree it sits in. */
    static constexpr const char* portamentoToggleId = "portamentoToggle";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFZLookAndFeel)
};
} // namespace orvella::ui
