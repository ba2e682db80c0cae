#include "Document/SfzReader.h"

#include "Document/SfzSamplePaths.h"
#include "Document/SfzText.h"
#include "Library/LibraryFileAccess.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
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

/** The defines in force. A text is looked up by walking its characters after "$" along the names once,
    however many defines there are; the longest defined name wins, so that $NOTE does not take the start
    of $NOTE2. */
class DefineTable
{
public:
    bool empty() const noexcept { return values.empty(); }

    void set (const char* name, const char* nameEnd, std::string value)
    {
        int node = 0;
        for (auto* p = name; p < nameEnd; ++p)
        {
            auto child = childOf (node, (unsigned char)*p);
            if (child < 0)
            {
                child = (int)nodes.size();
                nodes.push_back ({ -1, nodes[(size_t)node].firstChild, -1, (unsigned char)*p });
                nodes[(size_t)node].firstChild = child;
            }
            node = child;
        }

        auto& slot = nodes[(size_t)node].value;
        if (slot < 0)
        {
            slot = (int)values.size();
            values.push_back (std::move (value));
        }
        else
        {
            values[(size_t)slot] = std::move (value);
        }
    }

    /** The length of the longest defined name at s, and its value; null when no name is defined there. */
    std::pair<size_t, const std::string*> longestAt (const char* s, const char* e) const
    {
        std::pair<size_t, const std::string*> found{ 0, nullptr };
        int node = 0;
        for (auto* p = s; p < e; ++p)
        {
            node = childOf (node, (unsigned char)*p);
            if (node < 0)
                break;
            if (const auto value = nodes[(size_t)node].value; value >= 0)
                found = { (size_t)(p + 1 - s), &values[(size_t)value] };
        }
        return found;
    }

private:
    // One character of a name; a name's characters are a path from the root.
    struct Node
    {
        int firstChild = -1, nextSibling = -1, value = -1;
        unsigned char character = 0;
    };

    int childOf (int node, unsigned char c) const noexcept
    {
        for (auto child = nodes[(size_t)node].firstChild; child >= 0; child = nodes[(size_t)child].nextSibling)
            if (nodes[(size_t)child].character == c)
                return child;
        return -1;
    }

    std::vector<Node> nodes{ Node{} };
    std::vector<std::string> values;
};

enum class Directive
{
    none,
    define,
    include
};

/** Feeds the lines of a text and of the files it includes to the line reader, doing the format's
    preprocessing on the way. The texts read and the lines rewritten stay alive while it does: the line
    reader keeps views into them.

    Everything the directives add (included texts, and what defines grow the text by) is counted against one
    budget; past it the whole read is refused, before the rest is read. */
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
        if (source != nullptr)
        {
            source->files.push_back ({ file.getFullPathName(), std::string (text.toRawUTF8(), text::utf8Size (text)),
                                       sourceFileIndex, sourceLineIndex });
            sourceFileIndex = (int)source->files.size() - 1;
        }

        const auto read = [&] (const char* s, const char* e, int lineNumber, bool mayHoldDirective)
        {
            if (mayHoldDirective)
                readLine (s, e, lineNumber, file, fileTag);
            else
                readPlainText (s, e, lineNumber);
            return refusal.isEmpty();
        };

        // Most texts, the large maps of regions among them, hold no directive at all.
        if (std::memchr (text.toRawUTF8(), '#', text::utf8Size (text)) != nullptr)
            forEachLine<true> (text, read);
        else
            forEachLine<false> (text, read);
    }

    /** Why the whole text was refused; empty when it was read. */
    const juce::String& getRefusal() const noexcept { return refusal; }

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
    static constexpr juce::int64 maxExpansionBytes = 256 * 1024 * 1024;

    /** Calls f (start, end, line number, whether a "#" stands before its comment) with each line trimmed and
        cut at its comment, until f returns false. Without findHashes no line is said to hold one. With a source
        text, notes each line in it first. */
    template <bool findHashes, typename Function>
    void forEachLine (const juce::String& text, Function&& f)
    {
        const auto* p = text.toRawUTF8();
        const auto* end = p + text::utf8Size (text);
        const auto* textStart = p;
        int lineNumber = 1;

        while (p < end)
        {
            const auto* q = p;
            const char* contentEnd = nullptr;
            const char* hash = nullptr;

            for (; q < end; ++q)
            {
                const auto c = *q;

                if (c == '\n' || c == '\r')
                    break;

                // Comments cut the line wherever they stand, inside quotes too.
                if (contentEnd == nullptr && (c == ';' || (c == '/' && q + 1 < end && q[1] == '/')))
                    contentEnd = q;
                else if (findHashes && c == '#' && hash == nullptr)
                    hash = q;
            }

            if (source != nullptr)
                noteLine (p, q, end, textStart, lineNumber);

            const auto* s = p;
            const auto* e = contentEnd != nullptr ? contentEnd : q;
            text::trimRange (s, e);
            if (!f (s, e, lineNumber, hash != nullptr && hash < e))
                return;

            if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
                ++q;

            p = q + 1;
            ++lineNumber;
        }
    }

    static bool startsWithWord (const char* s, const char* e, const char* word) noexcept
    {
        const auto length = std::strlen (word);
        if ((size_t)(e - s) < length || std::strncmp (s, word, length) != 0)
            return false;
        return (size_t)(e - s) == length || text::isAsciiWhitespace ((unsigned char)s[length]) || s[length] == '"';
    }

    /** The first directive in [s, e): "#define" or "#include" at s, or after a blank or a header's ">". */
    static const char* findDirective (const char* s, const char* e, Directive& kind) noexcept
    {
        for (auto* p = s; p < e; ++p)
        {
            p = static_cast<const char*> (std::memchr (p, '#', (size_t)(e - p)));
            if (p == nullptr)
                break;
            if (p > s && !text::isAsciiWhitespace ((unsigned char)p[-1]) && p[-1] != '>')
                continue;
            if (startsWithWord (p, e, "#define"))
            {
                kind = Directive::define;
                return p;
            }
            if (startsWithWord (p, e, "#include"))
            {
                kind = Directive::include;
                return p;
            }
        }

        kind = Directive::none;
        return e;
    }

    // A line holds text and directives in any order; each directive is read where it stands.
    void readLine (const char* s, const char* e, int lineNumber, const juce::File& file, const juce::String& fileTag)
    {
        while (s < e && refusal.isEmpty())
        {
            Directive kind;
            const auto* directive = findDirective (s, e, kind);
            readPlainText (s, directive, lineNumber);

            if (kind == Directive::define)
                s = define (directive + 7, e);
            else if (kind == Directive::include)
                s = include (directive + 8, e, lineNumber, file, fileTag);
            else
                return;
        }
    }

    void readPlainText (const char* s, const char* e, int lineNumber)
    {
        text::trimRange (s, e);
        if (s >= e)
            return;

        if (!defines.empty() && std::memchr (s, '$', (size_t)(e - s)) != nullptr)
        {
            rewritten.push_back (substitute (s, e));
            if (refusal.isNotEmpty())
                return;
            s = rewritten.back().data();
            e = s + rewritten.back().size();
        }

        lines.readLine (s, e, lineNumber);
    }

    static bool isVariableCharacter (unsigned char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    // "#define $NAME value": the value runs to the end of the line or to the next directive on it. A define's
    // own name is never replaced; its value is. Returns where the directive ends.
    const char* define (const char* s, const char* e)
    {
        if (source != nullptr && sourceLineIndex >= 0)
            source->lines[(size_t)sourceLineIndex].defines = true;

        Directive next;
        const auto* end = findDirective (s, e, next);
        auto* valueEnd = end;
        text::trimRange (s, valueEnd);

        if (s >= valueEnd || *s != '$')
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return end;
        }

        auto* nameEnd = s + 1;
        while (nameEnd < valueEnd && isVariableCharacter ((unsigned char)*nameEnd))
            ++nameEnd;

        if (nameEnd == s + 1 || (nameEnd < valueEnd && !text::isAsciiWhitespace ((unsigned char)*nameEnd)))
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return end;
        }

        const auto* value = nameEnd;
        text::trimRange (value, valueEnd);
        auto text = std::memchr (value, '$', (size_t)(valueEnd - value)) != nullptr && !defines.empty()
                        ? substitute (value, valueEnd)
                        : std::string (value, valueEnd);

        if (refusal.isEmpty())
            defines.set (s + 1, nameEnd, std::move (text));
        return end;
    }

    // Measured first, so that a text that would grow past the budget is refused before it is built.
    std::string substitute (const char* s, const char* e)
    {
        juce::int64 growth = 0;
        forEachReplacement (s, e, [&] (const char*, const std::string* value, size_t length)
                            { growth += (juce::int64)value->size() - (juce::int64)length - 1; });

        std::string out;
        if (growth > 0 && !charge (growth, SfzReaderMessages::definesTooLarge))
            return out;

        out.reserve ((size_t)((juce::int64)(e - s) + juce::jmax<juce::int64> (0, growth)));
        auto* copied = s;
        forEachReplacement (s, e,
                            [&] (const char* dollar, const std::string* value, size_t length)
                            {
                                out.append (copied, dollar);
                                out += *value;
                                copied = dollar + 1 + length;
                            });
        out.append (copied, e);
        return out;
    }

    /** Calls f (position of the "$", value, length of the name) for each defined name in [s, e). */
    template <typename Function>
    void forEachReplacement (const char* s, const char* e, Function&& f) const
    {
        while (s < e)
        {
            const auto* dollar = static_cast<const char*> (std::memchr (s, '$', (size_t)(e - s)));
            if (dollar == nullptr)
                return;

            const auto [length, value] = defines.longestAt (dollar + 1, e);
            if (value == nullptr)
            {
                s = dollar + 1;
                continue;
            }

            f (dollar, value, length);
            s = dollar + 1 + length;
        }
    }

    bool charge (juce::int64 bytes, const char* refusalMessage)
    {
        expansionBytes += bytes;
        if (expansionBytes <= maxExpansionBytes)
            return true;

        refusal = refusalMessage;
        return false;
    }

    static juce::String placeOf (const juce::String& fileTag, const juce::File& mainFileIn, int lineNumber)
    {
        const auto path = fileTag.isNotEmpty() ? fileTag : mainFileIn.getFullPathName();
        auto name = juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
        if (name.isEmpty())
            name = "the SFZ text";
        return name + ", line " + juce::String (lineNumber);
    }

    /** The included file: beside the including file, else beside the main file; the extension as written.
        Found once for each including file and name. */
    juce::File resolve (const juce::String& name, const juce::File& includingFile)
    {
        auto key = includingFile.getFullPathName().toStdString();
        key += '\n';
        key += name.toStdString();
        if (const auto known = resolved.find (key); known != resolved.end())
            return known->second;

        const auto wanted = juce::File::createFileWithoutCheckingPath (normaliseSamplePath (name)).getFileExtension();
        juce::File found;

        for (const auto& base : { includingFile, mainFile })
        {
            if (base == juce::File())
                continue;

            const auto candidate = resolveSampleFile (base, {}, name);
            if (candidate != juce::File() && !isOutsideSfzPackage (base, candidate) &&
                candidate.getFileExtension().equalsIgnoreCase (wanted) && library::libraryFileExists (candidate))
            {
                found = candidate;
                break;
            }
        }

        resolved.emplace (std::move (key), found);
        return found;
    }

    /** The name an include directive at s gives, and where the directive ends: after the closing quote, or
        at the end of the line or the next directive for a name without quotes. */
    static const char* includeName (const char* s, const char* e, const char*& nameStart, const char*& nameEnd)
    {
        text::trimRange (s, e);
        const char* end;

        if (s < e && *s == '"')
        {
            ++s;
            const auto* quote = static_cast<const char*> (std::memchr (s, '"', (size_t)(e - s)));
            nameEnd = quote != nullptr ? quote : e;
            end = quote != nullptr ? quote + 1 : e;
        }
        else
        {
            Directive next;
            nameEnd = end = findDirective (s, e, next);
        }

        nameStart = s;
        text::trimRange (nameStart, nameEnd);
        return end;
    }

    const char* include (const char* s, const char* e, int lineNumber, const juce::File& file,
                         const juce::String& fileTag)
    {
        if (source != nullptr && sourceLineIndex >= 0)
            source->lines[(size_t)sourceLineIndex].includes = true;

        const char* nameStart;
        const char* nameEnd;
        const auto* end = includeName (s, e, nameStart, nameEnd);

        if (nameStart >= nameEnd)
        {
            lines.warnOnce (malformedWarned, SfzReaderMessages::malformedDirectives);
            return end;
        }

        auto name = juce::String::fromUTF8 (nameStart, (int)(nameEnd - nameStart));
        if (!defines.empty() && name.containsChar ('$'))
        {
            const auto substituted = substitute (nameStart, nameEnd);
            if (refusal.isNotEmpty())
                return end;
            name = juce::String::fromUTF8 (substituted.data(), (int)substituted.size());
        }

        const auto place = placeOf (fileTag, mainFile, lineNumber);
        const auto included = resolve (name, file != juce::File() ? file : mainFile);

        if (included == juce::File())
        {
            warnAbout (SfzReaderMessages::includeNotFound, name, place);
            return end;
        }

        const auto path = included.getFullPathName();

        if (std::find (including.begin(), including.end(), path) != including.end())
        {
            warnAbout (SfzReaderMessages::includeCycle, name, place);
            return end;
        }

        if ((int)including.size() >= maxDepth)
        {
            warnAbout (SfzReaderMessages::includeTooDeep, name, place);
            return end;
        }

        // A file that includes others many times over is refused before any of it is read.
        if (expansionBytes + expandedSize (included, (int)including.size()) > maxExpansionBytes)
        {
            refusal = SfzReaderMessages::includesTooLarge;
            return end;
        }

        const auto* content = textOf (included);
        if (content == nullptr ||
            !charge ((juce::int64)text::utf8Size (*content), SfzReaderMessages::includesTooLarge))
            return end;

        including.push_back (path);
        const auto includingFile = sourceFileIndex, includingLine = sourceLineIndex;
        readText (*content, included, path);
        sourceFileIndex = includingFile;
        sourceLineIndex = includingLine;
        including.pop_back();
        lines.setSourceFile (fileTag);
        return end;
    }

    /** The bytes a file comes to with all it includes, the names read with the defines in force now (an
        include a later define names is counted when it is read); past the budget, a figure past it. Each file
        is worked out once. */
    juce::int64 expandedSize (const juce::File& file, int depth)
    {
        const auto key = file.getFullPathName();
        if (const auto known = expandedSizes.find (key); known != expandedSizes.end())
            return known->second;
        // The reader refuses these includes itself.
        if (depth >= maxDepth || std::find (estimating.begin(), estimating.end(), key) != estimating.end())
            return 0;

        if (library::getLibraryFileSize (file) > maxExpansionBytes)
            return maxExpansionBytes + 1;

        const auto* content = textOf (file);
        if (content == nullptr)
            return 0;

        auto size = (juce::int64)text::utf8Size (*content);
        if (std::strstr (content->toRawUTF8(), "#include") != nullptr)
        {
            estimating.push_back (key);
            forEachLine<true> (*content,
                         [&] (const char* s, const char* e, int, bool mayHoldDirective)
                         {
                             if (!mayHoldDirective)
                                 return true;
                             for (Directive kind; size <= maxExpansionBytes;)
                             {
                                 const auto* directive = findDirective (s, e, kind);
                                 if (kind == Directive::none)
                                     break;

                                 if (kind == Directive::define)
                                 {
                                     Directive next;
                                     s = findDirective (directive + 7, e, next);
                                     continue;
                                 }

                                 const char* nameStart;
                                 const char* nameEnd;
                                 s = includeName (directive + 8, e, nameStart, nameEnd);

                                 const auto name = nameForEstimate (nameStart, nameEnd);
                                 if (name.isEmpty())
                                     continue;
                                 if (const auto child = resolve (name, file); child != juce::File())
                                     size = std::min (size + expandedSize (child, depth + 1), maxExpansionBytes + 1);
                             }
                             return size <= maxExpansionBytes;
                         });
            estimating.pop_back();
        }

        expandedSizes.emplace (key, size);
        return size;
    }

    /** An include's name with the defines in force now, as far as an estimate needs it; empty when it is
        empty or grows long. */
    juce::String nameForEstimate (const char* s, const char* e) const
    {
        constexpr size_t longestName = 4096;
        std::string name;
        auto* copied = s;
        forEachReplacement (s, e,
                            [&] (const char* dollar, const std::string* value, size_t length)
                            {
                                if (name.size() < longestName)
                                {
                                    name.append (copied, dollar);
                                    name.append (*value, 0, longestName);
                                }
                                copied = dollar + 1 + length;
                            });
        name.append (copied, e);
        if (name.empty() || name.size() > longestName)
            return {};
        return juce::String::fromUTF8 (name.data(), (int)name.size());
    }

    // A library with many broken includes names the first few; the rest would only bury them.
    void warnAbout (const char* message, const juce::String& name, const juce::String& place)
    {
        if (++includeWarnings <= maxIncludeWarnings)
            result.warnings << SfzReaderMessages::includeWarning (message, name, place);
        else
            lines.warnOnce (moreWarned, SfzReaderMessages::moreIncludeProblems);
    }

    /** The file's text, read once however often it is included; null past the budget. */
    const juce::String* textOf (const juce::File& file)
    {
        const auto key = file.getFullPathName().toStdString();

        if (const auto found = textIndex.find (key); found != textIndex.end())
            return &texts[found->second];

        if (library::getLibraryFileSize (file) > maxExpansionBytes)
        {
            refusal = SfzReaderMessages::includesTooLarge;
            return nullptr;
        }

        texts.push_back (library::readLibraryFileAsString (file));
        textIndex.emplace (key, texts.size() - 1);
        return &texts.back();
    }

    SfzReadResult& result;
    LineReader lines;
    const juce::File mainFile;
    std::vector<juce::String> including; // the files being read, outermost first
    DefineTable defines;
    std::deque<std::string> rewritten;
    std::deque<juce::String> texts;
    std::unordered_map<std::string, size_t> textIndex;
    SfzSourceText* source = nullptr;
    int sourceFileIndex = -1, sourceLineIndex = -1; // the file and line being read, in the source text
    std::unordered_map<std::string, juce::File> resolved;
    std::map<juce::String, juce::int64> expandedSizes;
    std::vector<juce::String> estimating;
    juce::int64 expansionBytes = 0;
    juce::String refusal;
    int includeWarnings = 0;
    bool malformedWarned = false, moreWarned = false;
};
} // namespace

juce::String SfzReaderMessages::includeWarning (const char* message, const juce::String& includedName,
                                               const juce::String& place)
{
    return juce::String (message).replace ("%1", includedName).replace ("%2", place);
}

namespace
{
/** A patch read from a package plays from inside it: an absolute sample path outside the package reads
    as the path beside the patch that a leading "/" names where no such file exists. (A host's state of
    the patch is Orvella's own text and keeps the paths of the samples the user located.) The document
    as written goes to asWritten where anything changed. */
void keepSamplesInsidePackage (SfzDocument& document, const juce::File& sfzFile, std::optional<SfzDocument>* asWritten)
{
    for (size_t s = 0; s < document.sections.size(); ++s)
        for (size_t o = 0; o < document.sections[s].opcodes.size(); ++o)
            if (const auto& opcode = document.sections[s].opcodes[o]; opcode.name == "sample")
                if (const auto path = normaliseSamplePath (opcode.value);
                    path.startsWithChar ('/') && isOutsideSfzPackage (sfzFile, juce::File (path)))
                {
                    if (asWritten != nullptr && !asWritten->has_value())
                        *asWritten = document;
                    document.sections[s].opcodes[o].value = relativeSamplePath (path);
                }
}
} // namespace

SfzReadResult parseSfzText (const juce::String& text, const juce::String& sourcePath, SfzSourceText* source)
{
    SfzReadResult result;
    result.document.sourcePath = sourcePath;
    result.document.dialect = readFileMark (text).dialect;

    PreprocessingReader reader (result, sourcePath, source);
    reader.readText (text, juce::File::isAbsolutePath (sourcePath) ? juce::File (sourcePath) : juce::File(), {});

    if (reader.getRefusal().isNotEmpty())
    {
        result.error = reader.getRefusal();
        result.document.sections.clear();
    }
    else if (result.document.sections.empty())
    {
        result.error = SfzReaderMessages::noHeaders;
    }

    return result;
}

SfzReadResult readSfzFile (const juce::String& path, SfzSourceText* source, std::optional<SfzDocument>* asWritten)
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

        auto result = parseSfzText (text, path, source);
        if (library::isPackageEntryPath (file))
            keepSamplesInsidePackage (result.document, file, asWritten);
        return result;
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
