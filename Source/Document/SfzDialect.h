#pragma once

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
/** How a document's opcodes are read. Orvella's own files keep the reading they were written for; every
    other file reads as the SFZ format defines, with the format's defaults for whatever it does not set. */
enum class SfzDialect
{
    Orvella,
    Standard
};

namespace dialect_lines
{
inline constexpr const char* orvellaTone = "// Orvella: Tone";
inline constexpr const char* orvellaDrums = "// Orvella: Drums";
// What Orvella writes on a file it saves in the standard dialect: the layout is still found in the line
// ("Orvella: Tone"), while the dialect stays the format's.
inline constexpr const char* standardTone = "// Orvella: Tone (standard SFZ)";
inline constexpr const char* standardDrums = "// Orvella: Drums (standard SFZ)";
} // namespace dialect_lines

/** The layout a file's mark declares. */
enum class SfzMarkedLayout
{
    none,
    tone,
    drums
};

/** Whose file a text is, from its leading comment lines: the one rule behind the compiler a file gets, the
    mode it opens in without asking, whether it counts as written elsewhere, and the library's type column.

    The leading block is at most eight lines, ended early by the first line that is neither blank nor a
    comment ("//" or ";"). The first comment line in it that contains "Orvella: Drums" or "Orvella: Tone"
    (any case; Drums when it holds both) is the mark and gives the layout. The dialect is Orvella's only
    when that line is exactly the one Orvella writes on its own files ("// Orvella: Tone" or
    "// Orvella: Drums", any case); any other mark, " (standard SFZ)" among them, and no mark read as the
    format defines. */
struct SfzFileMark
{
    SfzMarkedLayout layout = SfzMarkedLayout::none;
    SfzDialect dialect = SfzDialect::Standard;

    bool isMarked() const noexcept { return layout != SfzMarkedLayout::none; }
};

SfzFileMark readFileMark (const juce::String& text);

/** The same for a plain file or a .sfzlib package entry; no mark when it cannot be read. Any thread. */
SfzFileMark readFileMark (const juce::File& file);
} // namespace orvella::sfz
