#include <gtest/gtest.h>

#include "../Library/LibraryTestFolder.h"
#include "Document/SfzInstrumentCounts.h"

using namespace orvella::sfz;

TEST (SfzInstrumentCounts, CountsRegionsWithSamplesAndDistinctExistingFiles)
{
    orvella::test::LibraryTestFolder folder;
    folder.writeText ("s/a.wav", juce::String::repeatedString ("x", 1048576));
    folder.writeText ("s/b.wav", juce::String::repeatedString ("x", 524288));
    folder.writeText ("Sub/g.wav", "12345678");

    struct Case
    {
        const char* text;
        int regions, samples;
        double sizeMb;
    };

    const Case cases[] = {
        // one sample used three times counts once
        { "<region> sample=s/a.wav\n<region> sample=s/a.wav\n<region> sample=s/a.wav", 3, 1, 1.0 },
        { "<region> sample=s/a.wav\n<region> sample=s/b.wav\n<region> sample=gone.wav", 3, 2, 1.5 },
        // inherited from <global>, a <group> replaces it, and a new group forgets the old one's
        { "<global> sample=s/b.wav\n<region>\n<group> sample=s/a.wav\n<region>\n<group>\n<region>", 3, 2, 1.5 },
        { "<control> default_path=s/\n<region> sample=a.wav", 1, 1, 1.0 },
        // default_path counts only in <control>
        { "<global> default_path=Sub/\n<region> sample=g.wav", 1, 0, 0.0 },
        { "<region> key=60\n<group> sample= \n<region>", 0, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto counts = countInstrumentFile (folder.writeText ("i.sfz", c.text), {});
        EXPECT_EQ (counts.regions, c.regions) << c.text;
        EXPECT_EQ (counts.samples, c.samples) << c.text;
        EXPECT_DOUBLE_EQ (counts.sizeMb, c.sizeMb) << c.text;
    }

    const auto cancelled = countInstrumentFile (folder.writeText ("i.sfz", cases[0].text), [] { return true; });
    EXPECT_EQ (cancelled.samples, 0);
    EXPECT_EQ (countInstrumentFile (folder.file ("none.sfz"), {}).regions, 0);
}
