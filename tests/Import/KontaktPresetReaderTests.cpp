#include "Import/KontaktPresetReader.h"

#include "KontaktTestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::KontaktTestWriter;
using Bytes = W::Bytes;

KontaktInstrument read (const Bytes& preset)
{
    return readModernKontaktPreset (preset.data(), preset.size(), "Default");
}

Bytes oneFile()
{
    return W::fileList ({ W::encodedPath ({ "Samples" }, "a.wav") });
}

Bytes zoneRecord (const W::Zone& zone, std::uint16_t version = 154, const std::vector<Bytes>& children = {})
{
    return W::record (version, W::zoneData (zone, version), children);
}

Bytes simplePreset (const std::vector<Bytes>& programChildren, const Bytes& files = oneFile())
{
    return W::concat ({ files, W::program ("Keys", programChildren) });
}

TEST (KontaktPresetReader, ReadsProgramsGroupsAndZones)
{
    W::Zone zone;
    zone.start = 100;
    zone.endDistance = 50;
    zone.endPosition = 1050;
    zone.lowVelocity = 10;
    zone.highVelocity = 300; // above 127
    zone.lowKey = 36;
    zone.highKey = 48;
    zone.rootKey = 40;
    zone.gain = 0.0f;
    zone.pan = -2.0f;
    zone.ratio = 2.0f;

    const auto instrument =
        read (simplePreset ({ W::groupList ({ W::record (1, W::groupData ("Soft", 0.5f, 0.25f, 0.5f)),
                                              W::record (1, W::groupData ("", 1.0f, 3.0f, 0.0f)) }),
                              W::zoneList ({ { 1, zoneRecord (zone) } }) }));

    ASSERT_TRUE (instrument.error.isEmpty()) << instrument.error;
    EXPECT_EQ (instrument.name, "Keys");
    ASSERT_EQ (instrument.groups.size(), 2u);
    EXPECT_EQ (instrument.groups[0].name, "Soft");
    EXPECT_NEAR (instrument.groups[0].volume, -6.0206, 1e-3);
    EXPECT_NEAR (instrument.groups[0].pan, 25.0, 1e-9);
    EXPECT_NEAR (instrument.groups[0].tune, -1200.0, 1e-9);
    EXPECT_EQ (instrument.groups[1].name, "Group 2");
    EXPECT_EQ (instrument.groups[1].pan, 100.0);
    EXPECT_EQ (instrument.groups[1].tune, 0.0);

    ASSERT_EQ (instrument.zones.size(), 1u);
    const auto& z = instrument.zones[0];
    EXPECT_EQ (z.groupIndex, 1);
    EXPECT_EQ (z.sampleFile, "Samples/a.wav");
    EXPECT_EQ (z.lowVelocity, 10);
    EXPECT_EQ (z.highVelocity, 127);
    EXPECT_EQ (z.lowKey, 36);
    EXPECT_EQ (z.highKey, 48);
    EXPECT_EQ (z.rootKey, 40);
    EXPECT_EQ (z.sampleStart, 100);
    ASSERT_TRUE (z.sampleEnd.has_value());
    EXPECT_EQ (*z.sampleEnd, 1000);
    EXPECT_EQ (z.volume, -96.0);
    EXPECT_EQ (z.pan, -100.0);
    EXPECT_NEAR (z.tune, 1200.0, 1e-9);
    EXPECT_FALSE (z.loopEnabled);
}

TEST (KontaktPresetReader, ZoneVersionsGroupBaseAndSampleIndex)
{
    W::Zone second;
    second.sampleIndex = 1;
    W::Zone outOfRange;
    outOfRange.sampleIndex = 2; // the list holds two files

    const auto files = W::fileList ({ W::encodedPath ({}, "one.wav"), W::encodedPath ({ "Deep", "Er" }, "two.wav") });
    const auto three = W::groupList (
        { W::record (1, W::groupData ("A")), W::record (1, W::groupData ("B")), W::record (1, W::groupData ("C")) });

    const auto instrument = read (W::concat (
        { files, W::program ("First", { three, W::zoneList ({ { 0, zoneRecord (second, 153) } }) }),
          W::program ("Second",
                      { W::groupList ({ W::record (1, W::groupData ("D")) }),
                        W::zoneList ({ { 2, zoneRecord (second, 154) }, { 0, zoneRecord (outOfRange, 154) } }) }) }));

    ASSERT_TRUE (instrument.error.isEmpty()) << instrument.error;
    EXPECT_EQ (instrument.name, "First"); // the first readable program name
    ASSERT_EQ (instrument.groups.size(), 4u);
    EXPECT_EQ (instrument.groups[3].index, 3);
    ASSERT_EQ (instrument.zones.size(), 2u); // the zone naming a third file is dropped
    EXPECT_EQ (instrument.zones[0].groupIndex, 0);
    EXPECT_EQ (instrument.zones[0].sampleFile, "Deep/Er/two.wav"); // version 153: index at 42
    EXPECT_EQ (instrument.zones[1].groupIndex, 3 + 2);
    EXPECT_EQ (instrument.zones[1].sampleFile, "Deep/Er/two.wav"); // version 154: index at 48

    // The same zone bytes read with the other version's offsets name another file.
    const auto swapped =
        read (simplePreset ({ three, W::zoneList ({ { 0, W::record (153, W::zoneData (second, 154)) } }) }, files));
    ASSERT_EQ (swapped.zones.size(), 1u);
    EXPECT_EQ (swapped.zones[0].sampleFile, "one.wav");
}

TEST (KontaktPresetReader, LoopsTakeTheFirstEndlessOne)
{
    struct Row
    {
        const char* what;
        std::vector<Bytes> arrays;
        bool enabled;
        int start, end;
    };
    const std::vector<Row> rows = {
        { "bits 0 and 2: the second stored loop is the endless one",
          { W::loopArray (0b101, { { 10, 100, 1 }, { 20, 200, 0 } }) },
          true,
          20,
          220 },
        { "the first endless loop wins", { W::loopArray (0b11, { { 5, 50, 0 }, { 7, 70, 0 } }) }, true, 5, 55 },
        { "a counted loop is not imported", { W::loopArray (1, { { 5, 50, 3 } }) }, false, 0, 0 },
        { "a loop of length 0 is not imported", { W::loopArray (1, { { 5, 0, 0 } }) }, false, 0, 0 },
        { "a wrong marker stops all loops of the zone",
          { W::loopArray (0b11, { { 5, 50, 0, 95 }, { 7, 70, 0 } }), W::loopArray (1, { { 1, 2, 0 } }) },
          false,
          0,
          0 },
        { "a second array is read when the first has none",
          { W::loopArray (0, {}), W::loopArray (1, { { 1, 2, 0 } }) },
          true,
          1,
          3 },
        { "a loop cut short stops reading", { W::chunk (57, { 1, 0, 96, 0, 1, 2 }) }, false, 0, 0 },
    };

    for (const auto& row : rows)
    {
        const auto instrument = read (simplePreset ({ W::groupList ({ W::record (1, W::groupData ("G")) }),
                                                      W::zoneList ({ { 0, zoneRecord ({}, 154, row.arrays) } }) }));
        ASSERT_EQ (instrument.zones.size(), 1u) << row.what;
        const auto& zone = instrument.zones[0];
        EXPECT_EQ (zone.loopEnabled, row.enabled) << row.what;
        EXPECT_EQ (zone.loopStart, row.start) << row.what;
        EXPECT_EQ (zone.loopEnd, row.end) << row.what;
    }

    // The last byte of the last loop may be missing.
    auto shortArray = W::loopArray (1, { { 4, 8, 0 } });
    shortArray.pop_back();
    shortArray[2] = (std::uint8_t) (shortArray[2] - 1); // the chunk's length
    const auto instrument = read (simplePreset ({ W::groupList ({ W::record (1, W::groupData ("G")) }),
                                                  W::zoneList ({ { 0, zoneRecord ({}, 154, { shortArray }) } }) }));
    ASSERT_EQ (instrument.zones.size(), 1u);
    EXPECT_TRUE (instrument.zones[0].loopEnabled);
    EXPECT_EQ (instrument.zones[0].loopEnd, 12);
}

TEST (KontaktPresetReader, FileListsAndPaths)
{
    auto versioned = [] (std::uint16_t version, const Bytes& rest)
    {
        W::Out o;
        o.u16 (version).raw (rest);
        return W::chunk (75, o.bytes);
    };
    auto version3 = [&] (std::uint32_t count, const std::vector<Bytes>& paths, size_t tail)
    {
        W::Out o;
        o.u32 (count).zeros (8);
        for (const auto& p : paths)
            o.raw (p).zeros (28);
        o.zeros (tail);
        return versioned (3, o.bytes);
    };
    auto segments = [] (std::initializer_list<Bytes> parts, std::uint32_t count)
    {
        W::Out o;
        o.u32 (count);
        for (const auto& p : parts)
            o.raw (p);
        return W::fileList ({ o.bytes });
    };
    auto utf16 = [] (const juce::String& s)
    {
        W::Out o;
        o.utf16 (s);
        return o.bytes;
    };
    auto concat = [] (std::initializer_list<Bytes> parts) { return W::concat (parts); };

    const auto plainOthers = []
    {
        W::Out o;
        o.u32 (1).raw (W::encodedPath ({}, "other.nkx")).u32 (1).raw (W::encodedPath ({}, "b.wav"));
        return o.bytes;
    }();

    struct Row
    {
        const char* what;
        Bytes files;
        juce::String expected; // the zone's file, or the error
    };
    const std::vector<Row> rows = {
        { "list 75 version 2 skips the other files", versioned (2, plainOthers), "b.wav" },
        { "list 75 version 3 holds one entry fewer than it counts",
          version3 (2, { W::encodedPath ({ "S" }, "c.wav") }, 24), "S/c.wav" },
        { "version 3 with count 1 has no paths", version3 (1, {}, 24), kontakt_texts::noFileList },
        { "version 3 without its 24 closing bytes keeps what it read",
          version3 (2, { W::encodedPath ({}, "d.wav") }, 23), "d.wav" },
        { "version 4 fails", versioned (4, plainOthers), kontakt_texts::noFileList },
        { "no list at all", {}, kontakt_texts::noFileList },
        { "drive segment",
          segments ({ { 0, 'C', ' ' }, concat ({ { 2 }, utf16 ("Lib") }), concat ({ { 4 }, utf16 ("e.wav") }) }, 3),
          "C:/Lib/e.wav" },
        { "volume segment and up-steps",
          segments ({ concat ({ { 1 }, utf16 ("Disk") }), { 3 }, { 6 }, concat ({ { 8 }, utf16 ("f.wav") }) }, 4),
          "Disk:/../f.wav" },
        { "blank drive", segments ({ { 0, ' ', ' ' }, concat ({ { 9 }, utf16 ("g.wav") }) }, 2), "/g.wav" },
        { "segment type 5 fails", segments ({ { 5 } }, 1), kontakt_texts::noFileList },
        { "129 segments fail", segments ({ { 6 } }, 129), kontakt_texts::noFileList },
    };

    for (const auto& row : rows)
    {
        const auto instrument = read (simplePreset (
            { W::groupList ({ W::record (1, W::groupData ("G")) }), W::zoneList ({ { 0, zoneRecord ({}) } }) },
            row.files));
        if (instrument.error.isNotEmpty())
            EXPECT_EQ (instrument.error, row.expected) << row.what;
        else
        {
            ASSERT_EQ (instrument.zones.size(), 1u) << row.what;
            EXPECT_EQ (instrument.zones[0].sampleFile, row.expected) << row.what;
        }
    }

    // Surrogate pairs are combined; the string ends at its first zero unit.
    W::Out pair;
    pair.u32 (4).u16 (0xd83d).u16 (0xde00).u16 ('x').u16 (0);
    KontaktByteReader reader (pair.bytes.data(), pair.bytes.size());
    juce::String decoded;
    ASSERT_TRUE (readKontaktUtf16String (reader, decoded));
    EXPECT_EQ (decoded, juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80x")));
    EXPECT_EQ (reader.remaining(), 0u);
}

TEST (KontaktPresetReader, StructureErrors)
{
    auto deepChunks = [] (int depth)
    {
        auto node = W::chunk (3, W::record (1, {}));
        for (int i = 1; i < depth; ++i)
            node = W::chunk (3, W::record (1, {}, { node }));
        return node;
    };
    auto countedList = [] (std::uint16_t id, std::uint32_t count, size_t bytes)
    {
        W::Out o;
        o.u32 (count).zeros (bytes);
        return W::chunk (id, o.bytes);
    };
    const auto group = W::groupList ({ W::record (1, W::groupData ("G")) });
    const auto zones = W::zoneList ({ { 0, zoneRecord ({}) } });

    struct Row
    {
        const char* what;
        Bytes preset;
        juce::String error;
    };
    const std::vector<Row> rows = {
        { "trailing bytes too short for a chunk", W::concat ({ simplePreset ({ group, zones }), { 1, 2, 3 } }),
          kontakt_texts::unsupportedStructure },
        { "a chunk longer than the preset", { 40, 0, 100, 0, 0, 0, 1 }, kontakt_texts::unsupportedStructure },
        { "a list counting more entries than its bytes hold", W::concat ({ oneFile(), countedList (51, 10, 5) }),
          kontakt_texts::unsupportedStructure },
        { "a list over 200000 entries", W::concat ({ oneFile(), countedList (52, 200001, 0) }),
          kontakt_texts::unsupportedStructure },
        { "chunks 64 deep", W::concat ({ simplePreset ({ group, zones }), deepChunks (64) }), "" },
        { "chunks 65 deep", W::concat ({ simplePreset ({ group, zones }), deepChunks (65) }),
          kontakt_texts::unsupportedStructure },
        { "no program", oneFile(), kontakt_texts::noProgram },
        { "a program without zones", simplePreset ({ group }), kontakt_texts::noGroupsOrZones },
        { "a program without groups", simplePreset ({ zones }), kontakt_texts::noGroupsOrZones },
        { "a group too short is left out",
          simplePreset ({ W::groupList ({ W::record (1, { 0, 0, 0, 0, 1 }) }), zones }),
          kontakt_texts::noGroupsOrZones },
        { "a zone too short is left out",
          simplePreset ({ group, W::zoneList ({ { 0, W::record (154, Bytes (48 + 16)) } }) }),
          kontakt_texts::noGroupsOrZones },
    };

    for (const auto& row : rows)
        EXPECT_EQ (read (row.preset).error, row.error) << row.what;

    // A program whose name is followed by fewer than 8 bytes does not name the instrument.
    W::Out data;
    data.utf16 ("Short").zeros (7);
    const auto unnamed = read (W::concat ({ oneFile(), W::chunk (40, W::record (1, data.bytes, { group, zones })) }));
    EXPECT_EQ (unnamed.error, "");
    EXPECT_EQ (unnamed.name, "Default");
}
} // namespace
} // namespace orvella::engine
