#pragma once

#include "UI/Groups/DrumNoteKeyboard.h"
#include "UI/Common/Palette.h"

#include <array>
#include <bitset>
#include <functional>
#include <cstdint>

namespace orvella::ui
{
/** A 128-key keyboard on which the user picks notes: one, a Shift range or, when allowed, a Ctrl-picked set.
    Notes the instrument lacks are greyed, selected notes tinted. A held key reports one note-on and exactly
    one note-off, so its owner can preview the sound. */
class DrumKeyboardComponent : public juce::MidiKeyboardComponent, public DrumNoteKeyboard
{
public:
    DrumKeyboardComponent (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);
    ~DrumKeyboardComponent() override;

    /** The focus note after a change, when onSelectionChanged is empty. */
    std::function<void (int)> onNoteSelected;
    std::function<void (int focusNote, const std::vector<int>& selectedNotes)> onSelectionChanged;
    std::function<void (int note, juce::Point<int> screenPosition)> onKeyRightClicked;
    /** Velocity 1/127..1 from the press position. */
    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;

    bool multiSelectEnabled = true;

    void selectNote (int note, bool notify);
    void setSelectedNotes (const std::vector<int>& notes, int focus) override;
    const std::vector<int>& getSelectedNotes() const override { return selectedNotes; }
    int getFocusNote() const override { return focusNote; }
    int getAnchorNote() const { return anchorNote; }
    int getPressedNote() const { return pressedNote; }
    bool isNoteAvailable (int note) const;
    void setAvailableNotes (const std::vector<int>& notes) override;
    void setAccentColour (juce::Colour) override;
    juce::Colour getAccentColour() const { return accentColour; }

    juce::MidiKeyboardComponent& getKeyboardComponent() override { return *this; }
    void setCallbacks (Callbacks) override;

    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent&) override;
    bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent&) override;
    void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    void resized() override;
    void timerCallback() override;
    /** How often the keys are looked at now, in ms; and the clock that decides it (tests step their own). */
    int getKeyTimerIntervalMs() const;
    void setClock (std::function<std::uint32_t()> clock);
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Scrolls the keys, when they do not all show, so that the notes from low to high do (centred), or as
        many of them as fit from the low one up; nothing moves when they show already. */
    void keepNotesInView (int low, int high);

private:
    void report();
    /** Watches the keys at full rate again, as after a change. */
    void keepKeysLively();
    void releasePressedNote();
    float velocityAt (const juce::MouseEvent&);
    bool isSelected (int note) const;
    void paintNoteState (int note, juce::Graphics&, juce::Rectangle<float> area, bool black);
    void keepInstrumentInView();

    int focusNote = 60;
    int anchorNote = 60;
    std::vector<int> selectedNotes{ 60 };
    int pressedNote = -1;
    std::array<bool, 128> availableNotes;
    juce::Colour accentColour = palette::plum;
    bool scrollingIntoView = false;
    juce::MidiKeyboardState& keyState;
    std::bitset<128> keysSeenDown;
    std::uint32_t keysLastChangedAt = 0;
    std::function<std::uint32_t()> clock;
    std::uint32_t now() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumKeyboardComponent)
};

/** The groups panel's keyboard: vertical, facing left. */
std::unique_ptr<DrumNoteKeyboard> makeDrumListKeyboard (juce::MidiKeyboardState&);
} // namespace orvella::ui
