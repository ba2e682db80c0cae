#include "../UniqueTempFolder.h"
#include "Document/SfzGroupClipboard.h"
#include "Editing/SfzNewDocument.h"

#include "Samples/SampleData.h"
#include "SfzEditTestText.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;
using namespace orvella::sfz::testing;

namespace
{
juce::String flattenSnapshot (const SfzGroupClipboardSnapshot& snapshot)
{
    SfzDocument document;

    if (snapshot.groupSection.has_value())
        document.sections.push_back (*snapshot.groupSection);

    for (const auto& entry : snapshot.regions)
        document.sections.push_back (entry.section);

    return flatten (document);
}

const juce::String source = "<control> default_path=drums/ <global> sample=global.wav "
                            "<group> group_label=Kick sample=kick.wav <region> lokey=36 <region> sample=k2.wav "
                            "<group> group_label=Empty "
                            "<group> group_label=Snare <region> key=38 <region> sample=s.wav group_label=kick "
                            "<group> <region> hikey=1";
} // namespace

TEST (GroupClipboard, SnapshotsByLabelAndNumber)
{
    const auto document = documentOf (source, "/kits/A.sfz");

    const auto kick = makeGroupClipboardSnapshot (document, " Kick ");
    ASSERT_TRUE (kick.has_value());
    EXPECT_EQ (kick->name, "Kick");
    EXPECT_EQ (kick->sourcePath, "/kits/A.sfz");
    EXPECT_EQ (flattenSnapshot (*kick),
               flattenText ("<group> group_label=Kick sample=kick.wav <region> lokey=36 sample=kick.wav "
                            "<region> sample=k2.wav <region> sample=s.wav group_label=kick"));
    ASSERT_EQ (kick->regions.size(), 3u);
    EXPECT_EQ (kick->regions[0].defaultPath, "drums/");

    const auto byNumber = makeGroupClipboardSnapshot (document, "3");
    ASSERT_TRUE (byNumber.has_value());
    EXPECT_EQ (flattenSnapshot (*byNumber), flattenText ("<group> group_label=Snare <region> key=38 sample=global.wav "
                                                         "<region> sample=s.wav group_label=kick"));

    const auto empty = makeGroupClipboardSnapshot (document, "2");
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->groupSection.has_value());
    EXPECT_TRUE (empty->regions.empty());

    const auto missing = makeGroupClipboardSnapshot (document, "Nothing");
    ASSERT_TRUE (missing.has_value());
    EXPECT_FALSE (missing->groupSection.has_value());
    EXPECT_TRUE (missing->regions.empty());

    EXPECT_FALSE (makeGroupClipboardSnapshot (document, "  ").has_value());

    // A label that starts with digits is a label, not a group number.
    const auto labelled =
        documentOf ("<group> group_label=Pad <region> key=1 <group> group_label=1 Kick <region> key=2", "/kits/B.sfz");
    const auto kick1 = makeGroupClipboardSnapshot (labelled, "1 Kick");
    ASSERT_TRUE (kick1.has_value());
    EXPECT_EQ (flattenSnapshot (*kick1), flattenText ("<group> group_label=1 Kick <region> key=2"));
}

TEST (GroupClipboard, ImportSnapshotTakesEveryRegion)
{
    const auto document =
        documentOf ("<global> volume=-3 <region> sample=a.wav <group> group_label=X <region> sample=b.wav "
                    "<global> pan=10 <region> sample=c.wav");
    const auto snapshot = makeGroupImportSnapshot (document, " Imported ");
    ASSERT_TRUE (snapshot.has_value());
    EXPECT_EQ (flattenSnapshot (*snapshot),
               flattenText ("<group> volume=-3 pan=10 group_label=Imported <region> sample=a.wav <region> sample=b.wav "
                            "<region> sample=c.wav"));

    EXPECT_FALSE (makeGroupImportSnapshot (document, "").has_value());
    EXPECT_FALSE (makeGroupImportSnapshot (documentOf ("<global> volume=1"), "X").has_value());
}

TEST (GroupClipboard, PasteAppendsOrReplaces)
{
    const auto from = documentOf ("<group> group_label=Pad kelvane_rr_family=f kelvane_rr_copy=c "
                                  "<region> sample=a.wav group_label=Pad seq_position=1",
                                  "/other/Source.sfz");
    const auto snapshot = *makeGroupClipboardSnapshot (from, "Pad");
    const juce::String targetText = "<group> group_label=Lead <region> sample=l.wav "
                                    "<group> group_label=Keys kelvane_rr_group=G seq_position=2 seq_length=3 "
                                    "<region> sample=k.wav <global> x=1";

    auto appended = documentOf (targetText, "/mine/Target.sfz");
    ASSERT_TRUE (insertSnapshotRegions (appended, snapshot, "PadCopy", "", false));
    EXPECT_EQ (flatten (appended), flattenText (targetText + " <group> group_label=PadCopy "
                                                             "<region> sample=/other/a.wav seq_position=1"));

    auto replaced = documentOf (targetText, "/mine/Target.sfz");
    ASSERT_TRUE (insertSnapshotRegions (replaced, snapshot, "Keys", "", true));
    EXPECT_EQ (flatten (replaced),
               flattenText ("<group> group_label=Lead <region> sample=l.wav "
                            "<group> group_label=Keys kelvane_rr_group=G seq_position=2 seq_length=3 "
                            "<region> sample=/other/a.wav <global> x=1"));

    auto byNumber = documentOf (targetText, "/mine/Target.sfz");
    ASSERT_TRUE (insertSnapshotRegions (byNumber, snapshot, "New", "1", true));
    EXPECT_EQ (flatten (byNumber).upToFirstOccurrenceOf ("\n<group> group_label=Keys", false, false),
               flattenText ("<group> group_label=New <region> sample=/other/a.wav seq_position=1"));

    auto noMatch = documentOf (targetText, "/mine/Target.sfz");
    ASSERT_TRUE (insertSnapshotRegions (noMatch, snapshot, "Nobody", "", true));
    EXPECT_EQ (flatten (noMatch), flatten (appended).replace ("PadCopy", "Nobody"));

    // Within the same file the sample paths stay as written.
    auto sameFile = documentOf (targetText, "/other/Source.sfz");
    ASSERT_TRUE (insertSnapshotRegions (sameFile, snapshot, "P", "", false));
    EXPECT_EQ (sameFile.sections.back().getOpcode ("sample"), "a.wav");

    auto unchanged = documentOf (targetText);
    EXPECT_FALSE (insertSnapshotRegions (unchanged, snapshot, "  ", "", false));
    auto unnamed = snapshot;
    unnamed.name = " ";
    EXPECT_FALSE (insertSnapshotRegions (unchanged, unnamed, "X", "", false));
    EXPECT_EQ (flatten (unchanged), flattenText (targetText));
}

TEST (NewDocument, MinimalDocumentFromRegions)
{
    const auto folder = orvella::test::makeUniqueTempFolder ("OrvellaNewDocument");
    ASSERT_TRUE (folder.createDirectory());

    engine::PlaybackInstrument instrument;
    instrument.sourcePath = folder.getChildFile ("Acoustic.sfz").getFullPathName();

    engine::PlaybackRegion looping;
    looping.filePath = "/s/own.wav";
    looping.keyLow = 36;
    looping.keyHigh = 38;
    looping.velocityLow = 1;
    looping.keyCenter = 37;
    looping.offset = 12;
    looping.loopEnabled = true;
    looping.loopStart = 4;
    looping.loopEnd = 0;
    looping.sample = engine::makeImportedSampleData ("/s/data.wav", juce::AudioBuffer<float> (1, 8), 44100.0);

    engine::PlaybackRegion plain;
    plain.filePath = "/s/plain.wav";
    instrument.regions = { looping, plain };

    const auto drums = makeDocumentFromRegions (instrument, InstrumentPlaybackMode::Drums);
    EXPECT_EQ (drums.sourcePath, folder.getChildFile ("Acoustic Drums.sfz").getFullPathName());
    EXPECT_EQ (
        flatten (drums).replace ("Group 1", "Group1"),
        flattenText ("<group> group_label=Group1 "
                     "<region> sample=/s/data.wav lokey=36 hikey=38 lovel=1 hivel=127 pitch_keycenter=37 offset=12 "
                     "loop_mode=loop_continuous loop_start=4 loop_end=0 "
                     "<region> sample=/s/plain.wav lokey=0 hikey=127 lovel=0 hivel=127 pitch_keycenter=60 offset=0 "
                     "loop_mode=no_loop"));

    ASSERT_TRUE (folder.getChildFile ("Acoustic Drums.sfz").create());
    EXPECT_EQ (makeDocumentFromRegions (instrument, InstrumentPlaybackMode::Drums).sourcePath,
               folder.getChildFile ("Acoustic Drums2.sfz").getFullPathName());
    EXPECT_EQ (makeDocumentFromRegions (instrument, InstrumentPlaybackMode::Tone).sourcePath,
               folder.getChildFile ("Acoustic Tone.sfz").getFullPathName());
    folder.deleteRecursively();
}
