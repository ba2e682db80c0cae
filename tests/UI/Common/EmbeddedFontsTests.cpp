#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/EmbeddedTypefaceCache.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class EmbeddedFonts : public UiTest
{
};

juce::Image textImage (const juce::Font& font, const juce::String& text)
{
    return paintImage (
        420, 60,
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (text, 0, 0, 420, 60, juce::Justification::centredLeft, false);
        },
        juce::Colours::black);
}
} // namespace

TEST_F (EmbeddedFonts, EveryMontserratFileIsTheFaceItIsListedAs)
{
    struct Face
    {
        const char* style;
        int bytes;
    };
    // Preload order, with the sizes of the published files.
    const Face expected[] = {
        { "Black", 343296 },         { "Black Italic", 348396 },
        { "Bold", 335788 },          { "Bold Italic", 342016 },
        { "ExtraBold", 344052 },     { "ExtraBold Italic", 348532 },
        { "ExtraLight", 330488 },    { "ExtraLight Italic", 336808 },
        { "Italic", 337132 },        { "Light", 330888 },
        { "Light Italic", 337208 },  { "Medium", 330872 },
        { "Medium Italic", 337092 }, { "Regular", 330948 },
        { "SemiBold", 333988 },      { "SemiBold Italic", 339028 },
        { "Thin", 329864 },          { "Thin Italic", 336148 },
    };
    const auto& faces = getMontserratFaces();
    ASSERT_EQ (faces.size(), std::size (expected));
    for (size_t i = 0; i < faces.size(); ++i)
    {
        EXPECT_STREQ (faces[i].style, expected[i].style);
        EXPECT_EQ (faces[i].size, expected[i].bytes) << expected[i].style;
        const auto typeface = EmbeddedTypefaceCache::getTypeface (faces[i].data, (size_t)faces[i].size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Montserrat");
        EXPECT_TRUE (typeface->getStyle().equalsIgnoreCase (expected[i].style)) << typeface->getStyle();
    }

    const auto bitcount = getBitcountTypeface();
    ASSERT_NE (bitcount, nullptr);
    EXPECT_EQ (bitcount->getName(), "Bitcount Grid Single Ink");
}

TEST_F (EmbeddedFonts, EachFaceIsMadeOncePerProcess)
{
    preloadEmbeddedFonts();
    const auto regular = getMontserratRegularTypeface();
    const auto count = EmbeddedTypefaceCache::getInstance()->getNumTypefaces();
    {
        SFZLookAndFeel first, second;
    }
    EXPECT_EQ (EmbeddedTypefaceCache::getInstance()->getNumTypefaces(), count);
    EXPECT_EQ (getMontserratRegularTypeface(), regular);

    // The Bitcount face is made on its first request, then found.
    const auto bitcount = getBitcountTypeface();
    EXPECT_EQ (getBitcountTypeface(), bitcount);
}

TEST_F (EmbeddedFonts, FontsByNameResolveToTheEmbeddedFaces)
{
    struct Case
    {
        juce::Font font;
        juce::Typeface::Ptr expected;
    };
    const Case cases[] = {
        { juce::Font ("Montserrat", 20.0f, juce::Font::plain), getMontserratRegularTypeface() },
        { juce::Font ("Montserrat", 20.0f, juce::Font::bold), getMontserratBoldTypeface() },
        { juce::Font ("Montserrat", 20.0f, juce::Font::italic), getMontserratItalicTypeface() },
        { juce::Font ("Montserrat", 20.0f, juce::Font::bold | juce::Font::italic), getMontserratBoldItalicTypeface() },
        { juce::Font (20.0f, juce::Font::bold), getMontserratBoldTypeface() }, // the default sans-serif name
        { juce::Font ("Montserrat", "SemiBold", 20.0f),
          EmbeddedTypefaceCache::getTypeface (getMontserratFaces()[14].data, (size_t)getMontserratFaces()[14].size) },
        { juce::Font ("Bitcount Grid Single Ink", 20.0f, juce::Font::plain), getBitcountTypeface() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.font.getTypefacePtr(), c.expected) << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();

    EXPECT_EQ (bodyFont (1.0f, juce::Font::bold | juce::Font::italic).getTypefacePtr(),
               getMontserratBoldItalicTypeface());
}

TEST_F (EmbeddedFonts, TextDrawnByNameIsDrawnWithTheEmbeddedFace)
{
    const juce::String text ("Orvella Montserrat 0123");
    const auto byName = textImage (juce::Font ("Montserrat", 34.0f, juce::Font::plain), text);
    const auto embedded = textImage (juce::Font (getMontserratRegularTypeface()).withHeight (34.0f), text);
    const auto system = textImage (juce::Font ("DejaVu Sans", 34.0f, juce::Font::plain), text);
    writeSnapshot (byName, "EmbeddedFonts_MontserratByName");
    writeSnapshot (textImage (juce::Font ("Bitcount Grid Single Ink", 34.0f, juce::Font::plain), "Orvella 2026"),
                   "EmbeddedFonts_BitcountByName");

    EXPECT_FALSE (inkBounds (byName, juce::Colours::black).isEmpty());
    EXPECT_TRUE (imagesNear (byName, embedded));
    EXPECT_FALSE (imagesNear (byName, system));
}

TEST_F (EmbeddedFonts, EachKindOfTextIsAnEmbeddedFaceAtItsSize)
{
    const auto regular = getMontserratRegularTypeface(), bold = getMontserratBoldTypeface();
    for (const auto scale : testScales)
    {
        struct Kind
        {
            const char* name;
            juce::Font font;
            float height;
            juce::Typeface::Ptr face;
        };
        const Kind kinds[] = {
            { "caption", captionFont (scale), 14.0f * scale, bold },
            { "body", bodyFont (scale), 13.0f * scale, regular },
            { "body bold", bodyFont (scale, juce::Font::bold), 13.0f * scale, bold },
            { "text", textFont (scale), 14.0f * scale, regular },
            { "title", titleFont (scale), 18.0f * scale, regular },
            { "small", smallFont (scale), 12.0f * scale, regular },
            { "graph", graphFont (scale), 9.0f * scale, regular },
            { "graph bold", graphFont (scale, true), 9.0f * scale, bold },
            { "editor", editorFont (21.0f * scale), 21.0f * scale, regular },
            { "editor bold", editorFont (21.0f * scale, true), 21.0f * scale, bold },
        };
        for (const auto& kind : kinds)
        {
            EXPECT_EQ (kind.font.getTypefacePtr(), kind.face) << kind.name << " at " << scale;
            EXPECT_FLOAT_EQ (kind.font.getHeight(), kind.height) << kind.name << " at " << scale;
        }
        EXPECT_EQ (projectNameFont (24.0f * scale).getTypefacePtr(), getBitcountTypeface()) << scale;
    }
}
