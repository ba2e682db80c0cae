#include "UI/Common/OrvellaTitle.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class OrvellaTitleTest : public UiTest
{
};
} // namespace

TEST_F (OrvellaTitleTest, BoldRunRunsFromCyanToGreenAndTheSecondRunIsWhite)
{
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        OrvellaTitle title;
        setUiScale (title, scale);
        title.setSize (scaledLength (260.0f, scale), scaledLength (40.0f, scale));
        const auto image = paintComponent (title);
        writeSnapshot (image, "OrvellaTitle-" + juce::String (scale, 2));
        const auto w1 = (int)title.getBoldRunWidth();
        ASSERT_GT (w1, 0);

        const auto firstRun = image.getClippedImage ({ 0, 0, w1 + 1, image.getHeight() });
        const auto cyan =
            boundsWhere (firstRun, [] (juce::Colour c)
                         { return c.getAlpha() > 0xc0 && c.getBlue() > c.getGreen() && c.getRed() < 0x30; });
        const auto green = boundsWhere (firstRun, [] (juce::Colour c)
                                        { return c.getAlpha() > 0xc0 && c.getGreen() > c.getBlue() + 0x30; });
        ASSERT_FALSE (cyan.isEmpty());
        ASSERT_FALSE (green.isEmpty());
        EXPECT_LT (cyan.getX(), w1 / 4);
        EXPECT_GT (green.getRight(), 3 * w1 / 4);
        EXPECT_LT (cyan.getCentreX(), green.getCentreX());

        const auto white = boundsWhere (image, [] (juce::Colour c)
                                        { return c.getAlpha() > 0xc0 && c.getRed() > 0xf0 && c.getBlue() > 0xf0; });
        ASSERT_FALSE (white.isEmpty());
        EXPECT_GE (white.getX(), (int)(w1 + 6.0f * title.getScale()) - 1);
    }

    OrvellaTitle clamped;
    setUiScale (clamped, 9.0f);
    EXPECT_FLOAT_EQ (clamped.getScale(), 2.0f);
}
