#pragma once

#include "Document/SfzDocument.h"

namespace orvella::sfz
{
/** Texts the reader reports, shown to the user as they are. */
namespace SfzReaderMessages
{
inline constexpr const char* fileNotFound = "SFZ file was not found.";
inline constexpr const char* fileEmpty = "SFZ file is empty or could not be read.";
inline constexpr const char* noHeaders = "No SFZ headers were found.";
inline constexpr const char* malformedHeaders = "Malformed SFZ headers were ignored during import.\n";
inline constexpr const char* opcodesBeforeHeader = "Opcodes before the first SFZ header were ignored during import.\n";
} // namespace SfzReaderMessages

/** Reads SFZ text into a document. Forgiving: unknown headers and opcodes are kept, repeated opcodes stay in
    order, values stay text, and each kind of problem is warned about once. Runs on the calling thread and
    shares nothing. */
SfzReadResult parseSfzText (const juce::String& text, const juce::String& sourcePath);

/** Reads a plain SFZ file or one inside a .sfzlib package, then parses it. */
SfzReadResult readSfzFile (const juce::String& path);
} // namespace orvella::sfz
