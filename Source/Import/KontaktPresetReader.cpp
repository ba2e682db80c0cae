#include "Import/KontaktPresetReader.h"

#include <limits>

namespace orvella::engine
{
namespace
{
bool isStructuredId (std::uint16_t id)
{
    switch (id)
    {
        case 3:
        case 6:
        case 23:
        case 40:
        case 41:
        case 50:
        case 58:
        case 69:
        case 71:
        case 78:
            return true;
        default:
            return false;
    }
}

void takeRest (KontaktByteReader& reader, juce::MemoryBlock& out)
{
    auto rest = reader.rest();
    out.replaceAll (rest.current(), rest.remaining());
}

bool readStructuredRecord (KontaktByteReader& reader, KontaktChunk& node, int depth)
{
    std::uint8_t flag = 0;
    if (!reader.readU8 (flag))
        return false;

    if (flag == 0)
    {
        takeRest (reader, node.data);
        return true;
    }

    std::uint32_t skipped = 0, dataLength = 0, childrenLength = 0;
    KontaktByteReader data, children;
    if (!reader.readU16 (node.version) || !reader.readU32 (skipped) || !reader.skip (skipped) ||
        !reader.readU32 (dataLength) || !reader.subReader (dataLength, data) || !reader.readU32 (childrenLength) ||
        !reader.subReader (childrenLength, children))
        return false;

    node.data.replaceAll (data.current(), data.remaining());

    while (children.remaining() > 0)
    {
        auto child = readKontaktChunk (children, depth + 1);
        if (!child)
            return false;
        node.children.push_back (std::move (*child));
    }

    return true;
}

bool readList (KontaktByteReader& data, KontaktChunk& list, bool numbered, int depth)
{
    std::uint32_t count = 0;
    if (!data.readU32 (count) || count > KontaktPresetLimits::maxListEntries)
        return false;

    // Each entry takes at least its flag byte, and a zone entry its number too.
    const size_t smallestEntry = numbered ? 5 : 1;
    if ((size_t)count > data.remaining() / smallestEntry)
        return false;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        KontaktChunk entry;
        entry.id = kontakt_chunk_ids::groupEntry;

        if (numbered)
        {
            std::uint32_t number = 0;
            if (!data.readU32 (number))
                return false;
            entry.id = (std::uint16_t) (number & 0xffffu);
        }

        if (!readStructuredRecord (data, entry, depth + 1))
            return false;
        list.children.push_back (std::move (entry));
    }

    return true;
}

void collectInto (const std::vector<KontaktChunk>& nodes, std::uint16_t id, std::vector<const KontaktChunk*>& out)
{
    for (const auto& node : nodes)
    {
        if (node.id == id)
            out.push_back (&node);
        collectInto (node.children, id, out);
    }
}

std::int32_t clampToInt32 (std::int64_t value)
{
    return (std::int32_t)juce::jlimit ((std::int64_t)std::numeric_limits<std::int32_t>::min(),
                                       (std::int64_t)std::numeric_limits<std::int32_t>::max(), value);
}

std::int32_t keyOrVelocity (std::uint16_t value)
{
    return juce::jmin ((std::int32_t)value, 127);
}

bool readEncodedPathList (KontaktByteReader& reader, std::uint32_t count, juce::StringArray* paths)
{
    // Each path takes at least its segment count.
    if ((size_t)count > reader.remaining() / 4)
        return false;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        juce::String path;
        if (!readKontaktEncodedPath (reader, path))
            return false;
        if (paths != nullptr)
            paths->add (path);
    }
    return true;
}

bool readPlainFileList (KontaktByteReader& reader, juce::StringArray& paths)
{
    std::uint32_t others = 0, samples = 0;
    return reader.readU32 (others) && others <= KontaktPresetLimits::maxFileListCount &&
           readEncodedPathList (reader, others, nullptr) && reader.readU32 (samples) &&
           samples <= KontaktPresetLimits::maxFileListCount && readEncodedPathList (reader, samples, &paths);
}
} // namespace

std::optional<KontaktChunk> readKontaktChunk (KontaktByteReader& reader, int depth)
{
    if (depth >= KontaktPresetLimits::maxChunkDepth)
        return std::nullopt;

    KontaktChunk node;
    std::uint32_t length = 0;
    KontaktByteReader data;
    if (!reader.readU16 (node.id) || !reader.readU32 (length) || !reader.subReader (length, data))
        return std::nullopt;

    bool ok = true;
    if (node.id == kontakt_chunk_ids::groupList || node.id == kontakt_chunk_ids::zoneList)
        ok = readList (data, node, node.id == kontakt_chunk_ids::zoneList, depth);
    else if (isStructuredId (node.id))
        ok = readStructuredRecord (data, node, depth);
    else
        takeRest (data, node.data);

    if (!ok)
        return std::nullopt;
    return node;
}

std::vector<const KontaktChunk*> collectKontaktChunks (const std::vector<KontaktChunk>& nodes, std::uint16_t id)
{
    std::vector<const KontaktChunk*> found;
    collectInto (nodes, id, found);
    return found;
}

bool readKontaktUtf16String (KontaktByteReader& reader, juce::String& out)
{
    std::uint32_t count = 0;
    if (!reader.readU32 (count) || (std::uint64_t)count * 2 > reader.remaining())
        return false;

    const auto* bytes = reader.current();
    std::vector<juce::juce_wchar> chars;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto unit = (juce::juce_wchar) (bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0)
            break;

        if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < count)
        {
            const auto next = (juce::juce_wchar) (bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (next >= 0xdc00 && next < 0xe000)
            {
                chars.push_back (0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
                ++i;
                continue;
            }
        }

        // A lone surrogate is not a character; keep the place with the replacement character.
        chars.push_back (unit >= 0xd800 && unit < 0xe000 ? (juce::juce_wchar)0xfffd : unit);
    }

    chars.push_back (0);
    out = juce::String (
        juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (chars.data())));
    reader.skip ((std::uint64_t)count * 2);
    return true;
}

bool readKontaktEncodedPath (KontaktByteReader& reader, juce::String& out)
{
    out.clear();
    std::uint32_t segments = 0;
    if (!reader.readU32 (segments) || segments > KontaktPresetLimits::maxPathSegments)
        return false;

    for (std::uint32_t i = 0; i < segments; ++i)
    {
        std::uint8_t type = 0;
        if (!reader.readU8 (type))
            return false;

        juce::String text;
        switch (type)
        {
            case 0:
            {
                std::uint8_t a = 0, b = 0;
                if (!reader.readU8 (a) || !reader.readU8 (b))
                    return false;
                const auto drive = (juce::String::charToString ((juce::juce_wchar)a) +
                                    juce::String::charToString ((juce::juce_wchar)b))
                                       .trim();
                out += drive.isEmpty() ? juce::String ("/") : drive + ":/";
                break;
            }
            case 1:
                if (!readKontaktUtf16String (reader, text))
                    return false;
                out += text.isEmpty() ? juce::String ("/") : text + ":/";
                break;
            case 2:
                if (!readKontaktUtf16String (reader, text))
                    return false;
                out += text + "/";
                break;
            case 3:
                out += "../";
                break;
            case 4:
            case 8:
            case 9:
                if (!readKontaktUtf16String (reader, text))
                    return false;
                out += text;
                break;
            case 6:
                break;
            default:
                return false;
        }
    }

    return true;
}

bool readKontaktFileList (const KontaktChunk& node, juce::StringArray& paths)
{
    KontaktByteReader reader (node.data.getData(), node.data.getSize());

    if (node.id == kontakt_chunk_ids::fileList)
        return readPlainFileList (reader, paths);

    if (node.id != kontakt_chunk_ids::fileListVersioned)
        return false;

    std::uint16_t version = 0;
    if (!reader.readU16 (version))
        return false;

    if (version == 2)
        return readPlainFileList (reader, paths);

    if (version != 3)
        return false;

    std::uint32_t count = 0;
    if (!reader.readU32 (count) || count < 1 || count > KontaktPresetLimits::maxFileListCount || !reader.skip (8))
        return false;

    // The list counts one entry more than it holds.
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        juce::String path;
        if (!readKontaktEncodedPath (reader, path))
            return false;
        paths.add (path);
        if (!reader.skip (28))
            return false;
    }

    return reader.remaining() >= 24;
}

std::optional<KontaktGroup> readKontaktGroup (const KontaktChunk& entry, int index)
{
    KontaktByteReader reader (entry.data.getData(), entry.data.getSize());
    KontaktGroup group;
    float volume = 0, pan = 0, tune = 0;

    if (!readKontaktUtf16String (reader, group.name) || !reader.readF32 (volume) || !reader.readF32 (pan) ||
        !reader.readF32 (tune))
        return std::nullopt;

    group.index = index;
    if (group.name.isEmpty())
        group.name = "Group " + juce::String (index + 1);
    group.volume = kontaktGainToDecibelsFloat (volume);
    group.pan = kontaktPanToSfzFloat (pan);
    group.tune = kontaktRatioToCentsFloat (tune);
    return group;
}

bool readKontaktZone (const KontaktChunk& entry, const juce::StringArray& files, KontaktZone& zone)
{
    KontaktByteReader reader (entry.data.getData(), entry.data.getSize());
    const size_t p = entry.version >= 154 ? 48 : 42;

    if (reader.remaining() < p + 17)
        return false;

    std::uint32_t start = 0, endDistance = 0, sampleIndex = 0, endPosition = 0;
    std::uint16_t lowVelocity = 0, highVelocity = 0, lowKey = 0, highKey = 0, rootKey = 0;
    float volume = 0, pan = 0, tune = 0;

    // The length check above covers every field below.
    reader.readU32 (start);
    reader.readU32 (endDistance);
    reader.skip (4);
    reader.readU16 (lowVelocity);
    reader.readU16 (highVelocity);
    reader.readU16 (lowKey);
    reader.readU16 (highKey);
    reader.skip (8);
    reader.readU16 (rootKey);
    reader.readF32 (volume);
    reader.readF32 (pan);
    reader.readF32 (tune);
    reader.skip (p - 42);
    reader.readU32 (sampleIndex);
    reader.skip (8 + 1);
    reader.readU32 (endPosition);

    if (sampleIndex >= (std::uint32_t)files.size())
        return false;

    zone.sampleFile = files[(int)sampleIndex];
    zone.lowVelocity = keyOrVelocity (lowVelocity);
    zone.highVelocity = keyOrVelocity (highVelocity);
    zone.lowKey = keyOrVelocity (lowKey);
    zone.highKey = keyOrVelocity (highKey);
    zone.rootKey = keyOrVelocity (rootKey);
    zone.sampleStart = clampToInt32 (start);

    if (endPosition > endDistance)
        zone.sampleEnd = clampToInt32 ((std::int64_t)endPosition - endDistance);

    zone.volume = kontaktGainToDecibelsFloat (volume);
    zone.pan = kontaktPanToSfzFloat (pan);
    zone.tune = kontaktRatioToCentsFloat (tune);
    readKontaktZoneLoops (entry, zone);
    return true;
}

void readKontaktZoneLoops (const KontaktChunk& entry, KontaktZone& zone)
{
    constexpr size_t loopStride = 28, loopBytes = 27; // the last byte of the last loop may be missing

    for (const auto& child : entry.children)
    {
        if (child.id != kontakt_chunk_ids::loopArray)
            continue;

        KontaktByteReader reader (child.data.getData(), child.data.getSize());
        std::uint16_t mask = 0;
        if (!reader.readU16 (mask))
            return;

        size_t stored = 0;
        for (int bit = 0; bit < 8; ++bit)
        {
            if ((mask & (1u << bit)) == 0)
                continue;

            const auto offset = 2 + stored * loopStride;
            ++stored;

            KontaktByteReader loop (child.data.getData(), child.data.getSize());
            std::uint16_t marker = 0;
            std::uint32_t start = 0, length = 0, count = 0;
            if (!loop.skip (offset) || loop.remaining() < loopBytes || !loop.readU16 (marker) || marker != 96)
                return;

            loop.skip (4);
            loop.readU32 (start);
            loop.readU32 (length);
            loop.readU32 (count);

            if (length != 0 && count == 0 && !zone.loopEnabled)
            {
                zone.loopEnabled = true;
                zone.loopStart = clampToInt32 (start);
                zone.loopEnd = clampToInt32 ((std::int64_t)start + length);
            }
        }
    }
}

KontaktInstrument readModernKontaktPreset (const void* data, size_t size, const juce::String& defaultName)
{
    KontaktInstrument instrument;
    std::vector<KontaktChunk> top;
    KontaktByteReader reader (data, size);

    while (reader.remaining() > 0)
    {
        auto chunk = readKontaktChunk (reader);
        if (!chunk)
        {
            instrument.error = kontakt_texts::unsupportedStructure;
            return instrument;
        }
        top.push_back (std::move (*chunk));
    }

    auto lists = collectKontaktChunks (top, kontakt_chunk_ids::fileList);
    if (lists.empty())
        lists = collectKontaktChunks (top, kontakt_chunk_ids::fileListVersioned);

    juce::StringArray files;
    for (const auto* list : lists)
        if (readKontaktFileList (*list, files) && !files.isEmpty())
            break;

    if (files.isEmpty())
    {
        instrument.error = kontakt_texts::noFileList;
        return instrument;
    }

    const auto programs = collectKontaktChunks (top, kontakt_chunk_ids::program);
    if (programs.empty())
    {
        instrument.error = kontakt_texts::noProgram;
        return instrument;
    }

    instrument.name = defaultName;

    for (const auto* program : programs)
    {
        KontaktByteReader nameReader (program->data.getData(), program->data.getSize());
        juce::String name;
        if (readKontaktUtf16String (nameReader, name) && nameReader.remaining() >= 8 && name.isNotEmpty() &&
            instrument.name == defaultName)
            instrument.name = name;

        const auto groupBase = (std::int64_t)instrument.groups.size();

        for (const auto& child : program->children)
            if (child.id == kontakt_chunk_ids::groupList)
                for (const auto& entry : child.children)
                    if (auto group = readKontaktGroup (entry, (int)instrument.groups.size()))
                        instrument.groups.push_back (std::move (*group));

        for (const auto& child : program->children)
        {
            if (child.id != kontakt_chunk_ids::zoneList)
                continue;

            for (const auto& entry : child.children)
            {
                KontaktZone zone;
                zone.groupIndex = clampToInt32 (groupBase + entry.id);
                if (readKontaktZone (entry, files, zone))
                    instrument.zones.push_back (std::move (zone));
            }
        }
    }

    if (instrument.groups.empty() || instrument.zones.empty())
        instrument.error = kontakt_texts::noGroupsOrZones;

    return instrument;
}
} // namespace orvella::engine
