#include "UI/Editor/DrumKeyboardComponent.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiScale.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
int clampNote (int note)
{
    return std::clamp (note, 0, 127);
}

// The keys light from a timer. It runs at the keyboard's own 20 Hz while keys move, and slows once
// they have not for a while, or while the keyboard is not on screen, so an untouched window stays quiet.
constexpr int liveKeysHz = 20;
constexpr int quietKeysHz = 4;
constexpr int hiddenKeysHz = 1;
constexpr std::uint32_t keysQuietAfterMs = 2000;

// The keyboard keeps its timer as a private base; an explicit cast is the one way the standard gives to
// reach an inaccessible base.
juce::Timer& keyTimerOf (juce::MidiKeyboardComponent& keyboard)
{
    return *(juce::Timer*)&keyboard;
}

const juce::Timer& keyTimerOf (const juce::MidiKeyboardComponent& keyboard)
{
    return *(const juce::Timer*)&keyboard;
}

void setKeyTimerHz (juce::MidiKeyboardComponent& keyboard, int hz)
{
    auto& timer = keyTimerOf (keyboard);
    if (timer.getTimerInterval() != 1000 / hz)
        timer.startTimerHz (hz);
}
} // namespace

DrumKeyboardComponent::DrumKeyboardComponent (juce::MidiKeyboardState& keyboardState,
                                              juce::KeyboardComponentBase::Orientation keyOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyOrientation)
    , keyState (keyboardState)
{
    keysLastChangedAt = now();
    availableNotes.fill (true);
    setAvailableRange (0, 127);
    setOctaveForMiddleC (4);
    // Keys too many for the room scroll (the wheel and these buttons) rather than shrink to a few pixels.
    setScrollButtonsVisible (true);
    setColour (upDownButtonBackgroundColourId, palette::windowBackground);
    setColour (upDownButtonArrowColourId, palette::text);
}

DrumKeyboardComponent::~DrumKeyboardComponent() = default;

void DrumKeyboardComponent::timerCallback()
{
    juce::MidiKeyboardComponent::timerCallback();

    std::bitset<128> down;
    for (int note = 0; note < 128; ++note)
        down[(size_t)note] = keyState.isNoteOnForChannels (0xffff, note);
    const auto time = now();
    if (down != keysSeenDown)
    {
        keysSeenDown = down;
        keysLastChangedAt = time;
    }

    const auto lively = down.any() || time - keysLastChangedAt < keysQuietAfterMs;
    setKeyTimerHz (*this, !isShowing() ? hiddenKeysHz : lively ? liveKeysHz : quietKeysHz);
}

int DrumKeyboardComponent::getKeyTimerIntervalMs() const
{
    return keyTimerOf (*this).getTimerInterval();
}

void DrumKeyboardComponent::setClock (std::function<std::uint32_t()> newClock)
{
    clock = std::move (newClock);
    keysLastChangedAt = now();
}

std::uint32_t DrumKeyboardComponent::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

void DrumKeyboardComponent::keepKeysLively()
{
    keysLastChangedAt = now();
    setKeyTimerHz (*this, liveKeysHz);
}

void DrumKeyboardComponent::visibilityChanged()
{
    juce::MidiKeyboardComponent::visibilityChanged();
    keepKeysLively();
}

void DrumKeyboardComponent::parentHierarchyChanged()
{
    juce::MidiKeyboardComponent::parentHierarchyChanged();
    keepKeysLively();
}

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
    keepNotesInView (focusNote, focusNote);
    repaint();
}

void DrumKeyboardComponent::setAvailableNotes (const std::vector<int>& notes)
{
    availableNotes.fill (false);
    for (int note : notes)
        if (note >= 0 && note < 128)
            availableNotes[(size_t)note] = true;
    keepInstrumentInView();
    repaint();
}

void DrumKeyboardComponent::resized()
{
    juce::MidiKeyboardComponent::resized();
    keepInstrumentInView();
}

void DrumKeyboardComponent::keepInstrumentInView()
{
    const auto first = std::find (availableNotes.begin(), availableNotes.end(), true);
    if (first == availableNotes.end())
    {
        keepNotesInView (focusNote, focusNote);
        return;
    }
    const auto last = std::find (availableNotes.rbegin(), availableNotes.rend(), true);
    keepNotesInView ((int)(first - availableNotes.begin()), 127 - (int)(last - availableNotes.rbegin()));
}

void DrumKeyboardComponent::keepNotesInView (int low, int high)
{
    if (scrollingIntoView)
        return;
    low = clampNote (std::min (low, high));
    high = clampNote (std::max (low, high));
    const auto length = (float)(getOrientation() == horizontalKeyboard ? getWidth() : getHeight());
    const auto keyLength = getKeyWidth();
    if (length <= 0.0f || keyLength <= 0.0f || getTotalKeyboardWidth() <= length + 0.5f)
        return;

    const auto shows = [this, length, keyLength] (int note)
    {
        const auto start = getKeyStartPosition (note);
        return start >= -0.5f && start + keyLength <= length + 0.5f;
    };
    if (shows (low) && shows (high))
        return;

    // The white keys that fit, and the span's white keys from its low note's own (or the one below it).
    const auto fitting = std::max (1, (int)(length / keyLength));
    const auto whiteAtOrBelow = [] (int note)
    {
        while (note > 0 && juce::MidiMessage::isMidiNoteBlack (note))
            --note;
        return note;
    };
    int spanWhites = 0;
    for (int note = whiteAtOrBelow (low); note <= high; ++note)
        spanWhites += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;

    auto lowest = whiteAtOrBelow (low);
    for (int below = std::max (0, (fitting - spanWhites) / 2); below > 0 && lowest > 0;)
    {
        lowest = whiteAtOrBelow (lowest - 1);
        --below;
    }
    // The base lays the keys out again and may pull the lowest key back from the top end: no second turn.
    const juce::ScopedValueSetter<bool> scrolling (scrollingIntoView, true);
    setLowestVisibleKey (lowest);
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
    keepKeysLively();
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
    keepKeysLively();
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
    keepKeysLively();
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
    // The grey of a missing note and the tint of a selected one go under the note's name, which stays dark on
    // a plain or grey key and turns light on a tinted one.
    paintNoteState (midiNoteNumber, g, area, false);
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour,
                                                juce::Colours::transparentBlack);

    const auto text = getWhiteNoteText (midiNoteNumber);
    if (text.isEmpty())
        return;
    const auto scale = findUiScale (*this);
    g.setFont (editorFont (std::min (11.0f * scale, getKeyWidth() * 0.68f), true));
    g.setColour (isSelected (midiNoteNumber) ? palette::keyLabelOnSelected : textColour);
    const auto inset = 3.0f * scale;
    switch (getOrientation())
    {
        case horizontalKeyboard:
            g.drawText (text, area.withTrimmedBottom (inset), juce::Justification::centredBottom, false);
            break;
        case verticalKeyboardFacingLeft:
            g.drawText (text, area.reduced (inset, 0.0f), juce::Justification::centredLeft, false);
            break;
        case verticalKeyboardFacingRight:
            g.drawText (text, area.reduced (inset, 0.0f), juce::Justification::centredRight, false);
            break;
        default:
            break;
    }
}

void DrumKeyboardComponent::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                           bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    paintNoteState (midiNoteNumber, g, area, true);
}
} // namespace orvella::ui
