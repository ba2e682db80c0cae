#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzSourceText.h"

#include <optional>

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
inline constexpr const char* malformedDirectives = "Malformed #define or #include lines were ignored.\n";
inline constexpr const char* includesTooLarge =
    "The SFZ file includes more than 256 MB of text in all (counting each time a file is included); it was not read.";
inline constexpr const char* definesTooLarge =
    "The SFZ file's #define lines make its text grow past 256 MB; it was not read.";
inline constexpr const char* moreIncludeProblems = "More included files could not be read.\n";

// Warnings about one included file; each names the file and where the #include stands.
inline constexpr const char* includeNotFound = "The included file \"%1\" was not found (%2).\n";
inline constexpr const char* includeCycle = "The included file \"%1\" includes itself and was not read again (%2).\n";
inline constexpr const char* includeTooDeep = "The included file \"%1\" is nested too deeply and was not read (%2).\n";

/** One of the templates above with the file's name and its place ("main.sfz, line 3"). */
juce::String includeWarning (const char* message, const juce::String& includedName, const juce::String& place);
} // namespace SfzReaderMessages

/** Reads SFZ text into a document. Forgiving: unknown headers and opcodes are kept, repeated opcodes stay in
    order, values stay text, and each kind of problem is warned about once.

    The text is preprocessed as the SFZ format defines while it is read: `#include "file"` reads that file in
    its place (relative to the including file, else to the source path's folder; nested; a file already being
    read is refused), and `#define $NAME value` replaces `$NAME` in the text after it, in header names,
    opcode names and values alike. A directive may stand anywhere on a line, after a header or another
    directive; a define's value runs to the end of the line or to the next directive. Sections read from an
    included file keep its path and their line in it. Included files are opened as regular files only. A text
    whose includes and defines would add more than 256 MB is refused as a whole. Runs on the calling thread
    and shares nothing. With a source given, the texts read and where each line left the document go into it. */
SfzReadResult parseSfzText (const juce::String& text, const juce::String& sourcePath,
                            SfzSourceText* source = nullptr);

/** Reads a plain SFZ file or one inside a .sfzlib package, then parses it. A package's patch plays from inside
    the package: an absolute sample path outside it reads as the same path beside the patch. Where that changed
    the document and asWritten is given, the document as the text has it goes there (what a save from the
    text compares against, so the text's own path goes out as changed). */
SfzReadResult readSfzFile (const juce::String& path, SfzSourceText* source = nullptr,
                           std::optional<SfzDocument>* asWritten = nullptr);
} // namespace orvella::sfz
