#include "EditorTestRig.h"

#include "Document/SfzReader.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
void load (EditorTestRig& rig, const juce::String& name, const juce::String& text, InstrumentPlaybackMode mode)
{
    test::writeLevelWav (rig.folder.root.getChildFile ("hit.wav"), 0.5f, 4800, 48000.0);
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (rig.writeText (name, text), mode, &error, nullptr)) << error;
    rig.renderBlocks (2);
    rig.editor->refreshInstrumentView();
}

juce::StringArray groupNames (const InstrumentStructure& structure)
{
    juce::StringArray names;
    for (const auto& group : structure.groups)
        names.add (group.name);
    return names;
}
} // namespace

TEST (EditorLibraryImport, AChosenGroupComesByItsLabelWithoutItsGlide)
{
    EditorTestRig rig;
    load (rig, "Current.sfz", "// Orvella: Tone\n<group> group_label=Lead\n<region> sample=hit.wav key=60\n",
          InstrumentPlaybackMode::Tone);
    // A label that starts with digits is still a label: the source has no group 808.
    const auto source = rig.writeText ("Source.sfz", "<group> group_label=Pad kelvane_portamento_time=250 volume=-3\n"
                                                     "<region> sample=hit.wav key=50\n"
                                                     "<group> group_label=808 Kick\n<region> sample=hit.wav key=36\n"
                                                     "<region> sample=hit.wav key=37\n");

    rig.editor->importGroupFromLibraryFile (source, "808 Kick", false);
    auto structure = rig.processor.getInstrumentStructure();
    ASSERT_EQ (groupNames (structure), (juce::StringArray{ "Lead", "808 Kick" }));
    EXPECT_EQ (structure.groups[1].regions.size(), 2u);

    rig.editor->importGroupFromLibraryFile (source, "Pad", false);
    structure = rig.processor.getInstrumentStructure();
    ASSERT_EQ (groupNames (structure), (juce::StringArray{ "Lead", "808 Kick", "Pad" }));
    const auto pad = rig.processor.getCurrentGroupState()->getGroupSettings (structure.groups[2].memberNames[0]);
    EXPECT_DOUBLE_EQ (pad.portamentoMs, 0.0);
    EXPECT_DOUBLE_EQ (pad.volumeDb, -3.0);
    EXPECT_EQ (groupNames (rig.editor->getMainView().getInstrumentStructure()), groupNames (structure));

    // A file without labels comes whole, under its own name.
    const auto plain =
        rig.writeText ("Plain Kit.sfz", "<region> sample=hit.wav key=70\n<region> sample=hit.wav key=71\n");
    rig.editor->importGroupFromLibraryFile (plain, "Plain Kit", true);
    EXPECT_EQ (groupNames (rig.processor.getInstrumentStructure()).joinIntoString ("|"), "Lead|808 Kick|Pad|Plain Kit");
}

TEST (EditorLibraryImport, ChosenDrumNotesLandOnConsecutiveKeys)
{
    struct Row
    {
        int firstKey;
        std::vector<int> expected;
    };
    const std::vector<Row> rows{ { 60, { 40, 60, 61, 62 } }, { 126, { 40, 126, 127 } } };

    for (const auto& row : rows)
    {
        EditorTestRig rig;
        load (rig, "Kit.sfz", "// Orvella: Drums\n<group> group_label=Note 40\n<region> sample=hit.wav key=40\n",
              InstrumentPlaybackMode::Drums);
        const auto source =
            rig.writeText ("Drums.sfz", "<group> group_label=Note 36\n<region> sample=hit.wav key=36\n"
                                        "<group> group_label=Note 38\n<region> sample=hit.wav key=38\n"
                                        "<group> group_label=Note 42\n<region> sample=hit.wav key=42\n");
        rig.editor->importDrumNotesFromLibraryFile (source, { 36, 38, 42 }, row.firstKey);

        std::vector<int> notes;
        for (const auto& note : rig.processor.getInstrumentStructure().notes)
            notes.push_back (note.note);
        EXPECT_EQ (notes, row.expected) << row.firstKey;
    }
}
