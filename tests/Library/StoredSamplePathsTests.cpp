#include <gtest/gtest.h>

#include "Library/LibraryLocations.h"
#include "Library/StoredSamplePaths.h"
#include "LibraryTestFolder.h"

using namespace orvella::library;
using orvella::test::LibraryTestFolder;

namespace
{
struct Roots
{
    Roots()
    {
        for (auto* root : { &defaultRoot, &factory, &library, &user })
            root->createDirectory();
    }

    LibraryTestFolder folder;
    juce::File base = resolveLinkedPath (folder.root);
    juce::File defaultRoot = base.getChildFile ("Song");
    juce::File factory = base.getChildFile ("Factory Lib");
    juce::File library = base.getChildFile ("Lib");
    juce::File user = base.getChildFile ("User");

    juce::String resolve (const juce::String& stored) const
    {
        return resolveStoredSamplePath (stored, defaultRoot, factory, library, user);
    }
};
} // namespace

TEST (StoredSamplePaths, ResolvesBelowTheirRoots)
{
    Roots roots;
    const auto kick = roots.factory.getChildFile ("Drums/Kick.wav").getFullPathName();

    const struct
    {
        const char* stored;
        juce::String expected;
    } cases[] = {
        { "factory://Drums/Kick.wav", kick },
        { "FACTORY://Drums\\Kick.wav", kick },
        { "Factory://Drums/./Kick.wav", kick },
        { "factory://Drums//Kick.wav", kick },
        { "factory://Drums/../Kick.wav", roots.factory.getChildFile ("Kick.wav").getFullPathName() },
        { "library://Pads\\Soft\\a.wav", roots.library.getChildFile ("Pads/Soft/a.wav").getFullPathName() },
        { "sfzuser://x.wav", roots.user.getChildFile ("x.wav").getFullPathName() },
        { "  Samples/My Kick.wav  ", roots.defaultRoot.getChildFile ("Samples/My Kick.wav").getFullPathName() },
        { "factory://../Kick.wav", {} },
        { "factory://Drums/../../Kick.wav", {} },
        { "factory://Drums/..", {} },
        { "factory://", {} },
        { "factory://.", {} },
        { "factory:///Kick.wav", {} },
        { "factory://\\Kick.wav", {} },
        { "factory://C:/Kick.wav", {} },
        { "factory://Drums/a:b.wav", {} },
        { "D:\\Lib\\Kick.wav", {} },
        { "/etc/passwd", {} },
        { "\\etc\\passwd", {} },
        { "../Kick.wav", {} },
        { "", {} },
        { "   ", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (roots.resolve (c.stored), c.expected) << c.stored;

    EXPECT_EQ (resolveStoredSamplePath ("sfzuser://x.wav", roots.defaultRoot, roots.factory, roots.library, {}), "");
    EXPECT_EQ (resolveStoredSamplePath ("x.wav", {}, roots.factory, roots.library, roots.user), "");
}

TEST (StoredSamplePaths, FollowsLinkedRootsAndRefusesLinksOut)
{
    Roots roots;
    const auto linkedRoot = roots.base.getChildFile ("LinkedFactory");
    ASSERT_TRUE (roots.factory.createSymbolicLink (linkedRoot, true));
    ASSERT_TRUE (roots.base.getChildFile ("Outside").createDirectory());
    ASSERT_TRUE (roots.base.getChildFile ("Outside").createSymbolicLink (roots.factory.getChildFile ("Escape"), true));

    EXPECT_EQ (resolveStoredSamplePath ("factory://Drums/Kick.wav", {}, linkedRoot, {}, {}),
               roots.factory.getChildFile ("Drums/Kick.wav").getFullPathName());
    EXPECT_EQ (roots.resolve ("factory://Escape/secret.wav"), "");

    juce::String text = "<region> sample=factory://Drums/Kick.wav";
    ASSERT_TRUE (resolveStoredSamplePaths (text, {}, linkedRoot, {}, nullptr, {}));
    EXPECT_EQ (text, "<region> sample=" + roots.factory.getChildFile ("Drums/Kick.wav").getFullPathName());
}

TEST (StoredSamplePaths, FindsSampleAndDefaultPathValues)
{
    const struct
    {
        const char* line;
        std::vector<std::pair<juce::String, bool>> values; // value text, is default_path
    } cases[] = {
        { "sample=My Kick.wav loop_mode=one_shot // comment", { { "My Kick.wav", false } } },
        { "sample=a b.wav", { { "a b.wav", false } } },
        { "sample = spaced.wav  ", { { "spaced.wav", false } } },
        { "<region>sample=hidden.wav", {} },
        { "<region> sample=x.wav", { { "x.wav", false } } },
        { "default_path=x/ sample=y.wav", { { "x/", true }, { "y.wav", false } } },
        { "SAMPLE=Upper.WAV", { { "Upper.WAV", false } } },
        { "sample_rate=44100 sample=z.wav", { { "z.wav", false } } },
        { "samples=3", {} },
        { "sample=//comment only", { { "", false } } },
        { "sample=a.wav//not a comment", { { "a.wav//not a comment", false } } },
        { "sample=a.wav\tkey=60 sample=b.wav", { { "a.wav", false }, { "b.wav", false } } },
        { "sample=", { { "", false } } },
        { "lokey=1", {} },
        { "// sample=C:\\old\\kick.wav", {} },
        { "sample=a.wav // sample=b.wav", { { "a.wav", false } } },
        { "<region> key=60 //sample=y.wav", {} },
        { "sample=//x sample=y.wav", { { "", false } } },
    };

    for (const auto& c : cases)
    {
        const juce::String line (c.line);
        const auto tokens = findSamplePathTokens (line);
        ASSERT_EQ (tokens.size(), c.values.size()) << c.line;

        for (size_t i = 0; i < tokens.size(); ++i)
        {
            EXPECT_EQ (line.substring (tokens[i].start, tokens[i].end), c.values[i].first) << c.line;
            EXPECT_EQ (tokens[i].isDefaultPath, c.values[i].second) << c.line;
        }
    }
}

TEST (StoredSamplePaths, RewritesTextsOrLeavesThemUnchanged)
{
    Roots roots;
    const auto path = [] (const juce::File& root, const char* child)
    { return root.getChildFile (child).getFullPathName(); };

    juce::String text = "<group> default_path=Samples/\r\n<region> sample=factory://a.wav lokey=1 sample=b.wav\r\n"
                        "<region> sample=sfzuser://c.wav\r// sample=C:\\old.wav\n";
    juce::String error = "untouched";
    ASSERT_TRUE (resolveStoredSamplePaths (text, roots.defaultRoot, roots.factory, roots.library, &error, roots.user));
    EXPECT_EQ (text, "<group> default_path=Samples/\n<region> sample=" + path (roots.factory, "a.wav") +
                         " lokey=1 sample=" + path (roots.defaultRoot, "b.wav") +
                         "\n<region> sample=" + path (roots.user, "c.wav") + "\n// sample=C:\\old.wav\n");
    EXPECT_EQ (error, "untouched");

    const juce::String bad = "<region> sample=ok.wav\r\n<region> sample=factory://../evil.wav \n";
    auto badText = bad;
    ASSERT_FALSE (
        resolveStoredSamplePaths (badText, roots.defaultRoot, roots.factory, roots.library, &error, roots.user));
    EXPECT_EQ (badText, bad);
    EXPECT_EQ (error, "Invalid stored SFZ sample path: factory://../evil.wav");
}
