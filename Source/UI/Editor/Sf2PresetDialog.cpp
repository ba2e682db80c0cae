#include "UI/Editor/Sf2PresetDialog.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
const juce::Colour teal = palette::teal;
const juce::Colour purple = palette::plum;
const juce::Colour textColour = palette::text;
const juce::Colour darkFill = palette::panelBackground;

constexpr int nameColumn = 2, bankColumn = 3, programColumn = 4;
constexpr int rowHeight = 29, headerHeight = 30;
} // namespace

Sf2PresetDialog::Layout Sf2PresetDialog::computeLayout (Mode mode, int width, int height, int groupCount)
{
    Layout layout;
    const auto c = juce::jlimit (0.75f, 1.5f, (float)width / 1500.0f);
    layout.scale = c;
    const auto px = [c] (double length) { return juce::roundToInt (length * c); };

    const auto pick = [mode] (double p, double g, double n)
    { return mode == Mode::presets ? p : (mode == Mode::groups ? g : n); };

    const auto margin = px (56);
    const auto panelWidth =
        juce::jmax (px (pick (420, 400, 760)), juce::jmin (px (pick (1040, 560, 1100)), width - margin));
    const auto groupRows = juce::jmin (groupCount, 6) * rowHeight + 190;
    const auto panelHeight =
        juce::jmax (px (pick (300, 220, 252)), juce::jmin (px (pick (680, groupRows, 260)), height - margin));
    layout.panel = { (width - panelWidth) / 2, (height - panelHeight) / 2, panelWidth, panelHeight };

    auto inner = layout.panel.reduced (px (24), px (18));
    inner.removeFromTop (px (mode == Mode::notes ? 70 : 52));
    auto buttons = inner.removeFromBottom (px (34));
    layout.confirmButton = buttons.removeFromRight (juce::jmin (px (112), buttons.getWidth()));
    buttons.removeFromRight (px (10));
    layout.cancelButton = buttons.removeFromRight (juce::jmin (px (112), juce::jmax (0, buttons.getWidth())));
    inner.removeFromBottom (px (12));

    if (mode == Mode::notes)
        layout.keyboard = inner.withHeight (juce::jmin (inner.getHeight(), px (100))).reduced (0, px (4));
    else
        layout.table = inner;
    return layout;
}

void Sf2PresetDialog::sortPresets (std::vector<PresetInfo>& list, int columnId, bool forwards)
{
    if (columnId != bankColumn && columnId != programColumn)
        return;

    std::stable_sort (list.begin(), list.end(),
                      [columnId, forwards] (const PresetInfo& a, const PresetInfo& b)
                      {
                          const auto first = columnId == bankColumn ? a.bank - b.bank : a.program - b.program;
                          const auto second = columnId == bankColumn ? a.program - b.program : a.bank - b.bank;
                          const auto order =
                              first != 0 ? first : (second != 0 ? second : a.name.compareIgnoreCase (b.name));
                          return forwards ? order < 0 : order > 0;
                      });
}

std::unique_ptr<juce::AccessibilityHandler> Sf2PresetDialog::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

Sf2PresetDialog::Sf2PresetDialog()
    : noteKeyboard (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setTitle ("Select SoundFont Preset");
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the table inside it
    noteKeyboard.multiSelectEnabled = false;
    noteKeyboard.setAccentColour (purple);
    noteKeyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, palette::whiteKey);
    noteKeyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, palette::black);
    noteKeyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, palette::keyLabel);
    addChildComponent (noteKeyboard);

    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, palette::black);
    table.setColour (juce::ListBox::textColourId, textColour);
    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::backgroundColourId, palette::darkField);
    header.setColour (juce::TableHeaderComponent::textColourId, textColour.withAlpha ((juce::uint8)0xe0));
    header.setColour (juce::TableHeaderComponent::outlineColourId, juce::Colours::black.withAlpha ((juce::uint8)0xcc));
    setHeaderHighlight (teal);
    header.setStretchToFitActive (true);
    addPresetColumns();
    table.setRowHeight (rowHeight);
    table.setHeaderHeight (headerHeight);
    addAndMakeVisible (table);

    for (auto* button : { &confirmButton, &cancelButton })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setColour (juce::TextButton::buttonColourId, darkFill);
        button->setColour (juce::TextButton::buttonOnColourId, teal.withAlpha ((juce::uint8)0x7a));
        button->setColour (juce::TextButton::textColourOffId, textColour);
        button->setColour (juce::TextButton::textColourOnId, textColour);
        addAndMakeVisible (*button);
    }
    confirmButton.setButtonText ("Load");
    cancelButton.setButtonText ("Cancel");
    confirmButton.onClick = [this] { confirmSelection(); };
    cancelButton.onClick = [this] { dismiss(); };

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setVisible (false);
}

Sf2PresetDialog::~Sf2PresetDialog()
{
    table.setModel (nullptr);
}

Sf2PresetDialog::Mode Sf2PresetDialog::getMode() const noexcept
{
    if (onNotesChosen)
        return Mode::notes;
    return onGroupChosen ? Mode::groups : Mode::presets;
}

juce::Colour Sf2PresetDialog::accent() const
{
    return getMode() == Mode::presets ? teal : purple;
}

void Sf2PresetDialog::setHeaderHighlight (juce::Colour colour)
{
    table.getHeader().setColour (juce::TableHeaderComponent::highlightColourId, colour.withAlpha ((juce::uint8)0x42));
}

void Sf2PresetDialog::addPresetColumns()
{
    auto& header = table.getHeader();
    header.removeAllColumns();
    header.addColumn ("Preset Name", nameColumn, 430, 160, 2000, 1);
    header.addColumn ("Bank", bankColumn, 110, 80, 160, 17);
    header.addColumn ("Preset", programColumn, 110, 80, 160, 17);
}

void Sf2PresetDialog::showAndFocus()
{
    setVisible (true);
    toFront (false);
    if (isShowing())
        grabKeyboardFocus();
    resized();
    repaint();
}

void Sf2PresetDialog::showPresets (juce::String newSubtitle, std::vector<PresetInfo> list,
                                   std::function<void (int)> onChosen)
{
    subtitle = std::move (newSubtitle);
    presets = std::move (list);
    setTitle ("Select SoundFont Preset");
    onPresetChosen = std::move (onChosen);
    onGroupChosen = nullptr;
    onNotesChosen = nullptr;
    groupNames.clear();

    noteKeyboard.setVisible (false);
    table.setVisible (true);
    confirmButton.setButtonText ("Load");
    confirmButton.setColour (juce::TextButton::buttonOnColourId, teal.withAlpha ((juce::uint8)0x7a));
    setHeaderHighlight (teal);
    addPresetColumns();
    // Sorting by bank goes through sortOrderChanged.
    table.getHeader().setSortColumnId (bankColumn, true);
    sortPresets (presets, bankColumn, true);

    table.updateContent();
    confirmButton.setEnabled (!presets.empty());
    if (!presets.empty())
        table.selectRow (0);
    showAndFocus();
}

void Sf2PresetDialog::showGroups (juce::String newSubtitle, juce::StringArray names,
                                  std::function<void (const juce::String&)> onChosen)
{
    subtitle = std::move (newSubtitle);
    setTitle ("Select Group to Import");
    groupNames = std::move (names);
    presets.clear();
    onGroupChosen = std::move (onChosen);
    onPresetChosen = nullptr;
    onNotesChosen = nullptr;

    noteKeyboard.setVisible (false);
    table.setVisible (true);
    confirmButton.setButtonText ("Import");
    confirmButton.setColour (juce::TextButton::buttonOnColourId, purple.withAlpha ((juce::uint8)0x7a));
    setHeaderHighlight (purple);
    auto& header = table.getHeader();
    header.removeAllColumns();
    header.addColumn ("Available Groups", nameColumn, 650, 180, 2000, 1);

    table.updateContent();
    confirmButton.setEnabled (!groupNames.isEmpty());
    if (!groupNames.isEmpty())
        table.selectRow (0);
    showAndFocus();
}

void Sf2PresetDialog::showNotes (juce::String newSubtitle, std::vector<int> notes,
                                 std::function<void (const std::vector<int>&)> onChosen)
{
    subtitle = std::move (newSubtitle);
    setTitle ("Select Notes to Import");
    presets.clear();
    groupNames.clear();
    onNotesChosen = std::move (onChosen);
    onPresetChosen = nullptr;
    onGroupChosen = nullptr;

    confirmButton.setButtonText ("Import");
    confirmButton.setColour (juce::TextButton::buttonOnColourId, purple.withAlpha ((juce::uint8)0x7a));
    table.setVisible (false);
    noteKeyboard.setVisible (true);
    noteKeyboard.setAvailableNotes (notes);
    if (!notes.empty())
        noteKeyboard.selectNote (notes.front(), false);
    confirmButton.setEnabled (!notes.empty());
    table.updateContent();
    showAndFocus();
}

void Sf2PresetDialog::clearChoice()
{
    onPresetChosen = nullptr;
    onGroupChosen = nullptr;
    onNotesChosen = nullptr;
    presets.clear();
    groupNames.clear();
    noteKeyboard.setVisible (false);
    table.deselectAllRows();
    table.updateContent();
    setVisible (false);
}

void Sf2PresetDialog::confirmSelection()
{
    const auto row = table.getSelectedRow();

    switch (getMode())
    {
        case Mode::groups:
            if (juce::isPositiveAndBelow (row, groupNames.size()))
            {
                const auto name = groupNames[row];
                auto callback = std::move (onGroupChosen);
                clearChoice();
                callback (name);
            }
            break;

        case Mode::notes:
            if (const auto notes = noteKeyboard.getSelectedNotes(); !notes.empty())
            {
                auto callback = std::move (onNotesChosen);
                clearChoice();
                callback (notes);
            }
            break;

        case Mode::presets:
            // The preset's own index in the file, so that a sorted list still loads what it shows.
            if (juce::isPositiveAndBelow (row, (int)presets.size()) && onPresetChosen)
            {
                const auto index = presets[(size_t)row].index;
                auto callback = std::move (onPresetChosen);
                clearChoice();
                callback (index);
            }
            break;
    }
}

void Sf2PresetDialog::dismiss()
{
    clearChoice();
}

bool Sf2PresetDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        confirmSelection();
        return true;
    }
    return false;
}

bool Sf2PresetDialog::hitTest (int x, int y)
{
    return getMode() == Mode::presets || panelBounds.contains (x, y);
}

void Sf2PresetDialog::resized()
{
    const auto mode = getMode();
    const auto layout = computeLayout (mode, getWidth(), getHeight(), groupNames.size());
    layoutScale = layout.scale;
    panelBounds = layout.panel;
    confirmButton.setBounds (layout.confirmButton);
    cancelButton.setBounds (layout.cancelButton);

    if (mode == Mode::notes)
    {
        noteKeyboard.setBounds (layout.keyboard);
        noteKeyboard.setKeyWidth (juce::jmax (7.0f, (float)layout.keyboard.getWidth() / 75.0f));
    }
    else
    {
        table.setBounds (layout.table);
    }

    table.setRowHeight (juce::roundToInt (rowHeight * layoutScale));
    table.setHeaderHeight (juce::jmax (1, juce::roundToInt (headerHeight * layoutScale)));
}

void Sf2PresetDialog::paint (juce::Graphics& g)
{
    const auto c = layoutScale;
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)0x61));

    const auto panel = panelBounds.toFloat().reduced (0.5f);
    g.setColour (darkFill.withAlpha ((juce::uint8)0xf7));
    g.fillRoundedRectangle (panel, 6.0f * c);
    g.setColour (accent());
    g.drawRoundedRectangle (panel, 6.0f * c, juce::jmax (1.5f, 1.5f * c));

    auto text = panelBounds.reduced (juce::roundToInt (24 * c), juce::roundToInt (18 * c));
    g.setColour (textColour.withAlpha ((juce::uint8)0xf5));
    g.setFont (editorFont (juce::jlimit (0.1f, 10000.0f, 16.0f * c), true));
    g.drawText (getTitle(), text.removeFromTop (juce::roundToInt (24 * c)), juce::Justification::centredLeft, true);

    const auto notes = getMode() == Mode::notes;
    text.removeFromTop (juce::roundToInt ((notes ? 12 : 4) * c));
    g.setFont (textFont (layoutScale));
    g.setColour (textColour.withAlpha ((juce::uint8) (notes ? 0x94 : 0xad)));
    g.drawText (notes ? juce::String ("Select a range: click the first note, then Shift-click the last note.")
                      : subtitle,
                text.removeFromTop (juce::roundToInt ((notes ? 20 : 19) * c)), juce::Justification::centredLeft, true);
}

int Sf2PresetDialog::getNumRows()
{
    switch (getMode())
    {
        case Mode::notes:
            return 0;
        case Mode::groups:
            return groupNames.size();
        case Mode::presets:
            break;
    }
    return (int)presets.size();
}

void Sf2PresetDialog::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    g.fillAll (selected ? accent().withAlpha ((juce::uint8)0x52)
                        : (row % 2 == 0 ? palette::rowBackground : palette::alternateRowBackground));
    if (width > 0)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x57));
        g.fillRect (0, height - 1, width, 1);
    }
}

void Sf2PresetDialog::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    juce::String text;
    const auto mode = getMode();

    if (mode == Mode::groups && columnId == nameColumn && juce::isPositiveAndBelow (row, groupNames.size()))
        text = groupNames[row];
    else if (mode == Mode::presets && juce::isPositiveAndBelow (row, (int)presets.size()))
    {
        const auto& preset = presets[(size_t)row];
        text =
            columnId == nameColumn ? preset.name : juce::String (columnId == bankColumn ? preset.bank : preset.program);
    }

    if (text.isEmpty())
        return;

    g.setFont (textFont (layoutScale));
    g.setColour (textColour.withAlpha ((juce::uint8)0xeb));
    const auto inset = juce::roundToInt (9 * layoutScale);
    g.drawText (text, inset, 0, width - juce::roundToInt (12 * layoutScale), height,
                columnId == nameColumn ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

void Sf2PresetDialog::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    table.selectRow (row);
    confirmSelection();
}

void Sf2PresetDialog::sortOrderChanged (int columnId, bool forwards)
{
    if (getMode() == Mode::groups || (columnId != bankColumn && columnId != programColumn))
        return;

    sortPresets (presets, columnId, forwards);
    table.updateContent();
    if (!presets.empty())
        table.selectRow (0);
    repaint();
}

void Sf2PresetDialog::selectedRowsChanged (int)
{
    if (getMode() != Mode::notes)
        confirmButton.setEnabled (table.getSelectedRow() >= 0);
}
} // namespace orvella::ui
