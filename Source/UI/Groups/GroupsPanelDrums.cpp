#include "UI/Groups/GroupsPanel.h"

#include "UI/Common/CommandTable.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Groups/GroupListLayout.h"

#include <algorithm>

namespace orvella::ui
{
juce::String formatSendLevel (float level)
{
    return juce::String (roundHalfAwayFromZero (std::clamp (level, 0.0f, 1.0f) * 100.0)) + "%";
}

std::optional<float> parseSendLevel (const juce::String& text)
{
    auto trimmed = text.trim();
    while (trimmed.endsWithChar ('%'))
        trimmed = trimmed.dropLastCharacters (1);
    trimmed = trimmed.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    return std::clamp ((float)(trimmed.getDoubleValue() / 100.0), 0.0f, 1.0f);
}

void GroupsPanel::initialiseDrumControls()
{
    if (drumKeyboard != nullptr)
    {
        auto& keyboard = drumKeyboard->getKeyboardComponent();
        keyboard.setAvailableRange (0, 127);
        keyboard.setScrollButtonsVisible (false);
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, palette::whiteKey);
        keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, palette::black);
        keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, palette::drumKeys::separator);
        keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::drumKeys::hoverOverlay);
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette::drumKeys::downOverlay);
        keyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, palette::keyLabel);
        drumKeyboard->setAccentColour (palette::plum);

        DrumNoteKeyboard::Callbacks callbacks;
        callbacks.noteSelected = [this] (int note)
        {
            if (onDrumNoteSelected)
                onDrumNoteSelected (note);
        };
        callbacks.selectionChanged = [this] (int focus, const std::vector<int>& notes)
        {
            if (onDrumNotesSelected)
                onDrumNotesSelected (focus, notes);
            else if (onDrumNoteSelected)
                onDrumNoteSelected (focus);
        };
        callbacks.noteOn = [this] (int note, float velocity)
        {
            if (onDrumNotePlayed)
                onDrumNotePlayed (note, velocity);
        };
        callbacks.noteOff = [this] (int note)
        {
            if (onDrumNoteReleased)
                onDrumNoteReleased (note);
        };
        callbacks.keyRightClicked = [this] (int note, juce::Point<int> position) { showDrumNoteMenu (note, position); };
        drumKeyboard->setCallbacks (std::move (callbacks));
    }

    drumLayerStrip.onFocusChanged = [this] (int index)
    {
        if (onDrumLayerSelected)
            onDrumLayerSelected (index);
    };
    drumLayerStrip.onLayersMoved = [this] (const std::vector<int>& moved, int position)
    { return onDrumLayersMoved ? onDrumLayersMoved (moved, position) : true; };

    for (size_t i = 0; i < 4; ++i)
    {
        styleFieldLabel (sendCaptions[i], "Send FX " + juce::String ((int)i + 1), getScale());
        sendCaptions[i].setJustificationType (juce::Justification::centredLeft);
        addChildComponent (sendCaptions[i]);

        auto knob = std::make_unique<EnvelopeParameterControl> (juce::String());
        knob->setAccentColour (palette::sendRackAccent);
        knob->setTextColours (palette::hiddenCaption, palette::valueText);
        knob->setTextConverters ([] (float v) { return formatSendLevel (v); },
                                 [] (const juce::String& text) { return parseSendLevel (text); });
        knob->setValueText ("0%");
        knob->setTitle ("Send FX " + juce::String ((int)i + 1) + " Level");
        auto* control = knob.get();
        const int sendIndex = (int)i;
        knob->onValueChange = [this, control, sendIndex] (float value)
        {
            control->setValueText (formatSendLevel (value));
            if (onSendLevelChanged)
                onSendLevelChanged (sendIndex, value);
        };
        addChildComponent (*knob);
        sendKnobs[i] = std::move (knob);
    }

    if (drumKeyboard != nullptr)
        addChildComponent (drumKeyboard->getKeyboardComponent());
    addChildComponent (drumLayerStrip);
}

void GroupsPanel::updateSendKnobs (const float levels[4])
{
    for (size_t i = 0; i < 4; ++i)
    {
        const float v = std::clamp (levels[i], 0.0f, 1.0f);
        sendKnobs[i]->setValue (v, juce::dontSendNotification);
        sendKnobs[i]->setValueText (formatSendLevel (v));
        sendKnobs[i]->repaint();
    }
}

void GroupsPanel::setSelectedNotes (std::vector<int> notes, int focusNote)
{
    if (drumKeyboard != nullptr)
        drumKeyboard->setSelectedNotes (notes, focusNote);
}

void GroupsPanel::setSelectedIds (const std::vector<int>& layerIndices, int focusIndex)
{
    drumLayerStrip.setSelectedIndices (layerIndices, focusIndex);
}

void GroupsPanel::setDrumLayerNames (const juce::StringArray& names)
{
    drumLayerStrip.setLayerNames (names);
    if (mode != InstrumentPlaybackMode::Drums)
        drumLayerStrip.setVisible (false);
    resized();
}

void GroupsPanel::setAvailableDrumNotes (const std::vector<int>& notes)
{
    if (drumKeyboard != nullptr)
        drumKeyboard->setAvailableNotes (notes);
}

void GroupsPanel::layoutDrumControls (juce::Rectangle<int> area)
{
    const auto scale = getScale();
    const auto S = [scale] (float v) { return scaledLength (v, scale); };
    const auto layout = computeDrumKeyboardLayout (area, scale);
    if (drumKeyboard != nullptr)
    {
        auto& keyboard = drumKeyboard->getKeyboardComponent();
        if (std::abs (keyboard.getKeyWidth() - layout.keyWidth) > 1.0e-4f)
            keyboard.setKeyWidth (layout.keyWidth);
        keyboard.setBounds (layout.keyboardBounds);
    }

    const int available = std::max (0, layout.keyboardBounds.getX() - S (4.0f) - area.getX());
    const int stripWidth = std::min (S (111.0f) + 2 * S (2.0f), available);
    drumLayerStrip.setBounds (area.getX() + (available - stripWidth) / 2, layout.sendColumnBounds.getY(), stripWidth,
                              layout.sendColumnBounds.getHeight());

    const int block = S (18.0f) + S (2.0f) + S (28.0f);
    int y = area.getY() + area.getHeight() - S (6.0f) - 4 * block - 3 * S (12.0f);
    const int x = layout.sendColumnBounds.getX() + S (2.0f);
    const int width = std::min (S (74.0f), layout.sendColumnBounds.getWidth() - 2 * S (2.0f));
    for (size_t i = 0; i < 4; ++i)
    {
        sendCaptions[i].setBounds (x, y, width, S (18.0f));
        sendKnobs[i]->setBounds (x, y + S (18.0f) + S (2.0f), width, S (28.0f));
        sendCaptions[i].toFront (false);
        sendKnobs[i]->toFront (false);
        y += block + S (12.0f);
    }
}

PanelMenuItem GroupsPanel::drumNoteMenuItem (juce::CommandID id, int note, bool several)
{
    const juce::ScopedValueSetter<std::optional<int>> scope (menuNote, note);
    const juce::Component::SafePointer<GroupsPanel> panel (this);
    return { commands::nameOf (id, several), commands::isActive (commands::findManager (*this), id),
             [panel, id, note]
             {
                 if (panel == nullptr)
                     return;
                 const juce::ScopedValueSetter<std::optional<int>> running (panel->menuNote, note);
                 commands::invoke (*panel, id);
             },
             id };
}

PanelMenu GroupsPanel::buildDrumNoteMenu (int note)
{
    const bool several = drumKeyboard != nullptr && drumKeyboard->getSelectedNotes().size() >= 2;
    PanelMenu menu;
    for (const auto id : { commands::copyDrumNotes, commands::pasteDrumNotes, commands::copyDrumNoteSettings,
                           commands::pasteDrumNoteSettings, commands::importDrumNote })
        menu.push_back (drumNoteMenuItem (id, note, id == commands::copyDrumNotes && several));
    return menu;
}

juce::Rectangle<int> GroupsPanel::drumNoteMenuTarget (juce::Point<int> point) const
{
    const int menuWidth = roundHalfToEven (176.0 * getScale());
    const auto* top = getTopLevelComponent();
    auto window = top->getScreenBounds().reduced (4);
    window.setWidth (std::max (0, window.getWidth()));
    int x = point.x - menuWidth;
    if (x < window.getX())
        x = window.getX();
    else if (window.getRight() - menuWidth < x)
        x = window.getRight() - menuWidth;
    return { x, point.y, 1, 1 };
}

void GroupsPanel::showDrumNoteMenu (int note, juce::Point<int> screenPosition)
{
    auto* target =
        drumKeyboard != nullptr ? static_cast<juce::Component*> (&drumKeyboard->getKeyboardComponent()) : this;
    makePopupMenu (buildDrumNoteMenu (note), &menuLookAndFeel)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea (
            drumNoteMenuTarget (screenPosition)));
}
} // namespace orvella::ui
