#pragma once

#include "Document/SfzSourceText.h"

#include <optional>

namespace orvella::sfz
{
/** Where and how a file's own text is written back. */
struct SfzTextPatchOptions
{
    juce::File destination;   // where the text goes: an #include is kept where it still reaches its file from there
    juce::String markerLine;  // the first line it carries ("// Orvella: Tone (standard SFZ)"), replacing one there
};

/** The text a document was read from, with the changes that turn the document as read into `edited`: every
    line whose tokens did not change stays byte for byte (comments, #define and #include lines, blank lines,
    line ends); a changed line is written anew with its comment; an added section goes in after the section
    before it; a file included with a change inside is written in place of its #include. Sections are matched
    by their read index and opcodes by name and line. None when a change cannot be placed (a changed line that
    also holds a directive), so that the caller writes the document whole instead. */
std::optional<juce::String> patchSourceText (const SfzOrigin& origin, const SfzDocument& edited,
                                             const SfzTextPatchOptions& options);
} // namespace orvella::sfz
