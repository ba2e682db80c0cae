#include <gtest/gtest.h>

#include "Library/CrossProcessLock.h"

using orvella::library::CrossProcessLock;

TEST (CrossProcessLock, OneHolderAtATimeAndAnUnopenableFileIsAnError)
{
    const auto name = "OrvellaTestLock-" + juce::Uuid().toString();
    CrossProcessLock first (name), second (name);

    EXPECT_EQ (first.getLockFile().getParentDirectory(), CrossProcessLock::getLockFolder());
    EXPECT_EQ (first.tryEnter(), CrossProcessLock::Result::acquired);
    EXPECT_EQ (first.tryEnter(), CrossProcessLock::Result::acquired) << "taking it again keeps it";
    EXPECT_EQ (second.tryEnter(), CrossProcessLock::Result::heldElsewhere) << "any other holder, even in-process";
    first.exit();
    EXPECT_EQ (second.tryEnter(), CrossProcessLock::Result::acquired);
    second.exit();

    // Something else is where the lock file belongs: JUCE's lock would report success here.
    const auto blockedName = name + "-blocked";
    CrossProcessLock blocked (blockedName);
    ASSERT_TRUE (blocked.getLockFile().createDirectory());
    EXPECT_EQ (blocked.tryEnter(), CrossProcessLock::Result::failed);
    blocked.getLockFile().deleteRecursively();
    first.getLockFile().deleteFile();

    // A name never leads outside the lock folder.
    const CrossProcessLock hostile ("../../etc/x y");
    EXPECT_EQ (hostile.getLockFile().getParentDirectory(), CrossProcessLock::getLockFolder());
    EXPECT_EQ (hostile.getLockFile().getFileName(), "______etc_x_y.lock");
}
