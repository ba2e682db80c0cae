#include "Samples/SampleNameSearch.h"

#include "../UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvella::engine
{
namespace
{
struct SearchFolder
{
    SearchFolder()
        : root (test::makeUniqueTempFolder ("orvella-search"))
    {
    }
    ~SearchFolder() { root.deleteRecursively(); }

    juce::File add (const juce::String& relative) const
    {
        const auto file = root.getChildFile ("./" + relative); // "~x" is a name here, not a home folder
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }

    juce::File root;
};
} // namespace

TEST (SampleNameSearch, WholeNamesMatchIgnoringCaseWithOnlyStarAndQuestionMarkSpecial)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        { "Piano, soft.wav", "Piano, soft.wav", true }, // a comma is no list separator
        { "piano, SOFT.WAV", "Piano, soft.wav", true },
        { "Piano, soft.wav", "Piano", false }, // whole names only
        { "Piano, soft.wav", "soft.wav", false },
        { "Piano [1].wav", "Piano [1].wav", true }, // brackets stand for themselves
        { "Piano 1.wav", "Piano [1].wav", false },
        { "C4.wav", "C?.wav", true },
        { "C#4.wav", "C?.wav", false },
        { "C#4.wav", "C*.wav", true },
        { "C4.wav", "*", true },
        { "", "*", true },
        { "", "?", false },
        { "abc", "a*b*c*", true },
        { "aXbXc", "a*c", true },
        { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fileNameMatches (c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

TEST (SampleNameSearch, ForeignPathsAreReadAsLocalOnlyWhenAbsolutePosixPaths)
{
    EXPECT_EQ (localFileOfForeignPath ("/tmp\\Samples\\a.wav"), juce::File ("/tmp/Samples/a.wav"));
    EXPECT_EQ (localFileOfForeignPath ("  /tmp/x  "), juce::File ("/tmp/x"));
    EXPECT_FALSE (localFileOfForeignPath ("C:\\Samples\\a.wav"));
    EXPECT_FALSE (localFileOfForeignPath ("Macintosh HD:Users:me:Samples:"));
    EXPECT_FALSE (localFileOfForeignPath ("/Volumes/Disk:Folder"));
    EXPECT_FALSE (localFileOfForeignPath ("Samples/a.wav"));
    EXPECT_FALSE (localFileOfForeignPath (""));

    EXPECT_EQ (foreignFileName ("C:\\Samples\\Piano.wav"), "Piano.wav");
    EXPECT_EQ (foreignFileName ("a/b\\c.wav"), "c.wav");
    EXPECT_EQ (foreignFileName ("c.wav"), "c.wav");
}

TEST (SampleNameSearch, ChildrenAreFoundExactlyFirstThenIgnoringCaseAndNeverOutsideTheFolder)
{
    SearchFolder folder;
    const auto lower = folder.add ("Sub/piano.ksf");
    const auto upper = folder.add ("Sub/PIANO.KSF");
    folder.add ("outside.ksf");

    EXPECT_EQ (findChildIgnoringCase (folder.root, "Sub/PIANO.KSF"), upper);
    EXPECT_EQ (findChildIgnoringCase (folder.root, "Sub/piano.ksf"), lower);
    const auto mixed = findChildIgnoringCase (folder.root, "sub\\Piano.Ksf");
    ASSERT_TRUE (mixed);
    EXPECT_TRUE (*mixed == lower || *mixed == upper);

    EXPECT_FALSE (findChildIgnoringCase (folder.root, "Sub/../outside.ksf"));
    EXPECT_FALSE (findChildIgnoringCase (folder.root, "Sub/missing.ksf"));
    EXPECT_FALSE (findChildIgnoringCase (folder.root, "Sub"));
    EXPECT_EQ (findChildIgnoringCase (folder.root, "SUB", true), folder.root.getChildFile ("Sub"));
    EXPECT_FALSE (findChildIgnoringCase (folder.root, ""));

    // A leading "~" is a plain name, not the home folder.
    const auto tilde = folder.add ("~home.wav");
    EXPECT_EQ (findChildIgnoringCase (folder.root, "~HOME.wav"), tilde);
}

TEST (SampleNameSearch, TheTreeIsWalkedOnceAndNearerOrExactNamesWin)
{
    SearchFolder folder;
    const auto deep = folder.add ("a/b/c/Only Here.WAV");
    const auto nearLower = folder.add ("x/kick.wav");
    folder.add ("x/y/kick.wav");
    const auto exactDeep = folder.add ("x/y/z/Kick.wav");
    const auto comma = folder.add ("Piano, soft.wav");

    SampleNameSearch search (folder.root);
    EXPECT_EQ (search.find ("only here.wav"), deep); // only in a subfolder, and only with another case
    EXPECT_EQ (search.find ("Kick.wav"), exactDeep); // the exact name before a nearer case-folded one
    EXPECT_EQ (search.find ("KICK.WAV"), nearLower);
    EXPECT_EQ (search.find ("Piano, soft.wav"), comma);
    EXPECT_EQ (search.find ("k?ck.*"), nearLower);
    EXPECT_FALSE (search.find ("Piano"));
    EXPECT_FALSE (search.find (""));
    EXPECT_EQ (search.getFileCount(), 5u);

    // Files added after the walk are not seen: one import, one walk.
    folder.add ("late.wav");
    EXPECT_FALSE (search.find ("late.wav"));
}

TEST (SampleNameSearch, ALinkLoopInTheTreeEndsTheWalk)
{
    SearchFolder folder;
    const auto target = folder.add ("a/b/target.wav");
    ASSERT_EQ (::symlink (folder.root.getChildFile ("a").getFullPathName().toRawUTF8(),
                          folder.root.getChildFile ("a/b/loop").getFullPathName().toRawUTF8()),
               0);
    // A link to a folder outside the tree is followed.
    SearchFolder outside;
    const auto linked = outside.add ("Linked.wav");
    ASSERT_EQ (::symlink (outside.root.getFullPathName().toRawUTF8(),
                          folder.root.getChildFile ("elsewhere").getFullPathName().toRawUTF8()),
               0);

    SampleNameSearch search (folder.root);
    EXPECT_FALSE (search.find ("missing.wav"));
    EXPECT_EQ (search.find ("TARGET.WAV"), target);
    EXPECT_EQ (search.find ("linked.wav"), folder.root.getChildFile ("elsewhere/Linked.wav"));
    EXPECT_TRUE (linked.existsAsFile());
    EXPECT_LT (search.getFileCount(), 10u);
}

TEST (SampleNameSearch, AMissingFolderFindsNothing)
{
    SampleNameSearch search (juce::File ("/nonexistent/orvella/search"));
    EXPECT_FALSE (search.find ("a.wav"));
    EXPECT_EQ (search.getFileCount(), 0u);
}
} // namespace orvella::engine
