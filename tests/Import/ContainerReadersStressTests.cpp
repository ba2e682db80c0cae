#include "Import/DecentSamplerLibrary.h"
#include "Import/DecentSamplerPreset.h"
#include "Import/KontaktContainer.h"
#include "Import/KontaktLegacyReader.h"
#include "Import/KontaktPresetReader.h"

#include "DecentSamplerTestFiles.h"
#include "ImportTestFolder.h"
#include "ImportTestInstruments.h"
#include "KontaktTestWriter.h"

#include <gtest/gtest.h>

#include <random>

// The container readers on every prefix of a small valid file, on random damage to it and on nesting far
// deeper than any real file: each must fail with its text or give a usable result, never crash, overflow
// the stack, read past the bytes or write outside its folder.
namespace orvella::engine
{
namespace
{
using W = test::KontaktTestWriter;
using Bytes = W::Bytes;

template <typename Check> void prefixesAndDamage (const Bytes& bytes, int rounds, Check&& check)
{
    const std::string text (bytes.begin(), bytes.end());
    for (size_t length = 0; length <= text.size(); ++length)
        check (text.substr (0, length));

    std::mt19937 random (20261227);
    for (int round = 0; round < rounds; ++round)
        check (test::damagedCopy (text, random));
}

Bytes stressPreset()
{
    W::Zone zone;
    zone.endPosition = 500;
    zone.sampleIndex = 1;
    return W::concat (
        { W::fileList ({ W::encodedPath ({ "S" }, "a.wav"), W::encodedPath ({}, "b.wav") }),
          W::program ("Stress",
                      { W::groupList (
                            { W::record (1, W::groupData ("G", 0.5f, 0.1f, 2.0f)), W::record (1, W::groupData ("H")) }),
                        W::zoneList ({ { 0, W::record (154, W::zoneData (zone, 154),
                                                       { W::loopArray (0b11, { { 1, 2, 0 }, { 3, 4, 0 } }) }) },
                                       { 1, W::record (153, W::zoneData ({}, 153)) } }) }) });
}

void checkPreset (const std::string& bytes)
{
    const auto instrument = readModernKontaktPreset (bytes.data(), bytes.size(), "Default");
    // Every zone names a listed file and takes at least its bytes.
    EXPECT_LE (instrument.zones.size() * 59 + instrument.groups.size() * 16, bytes.size());
    if (instrument.error.isEmpty())
    {
        EXPECT_TRUE (!instrument.groups.empty() && !instrument.zones.empty());
    }
}

/** Nested items, each the only child of the one around it, written front to back. */
Bytes deepItems (int depth)
{
    constexpr std::uint64_t leaf = 8 + 32 + 20 + 8, wrapper = leaf + 12;
    W::Out o;
    for (int level = 0; level < depth; ++level)
    {
        const auto size = leaf + wrapper * (std::uint64_t) (depth - 1 - level);
        o.u64 (size).u32 (1).text ("hsin").zeros (24).raw (W::innermost()).zeros (4).u32 (level + 1 < depth ? 1 : 0);
        if (level + 1 < depth)
            o.zeros (12);
    }
    return o.bytes;
}

/** Frames each holding the next as its inner frame. */
Bytes deepFrames (int depth)
{
    W::Out frames;
    for (int level = 0; level < depth; ++level)
        frames.u64 (20 * (std::uint64_t) (depth - level)).zeros (4).u32 (level + 1 < depth ? 200 : 1).u32 (1);
    return W::item (frames.bytes);
}

/** Structured chunks each holding the next as its only child. */
Bytes deepChunks (int depth)
{
    constexpr std::uint32_t header = 6 + 15;
    W::Out o;
    for (int level = 0; level < depth; ++level)
    {
        const auto inner = header * (std::uint32_t) (depth - 1 - level);
        o.u16 (3).u32 (inner + 15).u8 (1).u16 (1).u32 (0).u32 (0).u32 (inner);
    }
    return o.bytes;
}
} // namespace

TEST (KontaktContainerStress, PrefixesDamageAndDeepNesting)
{
    const auto file = W::item (W::innermost(), { W::item (W::subtreeFrame (W::containerFile (stressPreset()), true, 2)),
                                                 W::item (W::subtreeFrame (W::containerFile ({ 1 }), false)) });
    prefixesAndDamage (
        file, 3000,
        [] (const std::string& bytes)
        {
            const auto chunk = readKontaktContainerPresetChunk (bytes.data(), bytes.size());
            EXPECT_EQ (chunk.error.isEmpty(), chunk.bytes.getSize() > 0);
            EXPECT_LE (chunk.bytes.getSize(), KontaktContainerLimits::maxDecompressedBytes);
            if (chunk.bytes.getSize() > 0)
                checkPreset (std::string (static_cast<const char*> (chunk.bytes.getData()), chunk.bytes.getSize()));
        });
    prefixesAndDamage (stressPreset(), 3000, checkPreset);

    for (const auto& deep : { deepItems (100000), deepFrames (100000) })
        EXPECT_EQ (readKontaktContainerPresetChunk (deep.data(), deep.size()).error, kontakt_texts::noContainerPreset);

    const auto chunks = deepChunks (100000);
    EXPECT_EQ (readModernKontaktPreset (chunks.data(), chunks.size(), "x").error, kontakt_texts::unsupportedStructure);
}

TEST (KontaktLegacyStress, PrefixesAndDamageOfACompressedMap)
{
    const juce::String xml = "<?xml version=\"1.0\"?><NiSS_Program name=\"S\"><Groups><NiSS_Group index=\"2\"/>"
                             "</Groups><Zones><NiSS_Zone groupIdx=\"2\"><V name=\"lowKey\" value=\"3\"/><Sample>"
                             "<V name=\"file\" value=\"a.wav\"/></Sample><Loops><Loop><V name=\"loopCount\" "
                             "value=\"0\"/></Loop></Loops></NiSS_Zone></Zones></NiSS_Program>";
    juce::MemoryOutputStream out;
    out.write ("\x78\x9c junk", 7);
    {
        juce::GZIPCompressorOutputStream zlib (out);
        zlib << xml;
    }
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    prefixesAndDamage (Bytes (data, data + out.getDataSize()), 2000,
                       [] (const std::string& bytes)
                       {
                           if (auto root = findLegacyKontaktXml (bytes.data(), bytes.size()))
                           {
                               const auto map = readLegacyKontaktMap (*root, "x");
                               EXPECT_LE (map.zones.size(), 1u);
                           }
                       });

    // A map nested far deeper than the reader allows is refused before JUCE's parser recurses into it.
    juce::MemoryOutputStream deep;
    {
        juce::GZIPCompressorOutputStream zlib (deep);
        zlib << "<?xml version=\"1.0\"?><NiSS_Program>" << juce::String::repeatedString ("<a>", 200000)
             << juce::String::repeatedString ("</a>", 200000) << "</NiSS_Program>";
    }
    EXPECT_EQ (findLegacyKontaktXml (deep.getData(), deep.getDataSize()), nullptr);
}

TEST (DecentSamplerStress, DamagedLibrariesAndPresetsStayInTheirFolder)
{
    test::ImportTestFolder folder;
    const auto inner = folder.folder.getChildFile ("inner");
    inner.createDirectory();
    const auto library = inner.getChildFile ("Lib.dslibrary");
    ASSERT_TRUE (test::writeDecentSamplerLibrary (
        library,
        { { "Lib/Lib.dspreset", test::decentSamplerPreset ("<group><sample path=\"Samples/a.wav\" /></group>") },
          { "Lib/Samples/a.wav", "RIFF" } }));
    juce::MemoryBlock zip;
    ASSERT_TRUE (library.loadFileAsData (zip));
    const auto* data = static_cast<const std::uint8_t*> (zip.getData());

    const juce::StringArray known = { decent_sampler_texts::libraryNotFound, decent_sampler_texts::notAnArchive,
                                      decent_sampler_texts::needsOnePreset,  decent_sampler_texts::noRegions,
                                      decent_sampler_texts::notAPreset,      decent_sampler_texts::noSampleGroups,
                                      decent_sampler_texts::noGroups,        decent_sampler_texts::noReadablePreset };

    int round = 0;
    prefixesAndDamage (
        Bytes (data, data + zip.getSize()), 150,
        [&] (const std::string& bytes)
        {
            // A fresh folder beside the library for each round: only its own items may appear.
            for (const auto& item : inner.findChildFiles (juce::File::findFilesAndDirectories, false))
                if (item != library)
                    item.deleteRecursively();
            library.replaceWithData (bytes.data(), bytes.size());

            const auto converted = convertDecentSamplerPreset (library);
            if (converted.error.isNotEmpty())
            {
                EXPECT_TRUE (known.contains (converted.error) ||
                             converted.error.startsWith (decent_sampler_texts::cannotExtract) ||
                             converted.error.startsWith ("Cannot extract this .dslibrary because"))
                    << converted.error;
            }
            EXPECT_FALSE (decentSamplerStagingFolder (library).exists()) << round;
            EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << round;
            ++round;
        });

    // A preset nested far too deep for the parser.
    const auto deep = inner.getChildFile ("deep.dspreset");
    deep.replaceWithText ("<DecentSampler><groups>" + juce::String::repeatedString ("<group>", 100000) + "</groups>");
    EXPECT_EQ (readDecentSamplerPreset (deep).error, decent_sampler_texts::notAPreset);
}
} // namespace orvella::engine
