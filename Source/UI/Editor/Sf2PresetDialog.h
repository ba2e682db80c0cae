#pragma once

#include "Import/Sf2PresetConversion.h"
#include "UI/Editor/DrumKeyboardComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvella::ui
{
/** The picker overlay: one SoundFont preset, one group of another SFZ file, or a range of its drum notes. The
    mode follows from the callback a show call set; Cancel, Escape or a confirm without a valid choice never call
    it, and a chosen callback runs after the dialog is hidden, so it may show the dialog again. */
class Sf2PresetDialog : public juce::Component, public juce::TableListBoxModel
{
public:
    using PresetInfo = engine::Sf2PresetInfo;

    enum class Mode
    {
        presets,
        groups,
        notes
    };

    struct Layout
    {
        float scale = 1.0f;
        juce::Rectangle<int> panel, table, keyboard, confirmButton, cancelButton;
    };

    /** Pure: where everything goes in a dialog of that size. */
    static Layout computeLayout (Mode, int width, int height, int groupCount);
    /** Stable sort by the "Bank" (3) or "Preset" (4) column; other columns leave the order. */
    static void sortPresets (std::vector<PresetInfo>&, int columnId, bool forwards);

    Sf2PresetDialog();
    ~Sf2PresetDialog() override;

    void showPresets (juce::String subtitle, std::vector<PresetInfo> presets, std::function<void (int)> onChosen);
    void showGroups (juce::String subtitle, juce::StringArray groupNames,
                     std::function<void (const juce::String&)> onChosen);
    void showNotes (juce::String subtitle, std::vector<int> notes,
                    std::function<void (const std::vector<int>&)> onChosen);

    void confirmSelection();
    void dismiss();

    Mode getMode() const noexcept;
    const std::vector<PresetInfo>& getPresets() const noexcept { return presets; }
    const juce::StringArray& getGroupNames() const noexcept { return groupNames; }
    juce::TableListBox& getTable() noexcept { return table; }
    DrumKeyboardComponent& getNoteKeyboard() noexcept { return noteKeyboard; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    /** A dialog window named by its title (the component's title); the table and buttons are inside it. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool hitTest (int x, int y) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    juce::Colour accent() const;
    void setHeaderHighlight (juce::Colour);
    void addPresetColumns();
    void showAndFocus();
    void clearChoice();

    juce::String subtitle;
    std::vector<PresetInfo> presets;
    juce::StringArray groupNames;
    std::function<void (int)> onPresetChosen;
    std::function<void (const juce::String&)> onGroupChosen;
    std::function<void (const std::vector<int>&)> onNotesChosen;
    juce::MidiKeyboardState keyboardState;
    DrumKeyboardComponent noteKeyboard;
    juce::TableListBox table;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    juce::Rectangle<int> panelBounds;
    float layoutScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sf2PresetDialog)
};
} // namespace orvella::ui
