// A group edit costs in proportion to the instrument it edits, as its load does.

#include "../TimingRatio.h"
#include "StandardSoundRig.h"

#include <functional>

using namespace orvella;

namespace
{
/** `groups` labelled groups of one region each over a few samples, as other players' files are written. */
juce::String instrumentOf (int groups)
{
    juce::MemoryOutputStream text;
    for (int g = 0; g < groups; ++g)
        text << "<group> group_label=G" << g << " volume=-1\n<region> sample=s" << (g % 4)
             << ".wav key=" << (24 + g % 96) << "\n";
    return text.toString();
}
} // namespace

TEST (GroupEditScale, AnEditOfTenTimesTheGroupsTakesAboutTenTimesAsLong)
{
    test::StandardRig rig;
    for (int i = 0; i < 4; ++i)
        rig.writeSine ("s" + juce::String (i) + ".wav", 200.0 + 100.0 * i, 0.01);
    const juce::String texts[] = { instrumentOf (500), instrumentOf (5000) };

    const struct
    {
        const char* what;
        std::function<bool (engine::SamplerEngine&)> edit;
    } edits[]{
        { "round-robin structure applied again",
          [] (engine::SamplerEngine& e) { return e.setRoundRobinStructure (e.getInstrumentStructure(), nullptr); } },
        { "one group removed", [] (engine::SamplerEngine& e) { return e.removeGroups ({ "G5" }, nullptr); } },
        { "one group duplicated",
          [] (engine::SamplerEngine& e) { return e.duplicateGroupRegions ("G5", "G5 copy", nullptr); } },
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        // Each run edits a fresh load; only the edit is timed. The sizes take turns, so that a busy spell
        // of the machine falls on both.
        double seconds[2] = { 1.0e9, 1.0e9 };
        for (int run = 0; run < 5; ++run)
            for (int size = 0; size < 2; ++size)
            {
                ASSERT_TRUE (rig.load (texts[size]));
                seconds[size] = std::min (
                    seconds[size], test::shortestSeconds ([&] { EXPECT_TRUE (e.edit (rig.engine)); }, 1));
            }
        // In proportion the ratio is 10; a lookup over every group for each group makes it 100.
        EXPECT_LT (seconds[1] / seconds[0], 40.0) << seconds[0] << " s, then " << seconds[1] << " s";
    }
}
