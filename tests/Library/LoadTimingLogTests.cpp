#include "Library/LoadTimingLog.h"

#include "Library/SettingsFolders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>
#include <vector>

namespace kelvane::load_timing
{
namespace
{
namespace folders = orvella::library_settings;

class LoadTimingLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("orvella-timing");
        ASSERT_TRUE (root.createDirectory());
        folders::setApplicationDataFolderOverride (root);
        resetForTesting();
    }

    void TearDown() override
    {
        resetForTesting();
        folders::setVeldraHostOverride (std::nullopt);
        folders::setApplicationDataFolderOverride ({});
        root.deleteRecursively();
    }

    std::vector<nlohmann::json> readLines() const
    {
        std::vector<nlohmann::json> lines;
        juce::StringArray text;
        text.addLines (getLogFile().loadFileAsString());
        text.removeEmptyStrings();
        for (const auto& line : text)
            lines.push_back (nlohmann::json::parse (line.toStdString()));
        return lines;
    }

    juce::File root;
};
} // namespace

TEST_F (LoadTimingLogTest, OutsideTheHostNothingIsKeptOrWritten)
{
    folders::setVeldraHostOverride (false);

    record ("engine.compile", nowMs() - 5.0, "12 regions");
    {
        ScopedPhase phase ("engine.load", "piano.sfz");
        phase.mark ("engine.parse");
    }

    EXPECT_EQ (getPendingEventCount(), 0);
    EXPECT_TRUE (flush());
    EXPECT_FALSE (root.getChildFile (".cache/Orvella/Logs").exists());
    EXPECT_EQ (getLogFolder(), root.getChildFile (".cache/Orvella/Logs/VELDRA"));
}

TEST_F (LoadTimingLogTest, InsideTheHostEventsBecomeJsonLines)
{
    folders::setVeldraHostOverride (true);

    const double start = nowMs() - 40.0;
    record ("preload.programs", start, "3 \"quoted\" programs");
    {
        ScopedPhase phase ("engine.load", "piano.sfz");
        phase.mark ("engine.parse", "ok");
        phase.mark ("engine.compile");
    }
    EXPECT_EQ (getPendingEventCount(), 4);
    EXPECT_FALSE (getLogFile().exists()) << "events wait in memory until flushed";

    ASSERT_TRUE (flush());
    EXPECT_EQ (getPendingEventCount(), 0);

    const auto lines = readLines();
    ASSERT_EQ (lines.size(), 4u);

    struct Expected
    {
        const char* phase;
        const char* detail;
    };
    // Sub-phases are recorded as they are marked, the enclosing phase when its scope ends.
    const Expected expected[] = {
        { "preload.programs", "3 \"quoted\" programs" },
        { "engine.parse", "ok" },
        { "engine.compile", "" },
        { "engine.load", "piano.sfz" },
    };

    for (size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (lines[i].at ("phase").get<std::string>(), expected[i].phase);
        EXPECT_EQ (lines[i].at ("detail").get<std::string>(), expected[i].detail);
        EXPECT_GE (lines[i].at ("duration_ms").get<double>(), 0.0);
        EXPECT_TRUE (lines[i].contains ("time"));
        EXPECT_TRUE (lines[i].contains ("pid"));
    }

    EXPECT_DOUBLE_EQ (lines[0].at ("start_ms").get<double>(), start);
    EXPECT_GE (lines[0].at ("duration_ms").get<double>(), 40.0);
    // The marks chain: each sub-phase starts no earlier than the one before it ended.
    EXPECT_GE (lines[2].at ("start_ms").get<double>(),
               lines[1].at ("start_ms").get<double>() + lines[1].at ("duration_ms").get<double>());
    EXPECT_LE (lines[3].at ("start_ms").get<double>(), lines[1].at ("start_ms").get<double>());

    // A second flush appends.
    record ("engine.publish", nowMs());
    ASSERT_TRUE (flush());
    EXPECT_EQ (readLines().size(), 5u);
}

TEST_F (LoadTimingLogTest, EventsBeyondTheQueueAreCountedAsDropped)
{
    folders::setVeldraHostOverride (true);

    for (int i = 0; i < maxPendingEvents + 1; ++i)
        record ("phase", nowMs(), juce::String (i));

    EXPECT_EQ (getPendingEventCount(), maxPendingEvents);
    EXPECT_EQ (getDroppedEventCount(), 1u);

    ASSERT_TRUE (flush());
    const auto lines = readLines();
    ASSERT_EQ (lines.size(), (size_t)maxPendingEvents + 1);
    EXPECT_EQ (lines[(size_t)maxPendingEvents - 1].at ("detail").get<std::string>(),
               std::to_string (maxPendingEvents - 1));
    EXPECT_EQ (lines.back().at ("dropped").get<int>(), 1);

    // After the flush the queue has room again.
    record ("phase", nowMs());
    EXPECT_EQ (getPendingEventCount(), 1);
    EXPECT_EQ (getDroppedEventCount(), 1u);
}

TEST_F (LoadTimingLogTest, UnwritableLogCountsItsEventsAsDropped)
{
    folders::setVeldraHostOverride (true);
    ASSERT_TRUE (root.getChildFile (".cache/Orvella").createDirectory());
    ASSERT_TRUE (root.getChildFile (".cache/Orvella/Logs").replaceWithText ("a file where the folder should be"));

    record ("a", nowMs());
    record ("b", nowMs());
    EXPECT_FALSE (flush());
    EXPECT_EQ (getPendingEventCount(), 0);
    EXPECT_EQ (getDroppedEventCount(), 2u);
}

TEST_F (LoadTimingLogTest, WriterFlushesWhenItStops)
{
    folders::setVeldraHostOverride (true);
    {
        LogWriter writer;
        record ("engine.load", nowMs(), "drums.sfz");
    }
    const auto lines = readLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].at ("detail").get<std::string>(), "drums.sfz");
}

TEST (LoadTimingLogStress, ConcurrentRecordsAndFlushesLoseNothing)
{
    const auto root = juce::File::createTempFile ("orvella-timing-stress");
    ASSERT_TRUE (root.createDirectory());
    orvella::library_settings::setApplicationDataFolderOverride (root);
    orvella::library_settings::setVeldraHostOverride (true);
    resetForTesting();

    constexpr int threads = 4, perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            []
            {
                for (int i = 0; i < perThread; ++i)
                    ScopedPhase phase ("stress", juce::String (i));
            });
    std::thread flusher (
        []
        {
            for (int i = 0; i < 50; ++i)
                flush();
        });

    for (auto& w : workers)
        w.join();
    flusher.join();
    ASSERT_TRUE (flush());

    juce::StringArray lines;
    lines.addLines (getLogFile().loadFileAsString());
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), threads * perThread);
    EXPECT_EQ (getDroppedEventCount(), 0u);

    resetForTesting();
    orvella::library_settings::setVeldraHostOverride (std::nullopt);
    orvella::library_settings::setApplicationDataFolderOverride ({});
    root.deleteRecursively();
}
} // namespace kelvane::load_timing
