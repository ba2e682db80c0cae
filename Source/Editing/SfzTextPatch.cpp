#include "Editing/SfzTextPatch.h"

#include "Document/SfzDialect.h"
#include "Document/SfzWriter.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace orvella::sfz
{
namespace
{
using Lines = std::vector<SfzSourceText::Line>;

/** What goes in after a token: an opcode of an edited section, or a whole section that the edit added. */
struct Insertion
{
    int section = -1; // in the edited document
    int opcode = -1;  // -1: the whole section
};

/** One token of a line as read: a section's header or one of its opcodes, and what became of it. */
struct Item
{
    int section = 0;
    int opcode = -1; // -1: the header
    bool deleted = false;
    bool changed = false;
    juce::String value; // the new value when changed
    std::vector<Insertion> after;
};

struct Place
{
    int line = -1;
    int item = -1;
};

/** Indices of a longest strictly increasing subsequence of the values, in order. */
std::vector<size_t> longestIncreasing (const std::vector<int>& values)
{
    constexpr auto none = SIZE_MAX;
    std::vector<size_t> tails, previous (values.size(), none);

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto it = std::lower_bound (tails.begin(), tails.end(), values[i],
                                          [&values] (size_t a, int v) { return values[a] < v; });
        if (it != tails.begin())
            previous[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back (i);
        else
            *it = i;
    }

    std::vector<size_t> out;
    for (auto i = tails.empty() ? none : tails.back(); i != none; i = previous[i])
        out.push_back (i);
    std::reverse (out.begin(), out.end());
    return out;
}

/** For each opcode of the edited list, the opcode as read that it is (same name and line), or -1; the
    matches keep their order. */
std::vector<int> matchOpcodes (const std::vector<SfzOpcode>& read, const std::vector<SfzOpcode>& edited)
{
    const auto n = read.size(), m = edited.size();
    std::vector<int> match (m, -1);
    const auto same = [&] (size_t i, size_t j) { return read[i].line == edited[j].line && read[i].name == edited[j].name; };

    // A section of thousands of opcodes is matched in one pass instead.
    if (n * m > 4'000'000)
    {
        for (size_t i = 0, j = 0; i < n && j < m;)
        {
            if (same (i, j))
                match[j++] = (int)i++;
            else
                ++j;
        }
        return match;
    }

    std::vector<std::uint32_t> table ((n + 1) * (m + 1), 0);
    const auto at = [&table, m] (size_t i, size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at (i, j) = same (i, j) ? at (i + 1, j + 1) + 1 : std::max (at (i + 1, j), at (i, j + 1));

    for (size_t i = 0, j = 0; i < n && j < m;)
    {
        if (same (i, j))
            match[j++] = (int)i++;
        else if (at (i + 1, j) >= at (i, j + 1))
            ++i;
        else
            ++j;
    }
    return match;
}

juce::String headerText (const SfzSection& section)
{
    const auto named = section.type == SfzSectionType::Unknown && section.headerName.isNotEmpty();
    return "<" + (named ? section.headerName : sectionTypeName (section.type)) + ">";
}

juce::String opcodeText (const juce::String& name, const juce::String& value)
{
    return name + "=" + quoteSfzValue (name, value);
}

void append (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** A line cut where the reader cuts it: its indentation, what it holds and its comment. */
struct LineParts
{
    std::string_view indent, content, comment, lineBreak;
};

LineParts partsOf (const std::string& text, const SfzSourceText::Line& line)
{
    const std::string_view raw (text.data() + line.start, line.end - line.start);
    LineParts parts;
    parts.lineBreak = std::string_view (text.data() + line.end, line.next - line.end);

    size_t indent = 0;
    while (indent < raw.size() && (raw[indent] == ' ' || raw[indent] == '\t'))
        ++indent;
    parts.indent = raw.substr (0, indent);

    auto comment = raw.size();
    for (size_t i = indent; i < raw.size(); ++i)
        if (raw[i] == ';' || (raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '/'))
        {
            comment = i;
            break;
        }
    parts.comment = raw.substr (comment);

    auto contentEnd = comment;
    while (contentEnd > indent && (raw[contentEnd - 1] == ' ' || raw[contentEnd - 1] == '\t'))
        --contentEnd;
    parts.content = raw.substr (indent, contentEnd - indent);
    return parts;
}

class Patcher
{
public:
    Patcher (const SfzOrigin& originIn, const SfzDocument& editedIn, const SfzTextPatchOptions& optionsIn)
        : source (originIn.source)
        , read (originIn.read)
        , edited (editedIn)
        , options (optionsIn)
    {
    }

    std::optional<juce::String> run()
    {
        if (source.files.empty() || source.files.front().parent != -1 || !placeTokens())
            return std::nullopt;

        const auto& main = source.files.front().text;
        const auto firstBreak = main.find ('\n');
        defaultBreak = firstBreak != std::string::npos && firstBreak > 0 && main[firstBreak - 1] == '\r' ? "\r\n" : "\n";

        alignSections();
        markChanges();
        findChildren();

        std::string body;
        for (const auto& insertion : prefix)
            writeSection (insertion.section, body);
        if (!writeFile (0, body))
            return std::nullopt;

        // A file that did not end in a line break still does not.
        const auto endsInBreak = !main.empty() && (main.back() == '\n' || main.back() == '\r');
        if (!endsInBreak && !main.empty())
            while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
                body.pop_back();

        return withMarkerLine (juce::String::fromUTF8 (body.data(), (int)body.size()));
    }

private:
    /** Which line each token as read came from, from the counts the reader noted at every line. */
    bool placeTokens()
    {
        const auto& lines = source.lines;
        items.assign (lines.size(), {});
        headerPlace.assign (read.sections.size(), {});
        opcodePlace.resize (read.sections.size());
        for (size_t s = 0; s < read.sections.size(); ++s)
            opcodePlace[s].assign (read.sections[s].opcodes.size(), {});

        const auto sectionCount = (int)read.sections.size();
        const auto opcodeCount = [this] (int s) { return (int)read.sections[(size_t)s].opcodes.size(); };
        const auto add = [this] (size_t line, int s, int o)
        {
            auto& list = items[line];
            const Place place{ (int)line, (int)list.size() };
            if (o < 0)
                headerPlace[(size_t)s] = place;
            else
                opcodePlace[(size_t)s][(size_t)o] = place;
            list.push_back ({ s, o, false, false, {}, {} });
        };

        for (size_t li = 0; li < lines.size(); ++li)
        {
            const auto& line = lines[li];
            const auto nextSections = li + 1 < lines.size() ? lines[li + 1].sections : sectionCount;
            const auto nextOpcodes = li + 1 < lines.size() ? lines[li + 1].opcodes
                                                           : (sectionCount > 0 ? opcodeCount (sectionCount - 1) : 0);
            if (line.sections > sectionCount || nextSections < line.sections)
                return false;

            if (line.sections > 0)
            {
                const auto s = line.sections - 1;
                const auto end = nextSections > line.sections ? opcodeCount (s) : nextOpcodes;
                for (int o = line.opcodes; o < end; ++o)
                    add (li, s, o);
            }

            for (int s = line.sections; s < nextSections; ++s)
            {
                add (li, s, -1);
                const auto end = s == nextSections - 1 ? nextOpcodes : opcodeCount (s);
                for (int o = 0; o < end; ++o)
                    add (li, s, o);
            }
        }

        // Every token must have come from exactly one line.
        for (size_t s = 0; s < read.sections.size(); ++s)
        {
            if (headerPlace[s].line < 0)
                return false;
            for (const auto& place : opcodePlace[s])
                if (place.line < 0)
                    return false;
        }
        return true;
    }

    Item& itemAt (Place place) { return items[(size_t)place.line][(size_t)place.item]; }

    void alignSections()
    {
        readToEdited.assign (read.sections.size(), -1);
        editedToRead.assign (edited.sections.size(), -1);

        std::vector<int> candidates, readIndices;
        for (size_t t = 0; t < edited.sections.size(); ++t)
        {
            const auto& section = edited.sections[t];
            const auto r = section.readIndex;
            if (r < 0 || r >= (int)read.sections.size())
                continue;
            const auto& was = read.sections[(size_t)r];
            if (was.type != section.type || !was.headerName.equalsIgnoreCase (section.headerName))
                continue;
            candidates.push_back ((int)t);
            readIndices.push_back (r);
        }

        for (const auto k : longestIncreasing (readIndices))
        {
            readToEdited[(size_t)readIndices[k]] = candidates[k];
            editedToRead[(size_t)candidates[k]] = readIndices[k];
        }
    }

    void insertAfter (Place anchor, Insertion insertion)
    {
        if (anchor.line < 0)
            prefix.push_back (insertion);
        else
            itemAt (anchor).after.push_back (insertion);
    }

    /** A group that the engine put before regions that had none in force: it holds nothing, and left out the
        regions are in no group all the same. */
    bool isEmptyAddedGroup (size_t t) const
    {
        const auto& section = edited.sections[t];
        if (section.type != SfzSectionType::Group || !section.opcodes.empty())
            return false;

        for (auto i = t; i-- > 0;)
        {
            const auto type = edited.sections[i].type;
            if (type == SfzSectionType::Group)
                return false;
            if (type == SfzSectionType::Global || type == SfzSectionType::Master)
                return true;
        }
        return true;
    }

    void markChanges()
    {
        for (size_t s = 0; s < read.sections.size(); ++s)
        {
            if (readToEdited[s] >= 0)
                continue;
            itemAt (headerPlace[s]).deleted = true;
            for (const auto& place : opcodePlace[s])
                itemAt (place).deleted = true;
        }

        Place anchor;
        for (size_t t = 0; t < edited.sections.size(); ++t)
        {
            const auto r = editedToRead[t];
            if (r < 0)
            {
                if (!isEmptyAddedGroup (t))
                    insertAfter (anchor, { (int)t, -1 });
                continue;
            }

            const auto& was = read.sections[(size_t)r].opcodes;
            const auto& now = edited.sections[t].opcodes;
            const auto match = matchOpcodes (was, now);
            std::vector<bool> kept (was.size(), false);
            anchor = headerPlace[(size_t)r];

            for (size_t p = 0; p < now.size(); ++p)
            {
                if (match[p] < 0)
                {
                    insertAfter (anchor, { (int)t, (int)p });
                    continue;
                }
                const auto o = (size_t)match[p];
                kept[o] = true;
                anchor = opcodePlace[(size_t)r][o];
                if (was[o].value != now[p].value)
                {
                    auto& item = itemAt (anchor);
                    item.changed = true;
                    item.value = now[p].value;
                }
            }

            for (size_t o = 0; o < was.size(); ++o)
                if (!kept[o])
                    itemAt (opcodePlace[(size_t)r][o]).deleted = true;
        }
    }

    bool isLineChanged (size_t li) const
    {
        for (const auto& item : items[li])
            if (item.deleted || item.changed || !item.after.empty())
                return true;
        return false;
    }

    void findChildren()
    {
        childrenOfLine.assign (source.lines.size(), {});
        for (size_t f = 1; f < source.files.size(); ++f)
        {
            const auto line = source.files[f].includeLine;
            if (line >= 0 && line < (int)source.lines.size())
                childrenOfLine[(size_t)line].push_back ((int)f);
        }

        // A file is changed when a line of its own or of a file it includes is.
        fileChanged.assign (source.files.size(), false);
        for (size_t li = 0; li < source.lines.size(); ++li)
            if (isLineChanged (li))
                for (auto f = source.lines[li].file; f >= 0 && !fileChanged[(size_t)f]; f = source.files[(size_t)f].parent)
                    fileChanged[(size_t)f] = true;
    }

    juce::String tokenText (const Item& item) const
    {
        const auto& section = read.sections[(size_t)item.section];
        if (item.opcode < 0)
            return headerText (section);
        const auto& opcode = section.opcodes[(size_t)item.opcode];
        return opcodeText (opcode.name, item.changed ? item.value : opcode.value);
    }

    juce::String insertionText (const Insertion& insertion) const
    {
        const auto& opcode = edited.sections[(size_t)insertion.section].opcodes[(size_t)insertion.opcode];
        return opcodeText (opcode.name, opcode.value);
    }

    void endLine (std::string& out) const
    {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += defaultBreak;
    }

    void writeSection (int t, std::string& out) const
    {
        const auto& section = edited.sections[(size_t)t];
        endLine (out);
        auto line = headerText (section);
        for (const auto& opcode : section.opcodes)
            line << " " << opcodeText (opcode.name, opcode.value);
        append (out, line);
        out += defaultBreak;
    }

    void writeSectionsAfter (const Item& item, std::string& out) const
    {
        for (const auto& insertion : item.after)
            if (insertion.opcode < 0)
                writeSection (insertion.section, out);
    }

    void writeLine (size_t li, std::string& out) const
    {
        const auto& line = source.lines[li];
        const auto& text = source.files[(size_t)line.file].text;
        const auto& list = items[li];

        bool tokensChanged = false, opcodesAdded = false, sectionsInside = false;
        for (size_t i = 0; i < list.size(); ++i)
        {
            tokensChanged = tokensChanged || list[i].deleted || list[i].changed;
            for (const auto& insertion : list[i].after)
            {
                opcodesAdded = opcodesAdded || insertion.opcode >= 0;
                sectionsInside = sectionsInside || (insertion.opcode < 0 && i + 1 < list.size());
            }
        }

        if (!tokensChanged && !opcodesAdded && !sectionsInside)
        {
            out.append (text, line.start, line.next - line.start);
            if (!list.empty())
                writeSectionsAfter (list.back(), out);
            return;
        }

        const auto parts = partsOf (text, line);
        const std::string lineBreak = parts.lineBreak.empty() ? defaultBreak : std::string (parts.lineBreak);
        const auto withComment = [&parts] (std::string content)
        {
            if (!parts.comment.empty())
                content.append (content.empty() ? "" : " ").append (parts.comment);
            return content;
        };

        // Only added opcodes after the line's last token: the line stays as it was and gains them.
        const auto onlyAddedAtEnd = !tokensChanged && !sectionsInside && !list.empty() &&
                                    std::all_of (list.begin(), list.end() - 1, [] (const Item& i) { return i.after.empty(); });
        if (onlyAddedAtEnd)
        {
            const auto& last = list.back();
            if (list.size() == 1 && last.opcode >= 0)
            {
                // One opcode a line: each added one on a line of its own, indented alike.
                out.append (text, line.start, line.next - line.start);
                endLine (out);
                for (const auto& insertion : last.after)
                    if (insertion.opcode >= 0)
                    {
                        out.append (parts.indent);
                        append (out, insertionText (insertion));
                        out += lineBreak;
                    }
            }
            else
            {
                std::string content (parts.content);
                for (const auto& insertion : last.after)
                    if (insertion.opcode >= 0)
                        append (content.append (" "), insertionText (insertion));
                out.append (parts.indent).append (withComment (content)).append (lineBreak);
            }
            writeSectionsAfter (last, out);
            return;
        }

        std::string current;
        const auto add = [&current] (const juce::String& token)
        {
            if (!current.empty())
                current += ' ';
            append (current, token);
        };
        bool wroteAny = false;

        for (const auto& item : list)
        {
            if (!item.deleted)
                add (tokenText (item));

            for (const auto& insertion : item.after)
            {
                if (insertion.opcode >= 0)
                {
                    add (insertionText (insertion));
                    continue;
                }
                if (!current.empty())
                {
                    out.append (parts.indent).append (current).append (lineBreak);
                    current.clear();
                    wroteAny = true;
                }
                writeSection (insertion.section, out);
            }
        }

        if (!current.empty() || (!parts.comment.empty() && !wroteAny))
            out.append (parts.indent).append (withComment (current)).append (lineBreak);
    }

    /** Whether an #include of the file, written into the destination's text, still reads that file. */
    bool reachesFromDestination (int file) const
    {
        const auto parent = source.files[(size_t)file].parent;
        const auto& parentPath = source.files[(size_t)parent].path;
        return parentPath.isNotEmpty() &&
               juce::File (parentPath).getParentDirectory() == options.destination.getParentDirectory();
    }

    bool writeFile (int file, std::string& out) const
    {
        for (size_t li = 0; li < source.lines.size(); ++li)
        {
            if (source.lines[li].file != file)
                continue;

            const auto& children = childrenOfLine[li];
            if (children.empty())
            {
                writeLine (li, out);
                continue;
            }

            bool allKept = true;
            for (const auto child : children)
                allKept = allKept && !fileChanged[(size_t)child] && reachesFromDestination (child);

            if (allKept)
            {
                writeLine (li, out);
                continue;
            }

            // Only a line that is one #include and nothing else is written anew.
            if (children.size() != 1 || !items[li].empty() || source.lines[li].defines)
                return false;

            const auto child = children.front();
            endLine (out);
            if (fileChanged[(size_t)child])
            {
                if (!writeFile (child, out))
                    return false;
                endLine (out);
            }
            else
            {
                const auto path = juce::File (source.files[(size_t)child].path)
                                      .getRelativePathFrom (options.destination.getParentDirectory())
                                      .replaceCharacter ('\\', '/');
                append (out, "#include \"" + path + "\"");
                out += defaultBreak;
            }
        }
        return true;
    }

    juce::String withMarkerLine (const juce::String& body) const
    {
        if (options.markerLine.isEmpty())
            return body;

        // The marker a save wrote before is replaced; any other first line is kept below the marker.
        const auto firstBreak = body.indexOfChar ('\n');
        const auto firstLine = (firstBreak < 0 ? body : body.substring (0, firstBreak)).trim();
        const auto isMarker = firstLine.equalsIgnoreCase (dialect_lines::standardTone) ||
                              firstLine.equalsIgnoreCase (dialect_lines::standardDrums);
        if (!isMarker)
            return options.markerLine + juce::String (defaultBreak) + body;
        if (firstBreak < 0)
            return options.markerLine;
        const auto lineBreak = firstBreak > 0 && body[firstBreak - 1] == '\r' ? "\r\n" : "\n";
        return options.markerLine + lineBreak + body.substring (firstBreak + 1);
    }

    const SfzSourceText& source;
    const SfzDocument& read;
    const SfzDocument& edited;
    const SfzTextPatchOptions& options;
    std::string defaultBreak = "\n";

    std::vector<std::vector<Item>> items; // per line, its tokens as read
    std::vector<Place> headerPlace;
    std::vector<std::vector<Place>> opcodePlace;
    std::vector<int> readToEdited, editedToRead;
    std::vector<Insertion> prefix; // added before every token
    std::vector<std::vector<int>> childrenOfLine;
    std::vector<bool> fileChanged;
};
} // namespace

std::optional<juce::String> patchSourceText (const SfzOrigin& origin, const SfzDocument& edited,
                                             const SfzTextPatchOptions& options)
{
    return Patcher (origin, edited, options).run();
}
} // namespace orvella::sfz
