#include "UI/Common/EmbeddedFonts.h"

#include "UI/Common/EmbeddedTypefaceCache.h"

#include "BinaryData.h"

namespace orvella::ui
{
namespace
{
juce::Typeface::Ptr typefaceOf (const EmbeddedFace& face)
{
    return EmbeddedTypefaceCache::getTypeface (face.data, static_cast<size_t> (face.size));
}

const EmbeddedFace* findMontserratFace (const juce::String& style)
{
    for (const auto& face : getMontserratFaces())
        if (style.equalsIgnoreCase (face.style))
            return &face;
    return nullptr;
}
} // namespace

const std::vector<EmbeddedFace>& getMontserratFaces()
{
    static const std::vector<EmbeddedFace> faces{
        { montserratFamily, "Black", BinaryData::MontserratBlack_ttf, BinaryData::MontserratBlack_ttfSize },
        { montserratFamily, "Black Italic", BinaryData::MontserratBlackItalic_ttf,
          BinaryData::MontserratBlackItalic_ttfSize },
        { montserratFamily, "Bold", BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize },
        { montserratFamily, "Bold Italic", BinaryData::MontserratBoldItalic_ttf,
          BinaryData::MontserratBoldItalic_ttfSize },
        { montserratFamily, "ExtraBold", BinaryData::MontserratExtraBold_ttf, BinaryData::MontserratExtraBold_ttfSize },
        { montserratFamily, "ExtraBold Italic", BinaryData::MontserratExtraBoldItalic_ttf,
          BinaryData::MontserratExtraBoldItalic_ttfSize },
        { montserratFamily, "ExtraLight", BinaryData::MontserratExtraLight_ttf,
          BinaryData::MontserratExtraLight_ttfSize },
        { montserratFamily, "ExtraLight Italic", BinaryData::MontserratExtraLightItalic_ttf,
          BinaryData::MontserratExtraLightItalic_ttfSize },
        { montserratFamily, "Italic", BinaryData::MontserratItalic_ttf, BinaryData::MontserratItalic_ttfSize },
        { montserratFamily, "Light", BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize },
        { montserratFamily, "Light Italic", BinaryData::MontserratLightItalic_ttf,
          BinaryData::MontserratLightItalic_ttfSize },
        { montserratFamily, "Medium", BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize },
        { montserratFamily, "Medium Italic", BinaryData::MontserratMediumItalic_ttf,
          BinaryData::MontserratMediumItalic_ttfSize },
        { montserratFamily, "Regular", BinaryData::MontserratRegular_ttf, BinaryData::MontserratRegular_ttfSize },
        { montserratFamily, "SemiBold", BinaryData::MontserratSemiBold_ttf, BinaryData::MontserratSemiBold_ttfSize },
        { montserratFamily, "SemiBold Italic", BinaryData::MontserratSemiBoldItalic_ttf,
          BinaryData::MontserratSemiBoldItalic_ttfSize },
        { montserratFamily, "Thin", BinaryData::MontserratThin_ttf, BinaryData::MontserratThin_ttfSize },
        { montserratFamily, "Thin Italic", BinaryData::MontserratThinItalic_ttf,
          BinaryData::MontserratThinItalic_ttfSize },
    };
    return faces;
}

const EmbeddedFace& getBitcountFace()
{
    static const EmbeddedFace face{ bitcountFamily, "Regular", BinaryData::BitcountGridSingleInk_ttf,
                                    BinaryData::BitcountGridSingleInk_ttfSize };
    return face;
}

void preloadEmbeddedFonts()
{
    for (const auto& face : getMontserratFaces())
        typefaceOf (face);
}

juce::Typeface::Ptr getMontserratRegularTypeface()
{
    return typefaceOf (*findMontserratFace ("Regular"));
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    return typefaceOf (*findMontserratFace ("Bold"));
}

juce::Typeface::Ptr getMontserratItalicTypeface()
{
    return typefaceOf (*findMontserratFace ("Italic"));
}

juce::Typeface::Ptr getMontserratBoldItalicTypeface()
{
    return typefaceOf (*findMontserratFace ("Bold Italic"));
}

juce::Typeface::Ptr getBitcountTypeface()
{
    return typefaceOf (getBitcountFace());
}

juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    if (name.equalsIgnoreCase (bitcountFamily))
        return getBitcountTypeface();

    if (!name.equalsIgnoreCase (montserratFamily) && name != juce::Font::getDefaultSansSerifFontName())
        return nullptr;

    if (const auto* face = findMontserratFace (font.getTypefaceStyle()))
        return typefaceOf (*face);

    if (font.isBold())
        return font.isItalic() ? getMontserratBoldItalicTypeface() : getMontserratBoldTypeface();
    return font.isItalic() ? getMontserratItalicTypeface() : getMontserratRegularTypeface();
}
} // namespace orvella::ui
