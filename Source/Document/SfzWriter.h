#pragma once

#include "Document/SfzDocument.h"

namespace orvella::sfz
{
/** Texts the writer reports, shown to the user as they are. */
namespace SfzWriterMessages
{
inline constexpr const char* noDocument = "No SFZ document is loaded.";
inline constexpr const char* couldNotWrite = "Could not write SFZ file.";
} // namespace SfzWriterMessages

/** The text written after "=": labels, sample and default_path as they are; any other value holding white
    space in double quotes (inner quotes as \"). Line breaks inside a value become blanks, so that a value
    can never start a new line, and with it a new section, when the text is read again. */
juce::String quoteSfzValue (const juce::String& name, const juce::String& value);

/** The whole document as SFZ text: an optional "// title" line, then each section's header, its opcodes one
    per line in stored order, and a blank line. Line ends are "\n". */
juce::String serialiseSfz (const SfzDocument& document, const juce::String& title);

/** Writes the text as UTF-8 without carriage returns (with them when asked: a file Orvella did not write keeps
    its line ends) through a hidden temporary file beside the target, which then replaces the target; a target
    not named .sfz is given that extension. A failed store leaves the target as it was. */
bool storeSfzText (const juce::String& text, const juce::File& targetFile, bool keepCarriageReturns = false);

/** serialiseSfz and storeSfzText; the document itself is not consulted for its path. */
bool writeSfzFile (const SfzDocument& document, const juce::File& targetPath, const juce::String& title,
                   juce::String* error = nullptr);
} // namespace orvella::sfz
