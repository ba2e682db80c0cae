#include "Samples/SampleNameSearch.h"

#include "Library/RegularFileAccess.h"

#include <algorithm>

namespace orvella::engine
{
namespace
{
bool hasWildcard (const juce::String& pattern)
{
    return pattern.containsAnyOf ("*?");
}

/** Plain names only: a step that is empty, "." or ".." never leaves the folder it is looked up in. */
bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != "..";
}

/** The folder's child of that name; juce::File would read a leading "~" as the home folder. */
juce::File childNamed (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);
}

bool isWanted (const juce::File& file, bool wantFolder)
{
    return wantFolder ? file.isDirectory() : library::isRegularFile (file);
}

std::optional<juce::File> findStepIgnoringCase (const juce::File& folder, const juce::String& name, bool wantFolder)
{
    if (const auto exact = childNamed (folder, name); isWanted (exact, wantFolder))
        return exact;

    const auto lower = name.toLowerCase();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().toLowerCase() == lower && isWanted (entry.getFile(), wantFolder))
            return entry.getFile();

    return std::nullopt;
}

int depthBelow (const juce::File& folder, const juce::File& file)
{
    return file.getRelativePathFrom (folder).retainCharacters ("/").length();
}
} // namespace

bool fileNameMatches (const juce::String& name, const juce::String& pattern)
{
    const auto n = name.toLowerCase();
    const auto p = pattern.toLowerCase();
    const auto* text = n.toUTF32().getAddress();
    const auto* wild = p.toUTF32().getAddress();
    const auto textLength = (size_t)n.length();
    const auto wildLength = (size_t)p.length();

    // Greedy with one back-track point at the last "*": linear in practice, never exponential.
    size_t t = 0, w = 0, starAt = std::string::npos, textAtStar = 0;

    while (t < textLength)
    {
        if (w < wildLength && (wild[w] == '?' || (wild[w] != '*' && wild[w] == text[t])))
        {
            ++t;
            ++w;
        }
        else if (w < wildLength && wild[w] == '*')
        {
            starAt = w++;
            textAtStar = t;
        }
        else if (starAt != std::string::npos)
        {
            w = starAt + 1;
            t = ++textAtStar;
        }
        else
        {
            return false;
        }
    }

    while (w < wildLength && wild[w] == '*')
        ++w;

    return w == wildLength;
}

juce::String foreignFileName (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

std::optional<juce::File> localFileOfForeignPath (const juce::String& path)
{
    const auto local = path.trim().replaceCharacter ('\\', '/');

    // "D:/Samples" and "Macintosh HD:Samples:" name places on another machine.
    if (!local.startsWithChar ('/') || local.containsChar (':'))
        return std::nullopt;

    return juce::File (local);
}

std::optional<juce::File> findChildIgnoringCase (const juce::File& folder, const juce::String& relativePath,
                                                 bool wantFolder)
{
    auto steps = juce::StringArray::fromTokens (relativePath.replaceCharacter ('\\', '/'), "/", "");
    steps.removeEmptyStrings (false);

    if (steps.isEmpty() || !folder.isDirectory())
        return std::nullopt;

    auto current = folder;

    for (int i = 0; i < steps.size(); ++i)
    {
        if (!isPlainName (steps[i]))
            return std::nullopt;

        const auto next = findStepIgnoringCase (current, steps[i], i + 1 < steps.size() || wantFolder);

        if (!next)
            return std::nullopt;

        current = *next;
    }

    return current;
}

SampleNameSearch::SampleNameSearch (juce::File folderToSearch)
    : folder (std::move (folderToSearch))
{
}

void SampleNameSearch::walk()
{
    walked = true;

    if (!folder.isDirectory())
        return;

    // Links are followed into folders not seen yet, so a link loop ends the walk instead of hanging it.
    // A FIFO, socket or device named like a sample is never found.
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
        if (library::isRegularFile (entry.getFile()))
            files.push_back (entry.getFile());

    // The listing's own order differs between file systems; nearer files win, then paths in order.
    std::vector<std::pair<int, juce::String>> keys;
    keys.reserve (files.size());
    for (const auto& file : files)
        keys.emplace_back (depthBelow (folder, file), file.getFullPathName());

    std::vector<size_t> order (files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(), [&keys] (size_t a, size_t b) { return keys[a] < keys[b]; });

    std::vector<juce::File> sorted;
    sorted.reserve (files.size());
    for (auto i : order)
        sorted.push_back (files[i]);
    files = std::move (sorted);

    lowerNames.reserve (files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto name = files[i].getFileName();
        lowerNames.push_back (name.toLowerCase());
        byName.emplace (name, i);
        byLowerName.emplace (lowerNames.back(), i);
    }
}

std::optional<juce::File> SampleNameSearch::find (const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;

    if (!walked)
        walk();

    if (const auto it = byName.find (name); it != byName.end())
        return files[it->second];

    if (!hasWildcard (name))
    {
        if (const auto it = byLowerName.find (name.toLowerCase()); it != byLowerName.end())
            return files[it->second];

        return std::nullopt;
    }

    for (size_t i = 0; i < files.size(); ++i)
        if (fileNameMatches (lowerNames[i], name))
            return files[i];

    return std::nullopt;
}

size_t SampleNameSearch::getFileCount()
{
    if (!walked)
        walk();

    return files.size();
}
} // namespace orvella::engine
