#pragma once

#include "../Common/EnvelopeParameterControl.h"
#include "UI/Common/Palette.h"
#include "../Common/SFZPanel.h"
#include "SwitcherPanel.h"

#include <array>
#include <functional>
#include <memory>

namespace orvella::ui
{
/** The centre note (normalised 0..1, note = round (v x 127)) typed as a note name or a number. */
std::optional<float> parseCentreNoteText (const juce::String&);
juce::String centreNoteText (float normalised);

/** The tracking line of a key-tracking graph: its left end, the centre point and its right end. */
struct KeytrackLine
{
    juce::Point<float> left, centre, right;
};

/** The line for an amount (-1..1) and a centre (0..1) in an editor of the size. */
KeytrackLine computeKeytrackLine (int width, int height, float scale, float amount, float centre) noexcept;

/** One section's key tracking: a graph of the tracking line around its centre note and the "Center Note"
    field. The amount is only shown; the centre is edited. */
class KeytrackEditor : public juce::Component
{
public:
    KeytrackEditor();

    std::function<void()> onChange;

    void setCentreNote (float normalised);
    float getCentreNote() const noexcept { return centre; }
    void setTrackAmount (float);
    float getTrackAmount() const noexcept { return amount; }
    /** Held on the editor (SFZLookAndFeel::accentColourId for the line, fieldAccentColourId and
        controlTextColourId for the centre field), which read them from there; without a text colour of its own
        the field takes the nearest ancestor's. */
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);
    EnvelopeParameterControl& getCentreControl() noexcept { return centreControl; }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** A graph titled by its owner: its value the tracking amount and the centre note. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    float amount = 0.0f;
    float centre = 64.0f / 127.0f;
    bool suppressNotify = false;
    EnvelopeParameterControl centreControl{ "Center Note" };
};

struct KeytrackPanelState
{
    std::array<float, 3> centres{ 64.0f / 127.0f, 64.0f / 127.0f, 64.0f / 127.0f };
    int visibleIndex = 0;
};

/** The framed box holding the amp, filter and pitch key-tracking editors, one visible at a time. */
class KeytrackPanel : public SwitcherPanel<KeytrackEditor, 3>
{
public:
    explicit KeytrackPanel (juce::Colour accent);

    void setValues (const KeytrackPanelState&);
    KeytrackPanelState getValues() const;
};
} // namespace orvella::ui
