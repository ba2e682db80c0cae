#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
/** What the groups panel needs of its drum note keyboard. The keyboard itself belongs to the editor layer,
    above the panel, so the panel is handed one through a factory and talks to it only through this. */
class DrumNoteKeyboard
{
public:
    struct Callbacks
    {
        std::function<void (int focusNote)> noteSelected;
        std::function<void (int focusNote, const std::vector<int>& selectedNotes)> selectionChanged;
        std::function<void (int note, juce::Point<int> screenPosition)> keyRightClicked;
        std::function<void (int note, float velocity)> noteOn;
        std::function<void (int note)> noteOff;
    };

    virtual ~DrumNoteKeyboard() = default;

    /** The keyboard as a component, a juce::MidiKeyboardComponent underneath. */
    virtual juce::MidiKeyboardComponent& getKeyboardComponent() = 0;
    virtual void setCallbacks (Callbacks) = 0;
    /** Replaces the selection without a report. */
    virtual void setSelectedNotes (const std::vector<int>& notes, int focus) = 0;
    virtual const std::vector<int>& getSelectedNotes() const = 0;
    virtual int getFocusNote() const = 0;
    virtual void setAvailableNotes (const std::vector<int>& notes) = 0;
    virtual void setAccentColour (juce::Colour) = 0;
};

/** Makes the panel's keyboard on the panel's own keyboard state. */
using DrumKeyboardFactory = std::function<std::unique_ptr<DrumNoteKeyboard> (juce::MidiKeyboardState&)>;
} // namespace orvella::ui
