#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The logos and icons built into the program decode at the sizes their users lay out.
TEST (EmbeddedImages, LogosAndIconsDecodeAtTheirSizes)
{
    struct Case
    {
        const char* data;
        int size;
        int width, height;
    };
    const Case cases[] = {
        { BinaryData::OrvellaLogo_png, BinaryData::OrvellaLogo_pngSize, 1024, 1024 },
        { BinaryData::OrvellaWideLogo_png, BinaryData::OrvellaWideLogo_pngSize, 1734, 237 },
        { BinaryData::TW_Icon_png, BinaryData::TW_Icon_pngSize, 512, 512 },
        { BinaryData::OrvellaAppIcon_png, BinaryData::OrvellaAppIcon_pngSize, 512, 512 },
    };
    for (const auto& c : cases)
    {
        const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t)c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }

    const auto icon = juce::Drawable::createFromImageData (BinaryData::OrvellaAppIcon_svg,
                                                           (size_t)BinaryData::OrvellaAppIcon_svgSize);
    ASSERT_NE (icon, nullptr);
    const auto drawn = icon->getDrawableBounds();
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 512.0f, 512.0f).contains (drawn));
    EXPECT_GT (drawn.getWidth(), 450.0f);
}
