#pragma once

#include "Document/SfzDialect.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orvella::sfz
{
/** The kind of a section, held as a plain int in SfzSection::type. */
struct SfzSectionType
{
    enum : int
    {
        Unknown = 0, // any header other than the four below
        Control = 1,
        Global = 2,
        Group = 3,
        Region = 4,
        Master = 5 // between global and group in a file Orvella did not write
    };
};

/** "control" gives 1 ... "region" gives 4, "master" 5 (trimmed, any case); anything else 0. */
int sectionTypeFromName (const juce::String& headerName);

/** "control", "global", "group", "region", "master", or "unknown" for any other value. */
juce::String sectionTypeName (int type);

/** Trims and lower-cases an opcode name the way every section operation does before a lookup. */
juce::String normaliseOpcodeName (const juce::String& name);

/** One name=value pair as it stood in the text. */
struct SfzOpcode
{
    juce::String name;  // trimmed, lower-cased, never empty once stored
    juce::String value; // trimmed; surrounding quotes are not part of it
    int line = 0;       // 1-based source line; for an opcode added by setOpcode, its section's line
};

/** A section's hash index: each opcode name (its normalised UTF-8 bytes) to the position of its last occurrence.

    Slots hold only a hash and a position; the name is read from the opcode at that position, so a copied
    section's index is valid for the copied opcodes and a section of a few opcodes costs one small allocation.
*/
class SfzOpcodeIndex
{
public:
    /** The position stored for the name, or -1. */
    int find (std::string_view name, const std::vector<SfzOpcode>& opcodes) const noexcept;

    /** Sets the name's position, adding the name when it is absent; opcodes[position] must hold the name. */
    void assign (std::string_view name, int position, const std::vector<SfzOpcode>& opcodes);

    /** Indexes every name of the list afresh. */
    void rebuild (const std::vector<SfzOpcode>& opcodes);

    void clear() noexcept;
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

private:
    struct Slot
    {
        uint32_t hash = 0;
        int32_t position = -1; // -1: empty
    };

    size_t probe (std::string_view name, uint32_t hash, const std::vector<SfzOpcode>& opcodes) const noexcept;
    void grow();

    std::vector<Slot> slots; // power-of-two size, at most half full
    size_t count = 0;
};

/** One header and the opcodes that follow it, in source order and with duplicates.

    Read `opcodes` freely and change values in place if need be, but add, remove or rename opcodes only
    through the member functions: they keep `index` pointing at the last occurrence of every name. Lookups
    are single hash-map lookups.
*/
struct SfzSection
{
    explicit SfzSection (int typeIn = SfzSectionType::Unknown, int lineIn = 0)
        : type (typeIn)
        , line (lineIn)
    {
    }

    SfzSection (const SfzSection&) = default;
    SfzSection& operator= (const SfzSection&) = default;
    SfzSection (SfzSection&& other) noexcept;
    SfzSection& operator= (SfzSection&& other) noexcept;

    /** The value of the last occurrence of the name, or an empty string. */
    juce::String getOpcode (const juce::String& name) const;
    bool hasOpcode (const juce::String& name) const;
    juce::String getOpcode (const char* utf8Name) const;
    bool hasOpcode (const char* utf8Name) const;

    /** Replaces the value of the name's last occurrence in place, or appends a new opcode on the section's line. */
    void setOpcode (const juce::String& name, const juce::String& value);

    /** Appends even when the name exists; the name's lookup then finds the new opcode. */
    void appendOpcode (const juce::String& name, const juce::String& value, int opcodeLine);

    /** Removes every occurrence of the name. */
    void removeOpcode (const juce::String& name);

    /** Removes every occurrence of every listed name in one pass. */
    void removeOpcodes (const juce::StringArray& names);

    int type = SfzSectionType::Unknown;
    int line = 0; // 1-based line of the header; 0 for a section made by code unless its maker says otherwise
    // The included file the section was read from (full path); empty for the document's own file.
    juce::String sourceFile;
    // An unknown header's name as the text wrote it ("curve"), so that writing it back keeps it.
    juce::String headerName;
    // The section's position in the document as the reader made it, kept through edits and copies; -1 for a
    // section made by code. A save of the file's own text finds what became of each section by it.
    int readIndex = -1;
    std::vector<SfzOpcode> opcodes;
    SfzOpcodeIndex index; // normalised name -> position of its last occurrence

private:
    int positionOf (const char* utf8Name) const;
    void removeNormalisedNames (const std::vector<juce::String>& names);
};

struct SfzOrigin;

/** An SFZ instrument as text structure: a source path and its sections in file order.

    A plain value: copy it to hand it to another thread or to back up an edit. A document belongs to
    one thread at a time.
*/
struct SfzDocument
{
    SfzDocument() = default;
    SfzDocument (const SfzDocument&) = default;
    SfzDocument& operator= (const SfzDocument&) = default;
    SfzDocument (SfzDocument&& other) noexcept;
    SfzDocument& operator= (SfzDocument&& other) noexcept;

    /** Appends an empty section. The reference is valid until the section list changes again. */
    SfzSection& addSection (int type, int line);

    /** Inserts an empty section; a position past the end appends. Same reference lifetime as addSection. */
    SfzSection& insertSection (int position, int type, int line);

    void clear();
    void setSections (std::vector<SfzSection>&& newSections);
    void setSourcePath (const juce::String& path);

    /** Inserts an empty group before the first region when a region comes before any group; in the
        standard dialect also before each region that follows a <global> or <master> directly. */
    void ensureGroupBeforeRegions();

    juce::String sourcePath; // plain file or .sfzlib package entry path; empty when the document has no file
    std::vector<SfzSection> sections;
    // Read from the text's mark (readFileMark); a document made by code is Orvella's own unless its
    // maker says otherwise.
    SfzDialect dialect = SfzDialect::Orvella;
    // For a file Orvella did not write, the text it was read from and the document as read, so that a save
    // writes that text back with only the changes; none for a document made by code.
    std::shared_ptr<const SfzOrigin> origin;
};

/** What the reader returns. A non-empty error means failure; warnings are lines ending in "\n". */
struct SfzReadResult
{
    SfzDocument document;
    juce::String error;
    juce::String warnings;
};
} // namespace orvella::sfz
