#include "EnvelopePanel.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "../Common/UiRounding.h"
#include "FramedEditorBox.h"

namespace orvella::ui
{
EnvelopePanel::EnvelopePanel (juce::Colour accent)
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight)
{
    editor.setAccentColour (accent);
    addAndMakeVisible (editor);
}

EnvelopePanel::~EnvelopePanel() = default;

void EnvelopePanel::setCaption (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed == caption)
        return;
    caption = trimmed;
    repaint();
}

void EnvelopePanel::setEnvelopeOverride (bool flag)
{
    if (flag == envelopeOverride)
        return;
    envelopeOverride = flag;
    repaint();
}

void EnvelopePanel::setDimmed (bool flag)
{
    if (flag == dimmed)
        return;
    dimmed = flag;
    editor.setAlpha (dimmed ? 0.38f : 1.0f);
    repaint();
}

void EnvelopePanel::resized()
{
    editor.setBounds (getLocalBounds());
}

void EnvelopePanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto s = getScale();
    drawFramedEditorBox (g, w, h);

    if (envelopeOverride)
    {
        g.setColour (palette::mixedEnvelope::veil);
        g.fillRoundedRectangle (1.0f, 1.0f, (float)juce::jmax (0, w - 2), (float)juce::jmax (0, h - 2), 8.0f);
        const auto i = roundHalfAwayFromZero (12.0 * s);
        const auto innerW = juce::jmax (0, w - 2 * i), innerH = juce::jmax (0, h - 2 * i);
        g.setColour (palette::mixedEnvelope::message);
        auto semiBold = editorFont (13.0f * s);
        semiBold.setTypefaceStyle ("SemiBold");
        g.setFont (semiBold);
        g.drawFittedText ("Regions have different envelopes", { i, i, innerW, innerH }, juce::Justification::centred,
                          1);
        const auto k = juce::jmin (innerH, roundHalfAwayFromZero (24.0 * s));
        g.setColour (palette::mixedEnvelope::hint);
        g.setFont (editorFont (10.5f * s));
        g.drawFittedText ("Edit to reset to group", { i, i + k, innerW, innerH - k }, juce::Justification::centred, 1);
    }

    if (caption.isNotEmpty())
    {
        const auto x = roundHalfAwayFromZero (9.0 * s);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x66));
        g.setFont (textFont (s));
        g.drawFittedText (caption,
                          { x, roundHalfAwayFromZero (6.0 * s), juce::jmax (0, w - 2 * x),
                            juce::jmax (0, roundHalfAwayFromZero (24.0 * s)) },
                          juce::Justification::topRight, 1);
    }
}
} // namespace orvella::ui
