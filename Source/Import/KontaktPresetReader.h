#pragma once

#include "Import/KontaktByteReader.h"
#include "Import/KontaktRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvella::engine
{
/** One chunk of a Kontakt preset tree. */
struct KontaktChunk
{
    std::uint16_t id = 0;
    std::uint16_t version = 0; // 0 unless the chunk is a structured record
    juce::MemoryBlock data;
    std::vector<KontaktChunk> children;
};

namespace kontakt_chunk_ids
{
constexpr std::uint16_t program = 40;
constexpr std::uint16_t groupList = 51;
constexpr std::uint16_t zoneList = 52;
constexpr std::uint16_t loopArray = 57;
constexpr std::uint16_t fileList = 61;
constexpr std::uint16_t fileListVersioned = 75;
constexpr std::uint16_t groupEntry = 4;
} // namespace kontakt_chunk_ids

struct KontaktPresetLimits
{
    static constexpr int maxChunkDepth = 64;
    static constexpr std::uint32_t maxListEntries = 200000;
    static constexpr std::uint32_t maxFileListCount = 100000;
    static constexpr std::uint32_t maxPathSegments = 128;
};

/** Reads one chunk (with everything inside it) from the reader's position; none when it is malformed,
    nests deeper than the limit or counts more entries than its bytes can hold. */
std::optional<KontaktChunk> readKontaktChunk (KontaktByteReader& reader, int depth = 0);

/** Every node of the id in pre-order: a node before its children, siblings in order. */
std::vector<const KontaktChunk*> collectKontaktChunks (const std::vector<KontaktChunk>& nodes, std::uint16_t id);

/** A count of 16-bit units, then the units; decoded up to the first zero unit. */
bool readKontaktUtf16String (KontaktByteReader& reader, juce::String& out);
bool readKontaktEncodedPath (KontaktByteReader& reader, juce::String& out);
/** Appends the sample files of a list node (61 or 75); false when the list is malformed (what was read stays). */
bool readKontaktFileList (const KontaktChunk& node, juce::StringArray& paths);

/** A group entry: name, volume, pan and tune. */
std::optional<KontaktGroup> readKontaktGroup (const KontaktChunk& entry, int index);
/** A zone entry; `zone` starts with the group index set. False when it is short or names no listed file. */
bool readKontaktZone (const KontaktChunk& entry, const juce::StringArray& files, KontaktZone& zone);
void readKontaktZoneLoops (const KontaktChunk& entry, KontaktZone& zone);

/** The instrument of a container's preset bytes. */
KontaktInstrument readModernKontaktPreset (const void* data, size_t size, const juce::String& defaultName);

namespace kontakt_texts
{
inline const juce::String unsupportedStructure =
    "The modern Kontakt preset contains an unsupported group or zone structure.";
inline const juce::String noFileList =
    "The modern Kontakt preset does not contain a readable external sample file list.";
inline const juce::String noProgram = "The modern Kontakt preset does not contain a program with groups and zones.";
inline const juce::String noGroupsOrZones = "The modern Kontakt preset does not contain importable groups and zones.";
} // namespace kontakt_texts
} // namespace orvella::engine
