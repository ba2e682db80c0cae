#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace orvella::sfz
{
/** The text a document was read from, line by line in reading order, with where the document stood at the
    start of each line: enough to write the file's own text back with only what changed replaced. The reader
    fills it when asked. */
struct SfzSourceText
{
    /** One file as read: the document's own, or one #include of another (a file included twice is two). */
    struct File
    {
        juce::String path;    // full path; empty for a text that has no file
        std::string text;     // its UTF-8 bytes as read
        int parent = -1;      // the including file, -1 for the document's own
        int includeLine = -1; // the line (an index into lines) whose #include read it
    };

    /** One line of one file. The tokens it gave the document are the sections and opcodes added between
        its counts and those of the next line. */
    struct Line
    {
        int file = 0;
        int number = 1;   // 1-based, in its file
        size_t start = 0; // the line's bytes in its file's text, without the line break
        size_t end = 0;
        size_t next = 0;      // past the line break
        int sections = 0;     // sections the document held when the line began
        int opcodes = 0;      // opcodes the last of those held then
        bool defines = false; // a #define was read on the line
        bool includes = false;
    };

    std::vector<File> files;
    std::vector<Line> lines;
};

/** A document as it was read, with its text: what a save of a file Orvella did not write starts from. Shared,
    never changed once made. */
struct SfzOrigin
{
    SfzSourceText source;
    SfzDocument read; // as the reader gave it, before any edit or normalisation
};
} // namespace orvella::sfz
