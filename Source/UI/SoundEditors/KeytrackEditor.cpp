#include "KeytrackEditor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Palette.h"

#include "../../Document/SfzValueParsers.h"
#include "../../Model/MidiNoteName.h"
#include "../Common/UiRounding.h"
#include "FramedEditorBox.h"
#include "SoundEditorTexts.h"

namespace orvella::ui
{
std::optional<float> parseCentreNoteText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    auto note = sfz::parseNoteNumber (trimmed).value_or (trimmed.getIntValue());
    return (float)juce::jlimit (0, 127, note) / 127.0f;
}

juce::String centreNoteText (float normalised)
{
    return midiNoteName (juce::jlimit (0, 127, roundHalfAwayFromZero (normalised * 127.0)));
}

KeytrackLine computeKeytrackLine (int width, int height, float scale, float amount, float centreNote) noexcept
{
    const auto s = clampUiScale (scale);
    const auto gw = juce::jmax (0.0f, (float)width - 8.0f * s);
    auto gh = juce::jmax (0.0f, (float)height - 8.0f * s);
    gh -= juce::jmin (gh, 26.0f * s);
    gh -= juce::jmin (gh, 4.0f * s);
    const auto x0 = 12.0f * s, y0 = 12.0f * s;
    const auto ph = juce::jmax (0.0f, gh - 16.0f * s);
    const auto pw = juce::jmax (0.0f, gw - 16.0f * s);
    const auto cy = y0 + ph / 2.0f;
    const auto t = ph * 0.42f * juce::jlimit (-1.0f, 1.0f, amount);
    const auto cx = x0 + pw * centreNote;
    return { { x0, juce::jlimit (y0, y0 + ph, cy + t) }, { cx, cy }, { x0 + pw, juce::jlimit (y0, y0 + ph, cy - t) } };
}

KeytrackEditor::KeytrackEditor()
{
    // The line and the centre field read the accent from here; the text comes from the panel the editors
    // share, unless one is given its own.
    setAccentColour (palette::neutralGrey);
    addAndMakeVisible (centreControl);
    centreControl.setDefaultValue (64.0f / 127.0f);
    centreControl.setValue (64.0f / 127.0f, juce::dontSendNotification);
    centreControl.setValueText (midiNoteName (64));
    centreControl.setTextConverters ([] (float v) { return centreNoteText (v); },
                                     [] (const juce::String& text) { return parseCentreNoteText (text); });
    centreControl.onValueChange = [this] (float v)
    {
        centre = juce::jlimit (0.0f, 1.0f, v);
        centreControl.setValueText (centreNoteText (centre));
        repaint();
        if (!suppressNotify && onChange)
            onChange();
    };
}

void KeytrackEditor::setCentreNote (float v)
{
    const juce::ScopedValueSetter<bool> quiet (suppressNotify, true);
    centre = juce::jlimit (0.0f, 1.0f, v);
    if (!juce::approximatelyEqual (centreControl.getValue(), centre))
    {
        centreControl.setValue (centre, juce::dontSendNotification);
        centreControl.repaint();
    }
    centreControl.setValueText (centreNoteText (centre));
    repaint();
}

void KeytrackEditor::setTrackAmount (float a)
{
    a = juce::jlimit (-1.0f, 1.0f, a);
    if (juce::approximatelyEqual (a, amount))
        return;
    amount = a;
    repaint();
}

void KeytrackEditor::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
    repaint();
}

void KeytrackEditor::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
    repaint();
}

void KeytrackEditor::resized()
{
    const auto s = findUiScale (*this);
    const juce::Rectangle<float> inner (4.0f * s, 4.0f * s, juce::jmax (0.0f, (float)getWidth() - 8.0f * s),
                                        juce::jmax (0.0f, (float)getHeight() - 8.0f * s));
    const auto stripHeight = juce::jmin (26.0f * s, inner.getHeight());
    centreControl.setBounds (inner.withTop (inner.getBottom() - stripHeight).toNearestInt());
}

std::unique_ptr<juce::AccessibilityHandler> KeytrackEditor::createAccessibilityHandler()
{
    const juce::Component::SafePointer<KeytrackEditor> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::image, {},
                                              [self]
                                              {
                                                  if (self == nullptr)
                                                      return juce::String();
                                                  return juce::String (juce::roundToInt (self->amount * 100.0f))
                                                         + " % around " + centreNoteText (self->centre);
                                              } });
}

void KeytrackEditor::paint (juce::Graphics& g)
{
    const auto s = findUiScale (*this);
    const auto c = isEnabled() ? findColour (SFZLookAndFeel::accentColourId, true) : palette::disabledText;
    const auto gx = 4.0f * s, gy = 4.0f * s;
    const auto gw = juce::jmax (0.0f, (float)getWidth() - 8.0f * s);
    auto gh = juce::jmax (0.0f, (float)getHeight() - 8.0f * s);
    gh -= juce::jmin (gh, 26.0f * s);
    gh -= juce::jmin (gh, 4.0f * s);
    if (gw <= 1.0f || gh <= 1.0f)
        return;

    g.setColour (palette::graphGrid);
    for (int i = 1; i <= 3; ++i)
        g.fillRect (roundHalfAwayFromZero (gx + (float)i * gw / 4.0f), (int)gy, 1, (int)gh);
    for (int i = 1; i <= 2; ++i)
        g.fillRect ((int)gx, roundHalfAwayFromZero (gy + (float)i * gh / 3.0f), (int)gw, 1);

    const auto line = computeKeytrackLine (getWidth(), getHeight(), s, amount, centre);
    g.setColour (c.withAlpha ((juce::uint8)0x38));
    g.drawLine (line.left.x, line.centre.y, line.right.x, line.centre.y, s);
    juce::Path path;
    path.startNewSubPath (line.left);
    path.lineTo (line.centre);
    path.lineTo (line.right);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x75));
    g.strokePath (path, juce::PathStrokeType (4.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (c);
    g.strokePath (path, juce::PathStrokeType (2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const auto dot = juce::Rectangle<float> (8.0f * s, 8.0f * s).withCentre (line.centre);
    g.setColour (c.withAlpha ((juce::uint8)0xd6));
    g.fillEllipse (dot);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x85));
    g.drawEllipse (dot, 1.2f * s);
}

KeytrackPanel::KeytrackPanel (juce::Colour accent) : SwitcherPanel (accent)
{
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setTitle (soundSectionName ((int)i) + " Key Tracking");
}

void KeytrackPanel::setValues (const KeytrackPanelState& state)
{
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setCentreNote (state.centres[i]);
    setVisibleEditor (state.visibleIndex);
}

KeytrackPanelState KeytrackPanel::getValues() const
{
    KeytrackPanelState state;
    for (size_t i = 0; i < editors.size(); ++i)
        state.centres[i] = editors[i]->getCentreNote();
    state.visibleIndex = getVisibleEditor();
    return state;
}

} // namespace orvella::ui
