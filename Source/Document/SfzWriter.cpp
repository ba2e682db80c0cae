#include "Document/SfzWriter.h"

#include "Document/SfzText.h"

#include <cstring>
#include <string>

namespace orvella::sfz
{
namespace
{
bool isNeverQuoted (const juce::String& normalisedName)
{
    static const juce::StringArray names{ "global_label", "master_label", "group_label", "region_label",
                                          "label",        "sample",       "default_path" };
    return names.contains (normalisedName);
}

bool hasLineBreak (const juce::String& s)
{
    return std::strpbrk (s.toRawUTF8(), "\r\n") != nullptr;
}

// Each CR LF, CR or LF becomes one blank: the reader ends a line at any of them, quotes or not.
juce::String onOneLine (const juce::String& s)
{
    if (!hasLineBreak (s))
        return s;

    return s.replace ("\r\n", " ").replaceCharacters ("\r\n", "  ");
}

void appendUtf8 (std::string& out, const juce::String& s)
{
    out.append (s.toRawUTF8(), text::utf8Size (s));
}
} // namespace

juce::String quoteSfzValue (const juce::String& name, const juce::String& value)
{
    const auto v = onOneLine (text::trimmed (value));

    if (isNeverQuoted (text::normaliseName (name)))
        return v;

    if (v.containsAnyOf (" \t"))
        return "\"" + v.replace ("\"", "\\\"") + "\"";

    return v;
}

juce::String serialiseSfz (const SfzDocument& document, const juce::String& title)
{
    std::string out;
    size_t estimate = 64;

    for (const auto& section : document.sections)
    {
        estimate += 12;

        for (const auto& opcode : section.opcodes)
            estimate += text::utf8Size (opcode.name) + text::utf8Size (opcode.value) + 4;
    }

    out.reserve (estimate);

    const auto cleanTitle = onOneLine (text::trimmed (title));

    if (cleanTitle.isNotEmpty())
    {
        out += "// ";
        appendUtf8 (out, cleanTitle);
        out += "\n\n";
    }

    for (const auto& section : document.sections)
    {
        out += '<';
        const bool named = section.type == SfzSectionType::Unknown && onOneLine (section.headerName).isNotEmpty() &&
                           !section.headerName.containsAnyOf ("<>");
        appendUtf8 (out, named ? onOneLine (section.headerName) : sectionTypeName (section.type));
        out += ">\n";

        for (const auto& opcode : section.opcodes)
        {
            appendUtf8 (out, onOneLine (opcode.name));
            out += '=';

            // Most values need neither quotes nor mending; write those without building a new string.
            const auto& value = opcode.value;
            const auto* bytes = value.toRawUTF8();
            const auto numBytes = text::utf8Size (value);
            bool plain = numBytes == 0 || (!text::isAsciiWhitespace ((unsigned char)bytes[0]) &&
                                           !text::isAsciiWhitespace ((unsigned char)bytes[numBytes - 1]));

            for (size_t i = 0; plain && i < numBytes; ++i)
            {
                const auto b = (unsigned char)bytes[i];
                plain = b != ' ' && b != '\t' && b != '\r' && b != '\n' && b < 0x80;
            }

            if (plain)
                out.append (bytes, numBytes);
            else
                appendUtf8 (out, quoteSfzValue (opcode.name, value));

            out += '\n';
        }

        out += '\n';
    }

    return juce::String::fromUTF8 (out.data(), (int)out.size());
}

bool storeSfzText (const juce::String& sfzText, const juce::File& targetFile, bool keepCarriageReturns)
{
    auto target = targetFile;

    if (!target.getFileName().endsWithIgnoreCase (".sfz"))
        target = target.withFileExtension (".sfz");

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        auto stream = temporary.getFile().createOutputStream (16384);

        if (stream != nullptr && stream->openedOk())
        {
            const auto* p = sfzText.toRawUTF8();
            const auto* end = p + text::utf8Size (sfzText);
            written = true;

            // Carriage returns are stored only where the text keeps its own line ends.
            while (written && p < end)
            {
                const auto* chunkEnd = p;

                while (chunkEnd < end && (keepCarriageReturns || *chunkEnd != '\r'))
                    ++chunkEnd;

                if (chunkEnd > p)
                    written = stream->write (p, (size_t)(chunkEnd - p));

                p = chunkEnd < end ? chunkEnd + 1 : end;
            }

            stream->flush();
            written = written && stream->getStatus().wasOk();
        }
    }

    // The temporary file deletes itself when it goes out of scope, whether or not it replaced the target.
    if (!written || !temporary.getFile().existsAsFile())
        return false;

    return temporary.overwriteTargetFileWithTemporary(); // tries five times, 100 ms apart
}

bool writeSfzFile (const SfzDocument& document, const juce::File& targetPath, const juce::String& title,
                   juce::String* error)
{
    if (error != nullptr)
        *error = {};

    const auto fail = [error] (const char* message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (document.sections.empty())
        return fail (SfzWriterMessages::noDocument);

    if (!storeSfzText (serialiseSfz (document, title), targetPath))
        return fail (SfzWriterMessages::couldNotWrite);

    return true;
}
} // namespace orvella::sfz
