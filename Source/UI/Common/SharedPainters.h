#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stateless painters and stylings that give the editor's surfaces their look; any paint routine may call them.
namespace orvella::ui
{
/** The slim scrollbar: a dark rounded track and a rounded thumb whose opacity follows the mouse. */
void drawSfzScrollbar (juce::Graphics&, int x, int y, int width, int height, bool vertical, int thumbStart,
                       int thumbSize, bool mouseOver, bool mouseDown, juce::Colour thumbColour,
                       juce::Colour outlineColour);

/** A 1-pixel outline with a light bevel along the top and left inner edges that fades towards the top-right
    and bottom-left corners. Only the alpha of the highlight colour is used. */
void drawGlowBorder (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                     float thickness, float corner);

// The strokes of the glow border's bevel, each on its own (same parameters as drawGlowBorder).
void drawGlowTopLeftArc (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                         float thickness, float corner);
void drawGlowTopEdge (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                      float thickness, float corner);
void drawGlowLeftEdge (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                       float thickness, float corner);
void drawGlowTopRightFade (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                           float thickness, float corner);
void drawGlowBottomLeftFade (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour outline,
                             juce::Colour highlight, float thickness, float corner);

/** A dark teal radial-gradient panel whose light sits focusDrop x height below its bottom edge. */
void drawGradientPanel (juce::Graphics&, juce::Rectangle<float> bounds, float focusDrop);

/** The elliptical radial gradient of drawGradientPanel, sized so that it reaches every corner. */
void drawRadialGradientFill (juce::Graphics&, juce::Rectangle<float> bounds, juce::Point<float> focus,
                             juce::Colour centre, juce::Colour outer);

/** A vertically shaded rounded panel with the standard glow border. */
void drawShadedPanel (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour top, juce::Colour bottom,
                      float stopPosition, float stopMix);
void drawDefaultShadedPanel (juce::Graphics&, juce::Rectangle<float> bounds);

/** A flat rounded panel with a glow border of the given colours. */
void drawAccentPanel (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour outline,
                      juce::Colour highlight, float thickness);

/** The dark frame behind a table. */
void drawTableFrame (juce::Graphics&, juce::Rectangle<int> bounds, float scale);

/** A round sort badge with a chevron at the right of a table header cell. */
void drawSortIndicator (juce::Graphics&, juce::Rectangle<int> headerCell, juce::Colour colour, bool ascending,
                        float scale);

/** Gives a chooser the look-and-feel (when it has another) and the shared chooser colours. */
void styleComboBox (juce::ComboBox&, juce::LookAndFeel&);

/** A centred bold caption: the text, "Montserrat" bold 14 x scale, squeezed down to 0.72 at most. */
void styleFieldLabel (juce::Label&, const juce::String& text, float scale);
} // namespace orvella::ui
