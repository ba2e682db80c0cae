#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvella::ui
{
/** Family names of the embedded fonts; all editor text asks for these by name. */
inline constexpr const char* montserratFamily = "Montserrat";
inline constexpr const char* bitcountFamily = "Bitcount Grid Single Ink";

/** One embedded font file. */
struct EmbeddedFace
{
    const char* family = nullptr;
    const char* style = nullptr; // "Regular", "Bold Italic", "SemiBold", ...
    const char* data = nullptr;
    int size = 0;
};

/** The 18 Montserrat faces, in the order they are preloaded (Black, Black Italic, Bold, ... Thin Italic). */
const std::vector<EmbeddedFace>& getMontserratFaces();
const EmbeddedFace& getBitcountFace();

/** Makes the typefaces of all Montserrat faces (the Bitcount face is made when first asked for). */
void preloadEmbeddedFonts();

juce::Typeface::Ptr getMontserratRegularTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getMontserratItalicTypeface();
juce::Typeface::Ptr getMontserratBoldItalicTypeface();
juce::Typeface::Ptr getBitcountTypeface();

/** The embedded typeface that serves a font asking for "Montserrat" (or the default sans-serif name,
    which the editor's look-and-feels make Montserrat) or the Bitcount family: the face of the font's
    style name when there is one ("SemiBold"), else by its bold and italic flags. Null for other families.
    JUCE 7 on Linux does not find typefaces made from memory by their family name, so the default
    look-and-feel resolves fonts through this. */
juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font);
} // namespace orvella::ui
