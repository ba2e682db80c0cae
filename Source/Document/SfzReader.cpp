#include "Document/SfzReader.h"

#include "Document/SfzSamplePaths.h"
#include "Document/SfzText.h"
#include "Library/LibraryFileAccess.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvella::sfz
{
namespace
{
// The reader works on the text's UTF-8 bytes; ASCII takes the fast path and anything else is decoded.
class LineReader
{
public:
    LineReader (SfzReadResult& r)
        : result (r)
    {
    }

    void readLine (const char* s, const char* e, int lineNumber)
    {
        while (s < e)
        {
            if (*s == '<')
            {
                const auto* close = static_cast<const char*> (std::memchr (s + 1, '>', (size_t)(e - s - 1)));

                if (close == nullptr)
                {
                    warnOnce (malformedWarned, SfzReaderMessages::malformedHeaders);
                    return;
                }

                const auto type = headerType (s + 1, close);
                auto& section = result.document.addSection (type, lineNumber);
                section.sourceFile = sourceFile;
                section.readIndex = (int)result.document.sections.size() - 1;
                if (type == SfzSectionType::Unknown)
                    section.headerName = headerNameOf (s + 1, close);
                s = skipWhitespace (close + 1, e);
                continue;
            }

            if (result.document.sections.empty())
            {
                warnOnce (orphanWarned, SfzReaderMessages::opcodesBeforeHeader);
                return;
            }

            readOpcodes (s, e, lineNumber);
            return;
        }
    }

    /** The included file the next sections come from; empty for the document's own file. */
    void setSourceFile (const juce::String& path) { sourceFile = path; }

    void warnOnce (bool& warned, const char* message)
    {
        if (!warned)
            result.warnings << message;

        warned = true;
    }

private:
    static bool isWhitespaceAt (const char* p, const char* e, const char*& next) noexcept
    {
        const auto b = (unsigned char)*p;

        if (b < 0x80)
        {
            next = p + 1;
            return text::isAsciiWhitespace (b);
        }

        juce::juce_wchar c;
        next = text::decodeUtf8 (p, e, c);
        return text::isWhitespace (c);
    }

    static bool isNameAt (const char* p, const char* e, const char*& next) noexcept
    {
        const auto b = (unsigned char)*p;

        if (b < 0x80)
        {
            next = p + 1;
            return text::isAsciiNameCharacter (b);
        }

        juce::juce_wchar c;
        next = text::decodeUtf8 (p, e, c);
        return text::isNameCharacter (c);
    }

    static const char* skipWhitespace (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e && isWhitespaceAt (p, e, next))
            p = next;

        return p;
    }

    static const char* endOfName (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e && isNameAt (p, e, next))
            p = next;

        return p;
    }

    static bool equalsAsciiLower (const char* s, const char* e, const char* lower) noexcept
    {
        const auto length = std::strlen (lower);

        if ((size_t)(e - s) != length)
            return false;

        for (size_t i = 0; i < length; ++i)
        {
            auto c = (unsigned char)s[i];

            if (c >= 'A' && c <= 'Z')
                c = (unsigned char)(c + ('a' - 'A'));

            if (c != (unsigned char)lower[i])
                return false;
        }

        return true;
    }

    static juce::String headerNameOf (const char* s, const char* e)
    {
        text::trimRange (s, e);
        return juce::String::fromUTF8 (s, (int)(e - s));
    }

    static int headerType (const char* s, const char* e)
    {
        text::trimRange (s, e);

        for (auto* p = s; p < e; ++p)
            if ((unsigned char)*p >= 0x80)
                return sectionTypeFromName (juce::String::fromUTF8 (s, (int)(e - s)));

        if (equalsAsciiLower (s, e, "region"))
            return SfzSectionType::Region;
        if (equalsAsciiLower (s, e, "group"))
            return SfzSectionType::Group;
        if (equalsAsciiLower (s, e, "global"))
            return SfzSectionType::Global;
        if (equalsAsciiLower (s, e, "control"))
            return SfzSectionType::Control;
        if (equalsAsciiLower (s, e, "master"))
            return SfzSectionType::Master;

        return SfzSectionType::Unknown;
    }

    // Where an unquoted value starting at p ends: before the first white space that is followed by name=.
    static const char* endOfUnquotedValue (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e)
        {
            if (!isWhitespaceAt (p, e, next))
            {
                p = next;
                continue;
            }

            const auto* spaceStart = p;
            const auto* nameStart = skipWhitespace (p, e);
            const auto* nameEnd = endOfName (nameStart, e);

            if (nameEnd > nameStart)
            {
                const auto* equals = skipWhitespace (nameEnd, e);

                if (equals < e && *equals == '=')
                    return spaceStart;
            }

            p = nameEnd;
        }

        return e;
    }

    void readOpcodes (const char* p, const char* e, int lineNumber)
    {
        auto& section = result.document.sections.back();
        p = skipWhitespace (p, e);

        // Most regions hold a handful of opcodes; skip the first few regrowths of the list.
        if (section.opcodes.capacity() == 0)
            section.opcodes.reserve (8);

        while (p < e)
        {
            const auto* nameStart = p;
            const auto* nameEnd = endOfName (p, e);

            if (nameEnd == nameStart)
            {
                juce::juce_wchar ignored;
                p = skipWhitespace (text::decodeUtf8 (p, e, ignored), e);
                continue;
            }

            const auto* afterName = skipWhitespace (nameEnd, e);

            if (afterName >= e || *afterName != '=')
            {
                p = afterName; // a stray word
                continue;
            }

            const auto* valueStart = skipWhitespace (afterName + 1, e);
            const char* valueEnd;

            if (valueStart < e && *valueStart == '"')
            {
                ++valueStart;
                const auto* quote = static_cast<const char*> (std::memchr (valueStart, '"', (size_t)(e - valueStart)));
                valueEnd = quote != nullptr ? quote : e;
                p = quote != nullptr ? quote + 1 : e;
            }
            else
            {
                valueEnd = endOfUnquotedValue (valueStart, e);
                p = valueEnd;
            }

            text::trimRange (valueStart, valueEnd);
            section.appendOpcode (nameFor (nameStart, nameEnd),
                                  juce::String::fromUTF8 (valueStart, (int)(valueEnd - valueStart)), lineNumber);
            p = skipWhitespace (p, e);
        }
    }

    // Opcode names repeat across thousands of regions; each distinct spelling is made into a string once.
    // The keys point into the text being parsed, which outlives the reader.
    const juce::String& nameFor (const char* s, const char* e)
    {
        const std::string_view key (s, (size_t)(e - s));
        const auto it = names.find (key);

        if (it != names.end())
            return it->second;

        return names.emplace (key, text::normaliseName (s, e)).first->second;
    }

    SfzReadResult& result;
    juce::String sourceFile;
    std::unordered_map<std::string_view, juce::String> names;
    bool malformedWarned = false, orphanWarned = false;
};

/** Feeds the lines of a text and of the files it includes to the line reader, doing the format's
    preprocessing on the way. The texts read and the lines rewritten stay alive while it does: the line
    reader keeps views into them. */
class PreprocessingReader
{
public:
    PreprocessingReader (SfzReadResult& r, const juce::String& sourcePath, SfzSourceText* sourceIn)
        : result (r)
        , lines (r)
        , mainFile (juce::File::isAbsolutePath (sourcePath) ? juce::File (sourcePath) : juce::File())
        , source (sourceIn)
    {
        if (mainFile != juce::File())
            including.push_back (mainFile.getFullPathName());
    }

    void readText (const juce::String& text, const juce::File& file, const juce::String& fileTag)
    {
        lines.setSourceFile (fileTag);
        const auto* p = text.toRawUTF8();
        const auto* end = p + text::utf8Size (text);
        const auto* textStart = p;
        int lineNumber = 1;

        if (source != nullptr)
        {
            source->files.push_back ({ file.getFullPathName(), std::string (p, end), sourceFileIndex, sourceLineIndex });
            sourceFileIndex = (int)source->files.size() - 1;
        }

        while (p < end)
        {
            const auto* q = p;
            const char* contentEnd = nullptr;

            for (; q < end; ++q)
            {
                const auto c = *q;

                if (c == '\n' || c == '\r')
                    break;

                // Comments cut the line wherever they stand, inside quotes too.
                if (contentEnd == nullptr && (c == ';' || (c == '/' && q + 1 < end && q[1] == '/')))
                    contentEnd = q;
            }

            if (source != nullptr)
                noteLine (p, q, end, textStart, lineNumber);

            const auto* s = p;
            const auto* e = contentEnd != nullptr ? contentEnd : q;
            text::trimRange (s, e);
            readLine (s, e, lineNumber, file, fileTag);

            if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
                ++q;

            p = q + 1;
            ++lineNumber;
        }
    }

private:
    /** Notes where the line from p to lineEnd lies and where the document stands before it. */
    void noteLine (const char* p, const char* lineEnd, const char* end, const char* textStart, int lineNumber)
    {
        const auto crlf = lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n';
        const auto* next = std::min (lineEnd + (crlf ? 2 : 1), end);
        const auto& sections = result.document.sections;
        source->lines.push_back ({ sourceFileIndex, lineNumber, (size_t)(p - textStart), (size_t)(lineEnd - textStart),
                                   (size_t)(next - textStart), (int)sections.size(),
                                   sections.empty() ? 0 : (int)sections.back().opcodes.size() });
        sourceLineIndex = (int)source->lines.size() - 1;
    }

    static constexpr int maxDepth = 100;
    static constexpr int maxIncludeWarnings = 10;
    static constexpr juce::int64 maxIncludedBytes = 256 * 1024 * 1024;

    void readLine (const char* s, const char* e, int lineNumber, const juce::File& file, const juce::String& fileTag)
    {
        // A define's own name is never replaced; its value and every other line are.
        if (s < e && *s == '#' && startsWithWord (s, e, "#define"))
        {
            define (s + 7, e);
            return;
        }

        if (!defines.empty() && std::memchr (s, '$', (size_t)(e - s)) != nullptr)
        {
            rewritten.push_back (substitute (s, e));
            s = rewritten.back().data();
            e = s + rewritten.back().size();
        }

        if (s < e && *s == '#' && startsWithWord (s, e, "#include"))
            include (s + 8, e, lineNumber, file, fileTag);
        else
            lines.readLine (s, e, lineNumber);
    }

    static bool startsWithWord (const char* s, const char* e, const char* word) noexcept
    {
        const auto length = std::strlen (word);
        if ((size_t)(e - s) < length || std::strncmp (s, word, length) != 0)
            return false;
        return (size_t)(e - s) == length || text::isAsciiWhitespace ((unsigned char)s[length]) || s[length] == '"';
    }

    static bool isVariableCharacter (unsigned char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    // "#define $NAME value": the value is the rest of the line.
    void define (const char* s, const char* e)
    {
        if (source != nullptr && sourceLineIndex >= 0)
            source->lines[(size_t)sourceLineIndex].defines = true;

        text::trimRange (s, e);

        if (s >= e || *s != '$')
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return;
        }

        auto* nameEnd = s + 1;
        while (nameEnd < e && isVariableCharacter ((unsigned char)*nameEnd))
            ++nameEnd;

        if (nameEnd == s + 1 || (nameEnd < e && !text::isAsciiWhitespace ((unsigned char)*nameEnd)))
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return;
        }

        const auto* value = nameEnd;
        auto* valueEnd = e;
        text::trimRange (value, valueEnd);
        const std::string name (s + 1, nameEnd);
        const auto text = std::memchr (value, '$', (size_t)(valueEnd - value)) != nullptr ? substitute (value, valueEnd)
                                                                                         : std::string (value, valueEnd);

        for (auto& [known, knownValue] : defines)
            if (known == name)
            {
                knownValue = text;
                return;
            }

        defines.emplace_back (name, text);
        // The longest name is tried first, so that $NOTE does not take the start of $NOTE2.
        std::stable_sort (defines.begin(), defines.end(),
                          [] (const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    }

    std::string substitute (const char* s, const char* e) const
    {
        std::string out;
        out.reserve ((size_t)(e - s) + 16);

        while (s < e)
        {
            if (*s != '$')
            {
                out.push_back (*s++);
                continue;
            }

            const auto available = (size_t)(e - s - 1);
            const std::pair<std::string, std::string>* match = nullptr;

            for (const auto& entry : defines)
                if (entry.first.size() <= available && std::memcmp (s + 1, entry.first.data(), entry.first.size()) == 0)
                {
                    match = &entry;
                    break;
                }

            if (match == nullptr)
            {
                out.push_back (*s++);
                continue;
            }

            out += match->second;
            s += 1 + match->first.size();
        }

        return out;
    }

    static juce::String placeOf (const juce::String& fileTag, const juce::File& mainFileIn, int lineNumber)
    {
        const auto path = fileTag.isNotEmpty() ? fileTag : mainFileIn.getFullPathName();
        auto name = juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
        if (name.isEmpty())
            name = "the SFZ text";
        return name + ", line " + juce::String (lineNumber);
    }

    /** The included file: beside the including file, else beside the main file; the extension as written. */
    juce::File resolve (const juce::String& name, const juce::File& includingFile) const
    {
        const auto wanted = juce::File::createFileWithoutCheckingPath (normaliseSamplePath (name)).getFileExtension();

        for (const auto& base : { includingFile, mainFile })
        {
            if (base == juce::File())
                continue;

            const auto candidate = resolveSampleFile (base, {}, name);
            if (candidate != juce::File() && candidate.getFileExtension().equalsIgnoreCase (wanted) &&
                library::libraryFileExists (candidate))
                return candidate;
        }

        return {};
    }

    void include (const char* s, const char* e, int lineNumber, const juce::File& file, const juce::String& fileTag)
    {
        if (source != nullptr && sourceLineIndex >= 0)
            source->lines[(size_t)sourceLineIndex].includes = true;

        text::trimRange (s, e);

        if (s < e && *s == '"')
        {
            ++s;
            const auto* quote = static_cast<const char*> (std::memchr (s, '"', (size_t)(e - s)));
            e = quote != nullptr ? quote : e;
        }

        text::trimRange (s, e);

        if (s >= e)
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return;
        }

        const auto name = juce::String::fromUTF8 (s, (int)(e - s));
        const auto place = placeOf (fileTag, mainFile, lineNumber);
        const auto included = resolve (name, file != juce::File() ? file : mainFile);

        if (included == juce::File())
        {
            warnAbout (SfzReaderMessages::includeNotFound, name, place);
            return;
        }

        const auto path = included.getFullPathName();

        if (std::find (including.begin(), including.end(), path) != including.end())
        {
            warnAbout (SfzReaderMessages::includeCycle, name, place);
            return;
        }

        if ((int)including.size() >= maxDepth)
        {
            warnAbout (SfzReaderMessages::includeTooDeep, name, place);
            return;
        }

        const auto* content = textOf (included);

        if (content == nullptr)
            return;

        including.push_back (path);
        const auto includingFile = sourceFileIndex, includingLine = sourceLineIndex;
        readText (*content, included, path);
        sourceFileIndex = includingFile;
        sourceLineIndex = includingLine;
        including.pop_back();
        lines.setSourceFile (fileTag);
    }

    // A library with many broken includes names the first few; the rest would only bury them.
    void warnAbout (const char* message, const juce::String& name, const juce::String& place)
    {
        if (++includeWarnings <= maxIncludeWarnings)
            result.warnings << SfzReaderMessages::includeWarning (message, name, place);
        else
            lines.warnOnce (moreWarned, SfzReaderMessages::moreIncludeProblems);
    }

    /** The file's text, read once however often it is included; null past the size limit. */
    const juce::String* textOf (const juce::File& file)
    {
        const auto key = file.getFullPathName().toStdString();

        if (const auto found = textIndex.find (key); found != textIndex.end())
        {
            if (!chargeBytes (texts[found->second].getNumBytesAsUTF8()))
                return nullptr;
            return &texts[found->second];
        }

        if (!chargeBytes ((size_t)std::max<juce::int64> (0, library::getLibraryFileSize (file))))
            return nullptr;

        texts.push_back (library::readLibraryFileAsString (file));
        textIndex.emplace (key, texts.size() - 1);
        return &texts.back();
    }

    bool chargeBytes (size_t bytes)
    {
        includedBytes += (juce::int64)bytes;

        if (includedBytes <= maxIncludedBytes)
            return true;

        lines.warnOnce (tooLargeWarned, SfzReaderMessages::includesTooLarge);
        return false;
    }

    SfzReadResult& result;
    LineReader lines;
    const juce::File mainFile;
    std::vector<juce::String> including; // the files being read, outermost first
    std::vector<std::pair<std::string, std::string>> defines; // name without "$", value; longest name first
    std::deque<std::string> rewritten;
    std::deque<juce::String> texts;
    std::unordered_map<std::string, size_t> textIndex;
    SfzSourceText* source = nullptr;
    int sourceFileIndex = -1, sourceLineIndex = -1; // the file and line being read, in the source text
    juce::int64 includedBytes = 0;
    int includeWarnings = 0;
    bool malformedWarned = false, tooLargeWarned = false, moreWarned = false;
};
} // namespace

juce::String SfzReaderMessages::includeWarning (const char* message, const juce::String& includedName,
                                               const juce::String& place)
{
    return juce::String (message).replace ("%1", includedName).replace ("%2", place);
}

SfzReadResult parseSfzText (const juce::String& text, const juce::String& sourcePath, SfzSourceText* source)
{
    SfzReadResult result;
    result.document.sourcePath = sourcePath;
    result.document.dialect = dialectOfText (text);

    PreprocessingReader reader (result, sourcePath, source);
    reader.readText (text, juce::File::isAbsolutePath (sourcePath) ? juce::File (sourcePath) : juce::File(), {});

    if (result.document.sections.empty())
        result.error = SfzReaderMessages::noHeaders;

    return result;
}

SfzReadResult readSfzFile (const juce::String& path, SfzSourceText* source)
{
    const juce::File file (path);

    if (library::libraryFileExists (file))
    {
        const auto text = library::readLibraryFileAsString (file);

        if (text.isEmpty())
        {
            SfzReadResult result;
            result.error = SfzReaderMessages::fileEmpty;
            return result;
        }

        return parseSfzText (text, path, source);
    }

    SfzReadResult result;
    result.error = SfzReaderMessages::fileNotFound;
    juce::String package, entry;

    if (library::splitPackageEntryPath (path, package, entry))
    {
        juce::String packageError;

        if (library::getCachedArchive (package, &packageError) == nullptr && packageError.isNotEmpty())
            result.error = packageError;
    }

    return result;
}
} // namespace orvella::sfz
