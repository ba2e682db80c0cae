#include "Document/SfzReader.h"
#include "Document/SfzSamplePaths.h"

#include "../TimingRatio.h"

#include <gtest/gtest.h>

using namespace orvella::sfz;

TEST (SfzSamplePaths, PathTexts)
{
    EXPECT_EQ (normaliseSamplePath (" \"Samples\\\\Kick//01.wav\" "), "Samples/Kick/01.wav");
    EXPECT_EQ (normaliseSamplePath ("a////b"), "a/b");
    EXPECT_EQ (relativeSamplePath ("\\\\Samples\\kick.wav"), "Samples/kick.wav");
    EXPECT_EQ (normaliseSampleFolder ("/Samples/Drums/"), "Samples/Drums");
    EXPECT_EQ (normaliseSampleFolder ("'\\Samples\\'"), "Samples");

    const std::tuple<const char*, const char*, const char*> joins[] = {
        { "Samples/", "/kick.wav", "Samples/kick.wav" },
        { "", "kick.wav", "kick.wav" },
        { "Samples", "", "Samples" },
        { "", "", "" },
        { "\\A\\B\\", "c\\d.wav", "A/B/c/d.wav" },
    };
    for (const auto& [folder, path, expected] : joins)
        EXPECT_EQ (joinSamplePath (folder, path), expected) << folder << " + " << path;

    EXPECT_EQ (sampleFileName ("Samples\\Old\\kick.wav"), "kick.wav");
    EXPECT_EQ (sampleFileName ("kick.wav"), "kick.wav");

    const std::tuple<const char*, const char*, bool> under[] = {
        { "samples/kick.wav", "Samples/", true },  { "Samples", "samples", true },
        { "SamplesX/kick.wav", "Samples", false }, { "kick.wav", "", false },
        { "/Samples/a.wav", "\\Samples", true },
    };
    for (const auto& [path, folder, expected] : under)
        EXPECT_EQ (isSamplePathUnderFolder (path, folder), expected) << path << " in " << folder;

    const std::pair<const char*, bool> extensions[] = { { "/a/k.wav", true },  { "/a/k.WAVE", true },
                                                        { "/a/k.Aif", true },  { "/a/k.aiff", true },
                                                        { "/a/k.flac", true }, { "/a/k.ogg", false },
                                                        { "/a/wav", false } };
    for (const auto& [path, expected] : extensions)
        EXPECT_EQ (hasSampleFileExtension (juce::File (path)), expected) << path;
}

//==============================================================================
namespace
{
class SampleResolution : public ::testing::Test
{
protected:
    void SetUp() override { root.createDirectory(); }
    void TearDown() override { root.deleteRecursively(); }

    juce::File make (const juce::String& relative)
    {
        auto f = root.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }

    juce::File resolve (const juce::String& defaultPath, const juce::String& sample)
    {
        return resolveSampleFile (sfz, defaultPath, sample);
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvella-samples-" + juce::Uuid().toString());
    juce::File sfz = root.getChildFile ("Kit.sfz");
};
} // namespace

TEST_F (SampleResolution, TriesPrimaryThenFolderAndNameThenPathWithoutFolder)
{
    // Default path Samples, sample Old/kick.wav: each row adds one file and names the one that must win.
    const std::pair<const char*, const char*> steps[] = {
        { nullptr, "Samples/Old/kick.wav" }, // nothing exists: the first candidate
        { "Old/kick.wav", "Old/kick.wav" },
        { "Samples/kick.wav", "Samples/kick.wav" },
        { "Samples/Old/kick.flac", "Samples/Old/kick.flac" }, // the extension fallback belongs to the first attempt
        { "Samples/Old/kick.wav", "Samples/Old/kick.wav" },
    };

    for (const auto& [add, expected] : steps)
    {
        if (add != nullptr)
            make (add);
        EXPECT_EQ (resolve ("Samples", "Old\\kick.wav"), root.getChildFile (expected)) << expected;
    }
}

TEST_F (SampleResolution, DefaultPathAndExtensions)
{
    make ("Samples/kick.wav");
    make ("snare.flac");
    make ("Loops/hat.aif");

    EXPECT_EQ (resolve ("Samples/", "samples/kick.wav"), root.getChildFile ("Samples/kick.wav"));
    EXPECT_EQ (resolve ("Samples/", "kick.wav"), root.getChildFile ("Samples/kick.wav"));
    EXPECT_EQ (resolve ("", "snare.wav"), root.getChildFile ("snare.flac"));
    EXPECT_EQ (resolve ("", "Loops/hat.wav"), root.getChildFile ("Loops/hat.aif"));
    EXPECT_EQ (resolve ("", "missing.wav"), root.getChildFile ("missing.wav"));
    EXPECT_EQ (resolve ("Samples", ""), juce::File());
    EXPECT_EQ (resolve ("Samples", "\"\""), juce::File());
}

TEST_F (SampleResolution, FindsFilesWhoseCaseDiffers)
{
    make ("Samples/Kick 01.wav");
    make ("Samples/Toms/LowTom.flac");

    EXPECT_EQ (resolve ("", "SAMPLES\\kick 01.WAV"), root.getChildFile ("Samples/Kick 01.wav"));
    EXPECT_EQ (resolve ("samples", "toms/lowtom.wav"), root.getChildFile ("Samples/Toms/LowTom.flac"));
    EXPECT_FALSE (resolve ("", "Samples/Kick 02.wav").existsAsFile());
}

TEST_F (SampleResolution, FilesAddedLaterAreFoundIgnoringCase)
{
    make ("Samples/other.wav");
    EXPECT_FALSE (resolve ("", "samples/KICK.wav").existsAsFile());

    const auto added = make ("Samples/Kick.wav");
    EXPECT_EQ (resolve ("", "samples/KICK.wav"), added);
}

TEST_F (SampleResolution, ExactCaseWinsOverACaseVariant)
{
    make ("a/KICK.wav");
    const auto exact = make ("a/kick.flac");
    EXPECT_EQ (resolve ("", "a/kick.wav"), exact);
}

TEST_F (SampleResolution, LeadingSeparatorsAreRelativeUnlessTheFileExists)
{
    const auto beside = make ("Samples/kick.wav");
    EXPECT_EQ (resolve ("", "\\Samples\\kick.wav"), beside);
    EXPECT_EQ (resolve ("", "/Samples/kick.wav"), beside);

    const auto elsewhere = make ("Elsewhere/snare.wav");
    EXPECT_EQ (resolve ("Samples", elsewhere.getFullPathName()), elsewhere);

    // Not a file on this machine: read as a path beside the SFZ file.
    EXPECT_EQ (resolve ("", "/no/such/folder/x.wav"), root.getChildFile ("no/such/folder/x.wav"));
}

TEST_F (SampleResolution, ForeignDrivePathsAreNotLookedUp)
{
    make ("kick.wav");
    make ("Lib/kick.wav");
    const auto result = resolve ("", "D:\\Lib\\kick.wav");
    EXPECT_FALSE (result.existsAsFile());
    EXPECT_EQ (result.getFileName(), "kick.wav");
}

TEST_F (SampleResolution, TildeIsAFileNameNotTheHomeFolder)
{
    const juce::File tilde (root.getFullPathName() + "/~kick.wav");
    tilde.replaceWithText ("x");
    EXPECT_EQ (resolve ("", "~kick.wav"), tilde);
    EXPECT_TRUE (resolve ("", "~/x.wav").isAChildOf (root));
}

TEST_F (SampleResolution, PackageEntriesDoNotResolveOutsideTheirPackage)
{
    make ("outside.wav");
    const juce::File packaged (root.getChildFile ("Lib.sfzlib").getFullPathName() + "/Inst/Piano.sfz");
    const auto result = resolveSampleFile (packaged, "", "../../outside.wav");
    EXPECT_FALSE (result.existsAsFile());

    const auto inside = resolveSampleFile (packaged, "Samples", "a.wav");
    EXPECT_EQ (inside.getFullPathName(), root.getChildFile ("Lib.sfzlib").getFullPathName() + "/Inst/Samples/a.wav");
}

TEST_F (SampleResolution, FindSampleWithAudioExtension)
{
    const auto flac = make ("x/loop.flac");
    EXPECT_EQ (findSampleWithAudioExtension (root.getChildFile ("x/loop.wav")), flac);
    EXPECT_EQ (findSampleWithAudioExtension (root.getChildFile ("x/loop")), flac);
    EXPECT_EQ (findSampleWithAudioExtension (flac), flac);
    EXPECT_EQ (findSampleWithAudioExtension (root.getChildFile ("x/none.wav")), juce::File());
    EXPECT_EQ (findSampleWithAudioExtension (juce::File()), juce::File());
}

// A hostile name: reading it, lower-casing it for the case-blind look-up and not finding it take time in
// proportion to its length.
TEST_F (SampleResolution, ALongSampleNameCostsInProportionToItsLength)
{
    make ("Samples/kick.wav");
    const auto reading = [&] (int length)
    {
        const auto text = "<region> sample=Samples/" + juce::String::repeatedString ("Ab", length / 2) + ".wav " +
                          juce::String::repeatedString ("LOKEY", length / 5) + "=1";
        return [this, text]
        {
            const auto read = parseSfzText (text, sfz.getFullPathName());
            ASSERT_EQ (read.document.sections.size(), 1u);
            EXPECT_FALSE (resolve ({}, read.document.sections[0].getOpcode ("sample")).existsAsFile());
        };
    };
    // In proportion the ratio is 4; a cost that grows with the square of the length makes it 16.
    EXPECT_LT (orvella::test::timeRatio (reading (400000), reading (100000)), 10.0) << "four times the length";
}
