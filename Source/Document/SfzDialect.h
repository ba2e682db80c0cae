#pragma once

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
/** How a document's opcodes are read. Orvella's own files (first line "// Orvella: Tone" or
    "// Orvella: Drums") keep the reading they were written for; every other file reads as the SFZ
    format defines, with the format's defaults for whatever it does not set. */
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

/** The dialect a text is written in, from its first line alone. */
SfzDialect dialectOfText (const juce::String& text);

/** Whether a first line, trimmed, is one that Orvella writes on its own files. */
bool isOrvellaDialectLine (const juce::String& firstLine);
} // namespace orvella::sfz
