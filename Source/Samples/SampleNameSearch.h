#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <unordered_map>
#include <vector>

namespace orvella::engine
{
// Finding the sample files that instruments of other samplers name. Those instruments come from Windows and
// macOS: a backslash separates folders, drive letters and "Disk:Folder:" paths belong to another machine, and
// names often differ from the files on disk only in case.

/** True when the whole name matches the pattern ignoring case; only "*" (any run, also empty) and "?" (one
    character) are special. Commas, brackets and every other character stand for themselves. */
bool fileNameMatches (const juce::String& name, const juce::String& pattern);

/** The part of a foreign path after its last "/" or "\". */
juce::String foreignFileName (const juce::String& path);

/** The file a foreign path names on this machine: an absolute path with "\" read as "/". None for a relative
    path, a drive-letter path ("D:\Samples") or a classic Mac path ("Disk:Folder:"). */
std::optional<juce::File> localFileOfForeignPath (const juce::String& path);

/** A child of the folder, relative path of plain names, each step matched exactly first and then ignoring
    case; "." and ".." steps are refused. None when nothing of the wanted kind exists there. */
std::optional<juce::File> findChildIgnoringCase (const juce::File& folder, const juce::String& relativePath,
                                                 bool wantFolder = false);

/** Every file below one folder, walked once at the first lookup (links followed, link loops not), then
    looked up by name as often as needed. One search serves one import on one thread. */
class SampleNameSearch
{
public:
    explicit SampleNameSearch (juce::File folderToSearch);

    /** The first file named exactly `name`, else the first whose whole name matches it ignoring case with
        "*" and "?" as wildcards; nearer files come first, then paths in order. None when nothing matches. */
    std::optional<juce::File> find (const juce::String& name);

    /** How many files the walk found (walks when it has not yet). */
    size_t getFileCount();

private:
    void walk();

    juce::File folder;
    bool walked = false;
    std::vector<juce::File> files;                                // nearest first, then by path
    std::vector<juce::String> lowerNames;                         // the files' names, lower-cased
    std::unordered_map<juce::String, size_t> byName, byLowerName; // first file of each name
};
} // namespace orvella::engine
