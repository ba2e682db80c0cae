#include <gtest/gtest.h>

#include "../../Library/LibraryTestFolder.h"
#include "UI/LibraryBrowser/ProgramChangeSelection.h"

using namespace orvella::ui;
using Kind = ProgramChangeOutcome::Kind;

namespace
{
struct Fixture
{
    Fixture()
    {
        settings.path = folder.file ("User");
        settings.factoryPath = folder.file ("Factory");
        a = folder.writeText ("User/A.sfz", "<region> sample=a.wav");
        b = folder.writeText ("User/B.sfz", "<region> sample=b.wav");
        factory = folder.writeText ("Factory/F.sfz", "<region> sample=f.wav");
    }

    orvella::test::LibraryTestFolder folder;
    LibrarySettings settings;
    juce::File a, b, factory;
    juce::String pending;
};

const ProgramChangeAddress pc5{ 0, 0, 5 };
} // namespace

// Learn for A, select A, learn the same address for B, learn a second address for A, then refusals.
TEST (ProgramChangeSelection, LearnSelectAndRefuseInSequence)
{
    Fixture f;

    struct Step
    {
        juce::File armed; // empty: nothing armed
        ProgramChangeAddress address;
        Kind kind;
        juce::File file;
        bool assigned;
    };

    const ProgramChangeAddress pc7{ 0, 1, 7 };
    const Step steps[] = {
        { f.a, pc5, Kind::learned, f.a, true },
        { {}, pc5, Kind::load, f.a, false },
        { f.b, pc5, Kind::learned, f.b, true }, // A loses it
        { {}, pc5, Kind::load, f.b, false },
        { f.a, pc7, Kind::learned, f.a, true },
        { f.a, { 0, 0, 9 }, Kind::learned, f.a, true }, // replaces A's first address
        { {}, pc7, Kind::ignored, {}, false },
        { f.a, { 128, 0, 1 }, Kind::ignored, {}, false },
        { f.a, { 0, 0, -1 }, Kind::ignored, {}, false },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];

        if (step.armed != juce::File())
            f.pending = step.armed.getFullPathName();

        const auto outcome = handleProgramChange (f.settings, f.pending, step.address);
        EXPECT_EQ (outcome.kind, step.kind) << "step " << i;
        EXPECT_EQ (outcome.file, step.file) << "step " << i;
        EXPECT_EQ (outcome.assigned, step.assigned) << "step " << i;

        if (step.kind == Kind::ignored && step.armed != juce::File())
            EXPECT_EQ (f.pending, step.armed.getFullPathName()) << "an ignored event keeps the file armed";
        else
            f.pending.clear();
    }

    EXPECT_EQ (f.settings.programChanges.size(), 2u);
    EXPECT_EQ (f.settings.programChanges[f.b.getFullPathName()], pc5);
    EXPECT_EQ (f.settings.programChanges[f.a.getFullPathName()], (ProgramChangeAddress{ 0, 0, 9 }));
}

TEST (ProgramChangeSelection, FactoryAddressesStayAndARefusedLearnIsNotAnnounced)
{
    Fixture f;
    f.settings.programChanges[f.factory.getFullPathName()] = pc5;

    f.pending = f.b.getFullPathName();
    const auto outcome = handleProgramChange (f.settings, f.pending, pc5);
    EXPECT_EQ (outcome.kind, Kind::learned);
    EXPECT_FALSE (outcome.assigned);
    EXPECT_TRUE (f.pending.isEmpty());
    EXPECT_EQ (f.settings.programChanges.size(), 1u);
    EXPECT_EQ (describeLearnedProgramChange (pc5, true), "Program Change learned: 000.000.005");
    EXPECT_FALSE (describeLearnedProgramChange (pc5, false).startsWith ("Program Change learned"));

    EXPECT_FALSE (assignProgramChange (f.settings, f.factory, { 0, 0, 6 }));
    EXPECT_FALSE (assignProgramChange (f.settings, f.folder.file ("User/missing.sfz"), { 0, 0, 6 }));
    removeProgramChange (f.settings, f.factory);
    EXPECT_EQ (f.settings.programChanges.size(), 1u);

    // The factory file's address selects it.
    EXPECT_EQ (handleProgramChange (f.settings, f.pending, pc5).file, f.factory);
}

TEST (ProgramChangeSelection, CancelThenTheNextProgramChangeLoadsAndStaleEntriesArePassedOver)
{
    Fixture f;
    f.settings.programChanges[f.folder.file ("User/AAA-deleted.sfz").getFullPathName()] = pc5;
    f.settings.programChanges[f.b.getFullPathName()] = pc5;
    f.settings.programChanges[f.a.getFullPathName()] = pc5; // two live entries: A sorts first

    f.pending = f.b.getFullPathName();
    f.pending.clear(); // Cancel in the waiting dialog
    const auto outcome = handleProgramChange (f.settings, f.pending, pc5);
    EXPECT_EQ (outcome.kind, Kind::load);
    EXPECT_EQ (outcome.file, f.a);

    // An armed file that was deleted does not capture the event and stays armed.
    f.pending = f.folder.file ("User/gone.sfz").getFullPathName();
    EXPECT_EQ (handleProgramChange (f.settings, f.pending, pc5).kind, Kind::load);
    EXPECT_TRUE (f.pending.isNotEmpty());
    EXPECT_FALSE (findProgramChangeFile (f.settings, { 0, 0, 99 }).has_value());
}
