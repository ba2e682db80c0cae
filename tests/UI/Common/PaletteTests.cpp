#include "UI/Common/Palette.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

TEST (Palette, DerivedThemeColoursAreExact)
{
    EXPECT_EQ (theme::panelTitleAccent.getARGB(), 0xff644c71u);
    EXPECT_EQ (theme::groupRackAccent.getARGB(), 0xff765588u);
    EXPECT_EQ (theme::black.getARGB(), 0xff000000u);
}
