#include "UI/Editor/Sf2PresetDialog.h"

#include "../UiTestKit.h"

#include <gtest/gtest.h>

using namespace orvella::ui;
using Preset = Sf2PresetDialog::PresetInfo;

namespace
{
// File order differs from every sorted order, so a row number is never the preset's index by accident.
std::vector<Preset> filePresets()
{
    return { { 0, "Strings", 0, 48 }, { 1, "piano", 0, 0 }, { 2, "Kit", 128, 0 },
             { 3, "Organ", 0, 16 },   { 4, "Bass", 1, 0 },  { 5, "Alto", 0, 0 } };
}

juce::String order (const std::vector<Preset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name);
    return names.joinIntoString (",");
}
} // namespace

TEST (Sf2PresetDialog, SortsByBankOrPresetWithTheOtherKeysBehind)
{
    struct Row
    {
        int column;
        bool forwards;
        const char* expected;
    };
    const Row rows[] = {
        { 3, true, "Alto,piano,Organ,Strings,Bass,Kit" },  // bank, program, name (any case)
        { 3, false, "Kit,Bass,Strings,Organ,piano,Alto" }, // every key reversed
        { 4, true, "Alto,piano,Bass,Kit,Organ,Strings" },  // program, bank, name
        { 2, true, "Strings,piano,Kit,Organ,Bass,Alto" },  // the name column does not sort
    };
    for (const auto& row : rows)
    {
        auto presets = filePresets();
        Sf2PresetDialog::sortPresets (presets, row.column, row.forwards);
        EXPECT_EQ (order (presets), row.expected) << row.column << row.forwards;
    }
}

TEST (Sf2PresetDialog, ConfirmsThePresetARowShowsAndCancelsSilently)
{
    Sf2PresetDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    std::vector<int> chosen;
    const auto show = [&]
    { dialog.showPresets ("Set.sf2", filePresets(), [&] (int index) { chosen.push_back (index); }); };

    show();
    ASSERT_EQ (dialog.getNumRows(), 6);
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Load");
    dialog.getTable().selectRow (1); // "piano" after the bank sort, index 1 in the file
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (chosen, std::vector<int> ({ 1 }));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.getPresets().empty());

    show();
    dialog.sortOrderChanged (4, true);
    dialog.cellDoubleClicked (2, 2, orvella::uitest::makeMouseEvent (dialog, { 10.0f, 10.0f }, {}));
    EXPECT_EQ (chosen, std::vector<int> ({ 1, 4 })); // "Bass"

    show();
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());
    dialog.confirmSelection();
    EXPECT_EQ (chosen.size(), 2u);

    // Shift+Return is not the plain key.
    show();
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (dialog.isVisible());
}

TEST (Sf2PresetDialog, GroupsAndNotesModesPassTheirChoice)
{
    Sf2PresetDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    juce::String group;
    std::vector<int> notes;

    dialog.showGroups ("Other", { "Pad", "Lead" }, [&] (const juce::String& name) { group = name; });
    EXPECT_EQ (dialog.getMode(), Sf2PresetDialog::Mode::groups);
    EXPECT_EQ (dialog.getTitle(), "Select Group to Import");
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Import");
    dialog.getTable().selectRow (1);
    dialog.confirmSelection();
    EXPECT_EQ (group, "Lead");

    dialog.showNotes ("Kit", { 36, 38, 42 }, [&] (const std::vector<int>& chosen) { notes = chosen; });
    EXPECT_EQ (dialog.getMode(), Sf2PresetDialog::Mode::notes);
    EXPECT_TRUE (dialog.getNoteKeyboard().isVisible());
    EXPECT_FALSE (dialog.getTable().isVisible());
    dialog.confirmSelection();
    EXPECT_EQ (notes, std::vector<int> ({ 36 }));

    // A show call replaces the mode; the replaced callback is never called.
    group.clear();
    dialog.showGroups ("Other", { "Pad" }, [&] (const juce::String& name) { group = name; });
    dialog.showPresets ("Set", filePresets(), [] (int) {});
    dialog.dismiss();
    EXPECT_TRUE (group.isEmpty());

    dialog.showNotes ("Kit", {}, [] (const std::vector<int>&) {});
    EXPECT_FALSE (dialog.getConfirmButton().isEnabled());
}

TEST (Sf2PresetDialog, LaysOutAndBlocksClicksPerMode)
{
    using Mode = Sf2PresetDialog::Mode;
    struct Row
    {
        Mode mode;
        int width, height, groups;
        float scale;
        juce::Rectangle<int> panel;
    };
    const Row rows[] = {
        { Mode::presets, 1500, 1006, 0, 1.0f, { 230, 163, 1040, 680 } },
        { Mode::groups, 1500, 1006, 2, 1.0f, { 470, 379, 560, 248 } },
        { Mode::groups, 1500, 1006, 9, 1.0f, { 470, 321, 560, 364 } }, // six rows, then it scrolls
        { Mode::notes, 1500, 1006, 0, 1.0f, { 200, 373, 1100, 260 } },
        { Mode::presets, 1125, 700, 0, 0.75f, { 172, 95, 780, 510 } },
        { Mode::presets, 3000, 2000, 0, 1.5f, { 720, 490, 1560, 1020 } },
        { Mode::presets, 300, 250, 0, 0.75f, { -7, 12, 315, 225 } }, // the minimum wins over the margin
    };
    for (const auto& row : rows)
    {
        const auto layout = Sf2PresetDialog::computeLayout (row.mode, row.width, row.height, row.groups);
        EXPECT_FLOAT_EQ (layout.scale, row.scale) << row.width;
        EXPECT_EQ (layout.panel, row.panel) << row.width << " " << (int)row.mode;
        EXPECT_EQ (layout.confirmButton.getRight(), layout.panel.getRight() - juce::roundToInt (24 * row.scale));
        EXPECT_EQ (layout.cancelButton.getRight(), layout.confirmButton.getX() - juce::roundToInt (10 * row.scale));
    }

    Sf2PresetDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    dialog.showPresets ("Set", filePresets(), [] (int) {});
    EXPECT_TRUE (dialog.hitTest (5, 5)); // the backdrop blocks the editor
    dialog.showGroups ("Other", { "Pad" }, [] (const juce::String&) {});
    EXPECT_FALSE (dialog.hitTest (5, 5)); // and lets clicks through to the main view
    EXPECT_TRUE (dialog.hitTest (750, 503));

    dialog.showPresets ("Set.sf2", filePresets(), [] (int) {});
    orvella::uitest::writeSnapshot (orvella::uitest::paintComponent (dialog), "sf2-preset-dialog");
}
