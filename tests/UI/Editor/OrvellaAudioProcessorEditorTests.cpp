#include "EditorTestRig.h"

#include <gtest/gtest.h>

using namespace orvella::ui::testing;

TEST (OrvellaAudioProcessorEditor, TheProcessorCreatesItsEditor)
{
    EditorTestRig rig;
    ASSERT_NE (rig.editor, nullptr);
    EXPECT_TRUE (rig.processor.hasEditor());
    EXPECT_TRUE (rig.editor->getMainView().isVisible());
}
