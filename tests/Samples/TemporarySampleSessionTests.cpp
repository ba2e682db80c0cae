#include "Samples/TemporarySampleSession.h"

#include "SampleTestFiles.h"

#include <gtest/gtest.h>

using namespace orvella::engine;

TEST (TemporarySampleSession, SharedPerBaseFolderAndDeletedWithTheLastHolder)
{
    orvella::test::TempFolder temp;
    const auto base = temp / "Temp";

    auto first = TemporarySampleSession::forBaseFolder (base);
    auto second = TemporarySampleSession::forBaseFolder (base);
    ASSERT_EQ (first, second);
    EXPECT_EQ (first->folder.getParentDirectory(), base);
    EXPECT_EQ (first->folder.getFileName().length(), 32);
    EXPECT_TRUE (first->folder.getFileName().containsOnly ("0123456789abcdef"));
    EXPECT_FALSE (first->folder.exists()); // made by whoever writes the first sample

    const auto folder = first->folder;
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub/x.wav").replaceWithText ("x"));

    first.reset();
    EXPECT_TRUE (folder.isDirectory());
    second.reset();
    EXPECT_FALSE (folder.exists());

    // A later engine gets a new folder.
    auto later = TemporarySampleSession::forBaseFolder (base);
    EXPECT_NE (later->folder, folder);
}

TEST (TemporarySampleSession, BaseFoldersDifferingInCaseAreSeparate)
{
    orvella::test::TempFolder temp;
    auto lower = TemporarySampleSession::forBaseFolder (temp / "temp");
    auto upper = TemporarySampleSession::forBaseFolder (temp / "TEMP");
    EXPECT_NE (lower, upper);
    EXPECT_NE (lower->folder.getFileName(), upper->folder.getFileName());
}
