#include "Library/StoredSamplePaths.h"

#include "Library/LibraryLocations.h"

namespace orvella::library
{
namespace
{
constexpr int schemeLength = 10;

bool isSpace (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isWhitespace (c);
}

bool isOpcodeNameChar (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
}

int skipSpace (const juce::String& text, int position)
{
    while (position < text.length() && isSpace (text[position]))
        ++position;

    return position;
}

// First occurrence at or after from that starts the line or follows white space; -1 when none.
int findKeyword (const juce::String& lowerLine, const juce::String& keyword, int from)
{
    for (int at = lowerLine.indexOf (from, keyword); at >= 0; at = lowerLine.indexOf (at + 1, keyword))
        if (at == 0 || isSpace (lowerLine[at - 1]))
            return at;

    return -1;
}

int findValueEnd (const juce::String& line, int start)
{
    const auto length = line.length();

    for (int i = start; i < length; ++i)
    {
        const auto c = line[i];

        if (c == '/' && i + 1 < length && line[i + 1] == '/' && (i == start || isSpace (line[i - 1])))
            return i;

        if (isSpace (c))
        {
            const auto nameStart = skipSpace (line, i);
            auto nameEnd = nameStart;

            while (nameEnd < length && isOpcodeNameChar (line[nameEnd]))
                ++nameEnd;

            if (nameEnd > nameStart)
            {
                const auto equals = skipSpace (line, nameEnd);

                if (equals < length && line[equals] == '=')
                    return i;
            }
        }
    }

    return length;
}

// Where a "//" comment begins: at the start of the line, after white space, or as a value's first characters.
int findCommentStart (const juce::String& line)
{
    for (int at = line.indexOf ("//"); at >= 0; at = line.indexOf (at + 1, "//"))
        if (at == 0 || isSpace (line[at - 1]) || line[at - 1] == '=')
            return at;

    return line.length();
}

juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    int lineStart = 0;
    const auto length = text.length();

    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];

        if (c == '\n' || c == '\r')
        {
            lines.add (text.substring (lineStart, i));

            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;

            lineStart = i + 1;
        }
    }

    lines.add (text.substring (lineStart));
    return lines;
}
} // namespace

juce::String resolveStoredSamplePath (const juce::String& storedPath, const juce::File& defaultRoot,
                                      const juce::File& factoryRoot, const juce::File& libraryRoot,
                                      const juce::File& userRoot)
{
    const auto text = storedPath.trim().replaceCharacter ('\\', '/');

    if (text.isEmpty())
        return {};

    const auto* root = &defaultRoot;
    auto rest = text;

    if (text.startsWithIgnoreCase ("factory://"))
        root = &factoryRoot;
    else if (text.startsWithIgnoreCase ("library://"))
        root = &libraryRoot;
    else if (text.startsWithIgnoreCase ("sfzuser://"))
        root = &userRoot;

    if (root != &defaultRoot)
        rest = text.substring (schemeLength);

    if (rest.isEmpty() || rest.startsWithChar ('/') || rest.containsChar (':') || *root == juce::File())
        return {};

    juce::StringArray segments;

    for (const auto& segment : juce::StringArray::fromTokens (rest, "/", {}))
    {
        if (segment.isEmpty() || segment == ".")
            continue;

        if (segment == "..")
        {
            if (segments.isEmpty())
                return {}; // would climb out of the root

            segments.remove (segments.size() - 1);
            continue;
        }

        segments.add (segment);
    }

    if (segments.isEmpty())
        return {};

    const auto candidate = root->getChildFile (segments.joinIntoString ("/"));
    juce::String resolved;

    if (!isStrictlyInsideFolder (candidate, *root) || !isInsideLinkedRoot (candidate, *root, &resolved))
        return {};

    return resolved;
}

std::vector<SamplePathToken> findSamplePathTokens (const juce::String& line)
{
    static const juce::String sampleKeyword ("sample"), defaultPathKeyword ("default_path");

    std::vector<SamplePathToken> tokens;
    const auto lower = line.toLowerCase();
    const auto commentStart = findCommentStart (line);
    int searchFrom = 0;

    for (;;)
    {
        const auto sampleAt = findKeyword (lower, sampleKeyword, searchFrom);
        const auto defaultPathAt = findKeyword (lower, defaultPathKeyword, searchFrom);

        if (sampleAt < 0 && defaultPathAt < 0)
            break;

        const bool isDefaultPath = sampleAt < 0 || (defaultPathAt >= 0 && defaultPathAt < sampleAt);
        const auto keywordAt = isDefaultPath ? defaultPathAt : sampleAt;

        // A commented-out opcode is no sample path: rewriting it, or failing on it, would be wrong.
        if (keywordAt >= commentStart)
            break;

        const auto keywordEnd = keywordAt + (isDefaultPath ? defaultPathKeyword : sampleKeyword).length();
        auto position = skipSpace (line, keywordEnd);

        if (position >= line.length() || line[position] != '=')
        {
            searchFrom = keywordEnd;
            continue;
        }

        const auto start = skipSpace (line, position + 1);
        auto end = findValueEnd (line, start);

        while (end > start && isSpace (line[end - 1]))
            --end;

        tokens.push_back ({ start, end, isDefaultPath });
        searchFrom = juce::jmax (end, keywordEnd);
    }

    return tokens;
}

bool resolveStoredSamplePaths (juce::String& sfzText, const juce::File& defaultRoot, const juce::File& factoryRoot,
                               const juce::File& libraryRoot, juce::String* error, const juce::File& userRoot)
{
    auto lines = splitLines (sfzText);

    for (auto& line : lines)
    {
        const auto tokens = findSamplePathTokens (line);

        for (auto token = tokens.rbegin(); token != tokens.rend(); ++token)
        {
            if (token->isDefaultPath)
                continue;

            const auto value = line.substring (token->start, token->end).trim();

            if (value.isEmpty())
                continue;

            const auto resolved = resolveStoredSamplePath (value, defaultRoot, factoryRoot, libraryRoot, userRoot);

            if (resolved.isEmpty())
            {
                if (error != nullptr)
                    *error = invalidStoredSamplePathError + value;

                return false;
            }

            line = line.replaceSection (token->start, token->end - token->start, resolved);
        }
    }

    sfzText = lines.joinIntoString ("\n");
    return true;
}
} // namespace orvella::library
