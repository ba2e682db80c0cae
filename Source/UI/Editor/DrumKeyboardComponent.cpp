#include "UI/Editor/DrumKeyboardComponent.h"
#include "UI/Common/Palette.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
int clampNote (int note)
{
    return std::clamp (note, 0, 127);
}
} // namespace

DrumKeyboardComponent::DrumKeyboardComponent (juce::MidiKeyboardState& keyboardState,
                                              juce::KeyboardComponentBase::Orientation keyOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyOrientation)
{
    availableNotes.fill (true);
    setAvailableRange (0, 127);
    setOctaveForMiddleC (4);
    setScrollButtonsVisible (false);
}

DrumKeyboardComponent::~DrumKeyboardComponent() = default;

std::unique_ptr<DrumNoteKeyboard> makeDrumListKeyboard (juce::MidiKeyboardState& state)
{
    return std::make_unique<DrumKeyboardComponent> (state, juce::KeyboardComponentBase::verticalKeyboardFacingLeft);
}

void DrumKeyboardComponent::setCallbacks (Callbacks callbacks)
{
    onNoteSelected = std::move (callbacks.noteSelected);
    onSelectionChanged = std::move (callbacks.selectionChanged);
    onKeyRightClicked = std::move (callbacks.keyRightClicked);
    onNoteOn = std::move (callbacks.noteOn);
    onNoteOff = std::move (callbacks.noteOff);
}

bool DrumKeyboardComponent::isSelected (int note) const
{
    return std::find (selectedNotes.begin(), selectedNotes.end(), note) != selectedNotes.end();
}

bool DrumKeyboardComponent::isNoteAvailable (int note) const
{
    return note >= 0 && note < 128 && availableNotes[(size_t)note];
}

void DrumKeyboardComponent::report()
{
    if (onSelectionChanged)
        onSelectionChanged (focusNote, selectedNotes);
    else if (onNoteSelected)
        onNoteSelected (focusNote);
}

void DrumKeyboardComponent::selectNote (int note, bool notify)
{
    note = clampNote (note);
    if (focusNote == note && selectedNotes.size() == 1 && selectedNotes.front() == note)
        return;
    focusNote = anchorNote = note;
    selectedNotes = { note };
    repaint();
    if (notify)
        report();
}

void DrumKeyboardComponent::setSelectedNotes (const std::vector<int>& notes, int focus)
{
    selectedNotes.clear();
    for (int note : notes)
        if (!isSelected (clampNote (note)))
            selectedNotes.push_back (clampNote (note));
    if (selectedNotes.empty())
        selectedNotes.push_back (clampNote (focus));
    focusNote = isSelected (clampNote (focus)) ? clampNote (focus) : selectedNotes.front();
    anchorNote = focusNote;
    std::sort (selectedNotes.begin(), selectedNotes.end());
    repaint();
}

void DrumKeyboardComponent::setAvailableNotes (const std::vector<int>& notes)
{
    availableNotes.fill (false);
    for (int note : notes)
        if (note >= 0 && note < 128)
            availableNotes[(size_t)note] = true;
    repaint();
}

void DrumKeyboardComponent::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    repaint();
}

float DrumKeyboardComponent::velocityAt (const juce::MouseEvent& e)
{
    const auto at = getNoteAndVelocityAtPosition (e.getEventRelativeTo (this).position);
    return std::clamp (at.velocity, 1.0f / 127.0f, 1.0f);
}

void DrumKeyboardComponent::releasePressedNote()
{
    const int note = pressedNote;
    pressedNote = -1;
    if (note >= 0 && onNoteOff)
        onNoteOff (note);
}

bool DrumKeyboardComponent::mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (!isSelected (clampNote (midiNoteNumber)))
            selectNote (midiNoteNumber, true);
        if (onKeyRightClicked)
            onKeyRightClicked (midiNoteNumber, e.getScreenPosition());
        return false;
    }

    const int n = clampNote (midiNoteNumber);
    if (e.mods.isShiftDown())
    {
        selectedNotes.clear();
        for (int note = std::min (n, anchorNote); note <= std::max (n, anchorNote); ++note)
            selectedNotes.push_back (note);
        focusNote = n;
    }
    else if (e.mods.isCommandDown() && multiSelectEnabled)
    {
        const auto found = std::find (selectedNotes.begin(), selectedNotes.end(), n);
        if (found != selectedNotes.end())
            selectedNotes.erase (found);
        else
            selectedNotes.push_back (n);
        if (selectedNotes.empty())
            selectedNotes.push_back (n);
        std::sort (selectedNotes.begin(), selectedNotes.end());
        if (isSelected (n))
            focusNote = anchorNote = n;
        else
        {
            focusNote = selectedNotes.front();
            anchorNote = n;
        }
    }
    else
    {
        focusNote = anchorNote = n;
        selectedNotes = { n };
    }
    std::sort (selectedNotes.begin(), selectedNotes.end());
    repaint();
    report();

    // A press while another key still sounds (a second button) must not leave that key hanging.
    releasePressedNote();
    pressedNote = midiNoteNumber;
    if (onNoteOn)
        onNoteOn (midiNoteNumber, velocityAt (e));
    return true;
}

bool DrumKeyboardComponent::mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e)
{
    if (!e.mods.isShiftDown() && !e.mods.isCommandDown())
        selectNote (midiNoteNumber, true);
    if (midiNoteNumber == pressedNote)
        return true;
    releasePressedNote();
    pressedNote = midiNoteNumber;
    if (onNoteOn)
        onNoteOn (midiNoteNumber, velocityAt (e));
    return true;
}

void DrumKeyboardComponent::mouseUpOnKey (int, const juce::MouseEvent&)
{
    releasePressedNote();
}

void DrumKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    releasePressedNote();
    juce::MidiKeyboardComponent::mouseUp (e); // releases the key in the state, then mouseUpOnKey
}

void DrumKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    releasePressedNote();
    juce::MidiKeyboardComponent::mouseExit (e);
}

void DrumKeyboardComponent::paintNoteState (int note, juce::Graphics& g, juce::Rectangle<float> area, bool black)
{
    if (!isNoteAvailable (note))
    {
        g.setColour (black ? palette::drumKeys::unavailableBlack : palette::drumKeys::unavailableWhite);
        g.fillRect (area);
        g.setColour (black ? palette::drumKeys::unavailableBlackEdge : palette::drumKeys::unavailableWhiteEdge);
        g.drawRect (area.getSmallestIntegerContainer(), 1);
    }
    if (isSelected (note))
    {
        g.setColour (accentColour.withAlpha ((juce::uint8)0xd1));
        g.fillRect (area);
    }
}

void DrumKeyboardComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                           bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    paintNoteState (midiNoteNumber, g, area, false);
}

void DrumKeyboardComponent::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                           bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    paintNoteState (midiNoteNumber, g, area, true);
}
} // namespace orvella::ui
