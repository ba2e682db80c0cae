#include "Import/Sf2PresetConversion.h"

#include "ImportTestFolder.h"
#include "ImportTestInstruments.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace orvella::engine
{
namespace
{
using test::Sf2TestWriter;
using W = Sf2TestWriter;

/** A small file that uses most of the format: global zones, ranges, offsets, loops and a stereo pair. */
std::string smallValidFile()
{
    W w;
    const auto mono = w.addSample ("Mono", 40);
    const auto left = w.addSample ("L", 30, 100);
    const auto right = w.addSample ("R", 30, 200);
    w.samples[(size_t)left].type = 4;
    w.samples[(size_t)left].link = (std::uint16_t)right;
    w.samples[(size_t)right].type = 2;
    w.samples[(size_t)right].link = (std::uint16_t)left;
    w.samples[(size_t)mono].loopStart = 5;
    w.samples[(size_t)mono].loopEnd = 30;
    w.instruments.push_back ({ "Keys",
                               { { W::gen (51, 1) },
                                 { W::gen (53, mono), W::gen (54, 1), W::range (43, 0, 64) },
                                 { W::gen (53, left) },
                                 { W::gen (53, right), W::gen (0, 2) } } });
    w.instruments.push_back ({ "Drum", { { W::gen (53, mono), W::gen (46, 36) } } });
    w.presets.push_back ({ "Piano", 0, 0, { { W::range (44, 10, 127) }, { W::gen (41, 0), W::range (43, 40, 90) } } });
    w.presets.push_back ({ "Kit", 0, 128, { { W::gen (41, 1) }, { W::gen (41, 0) } } });
    return w.build();
}

/** Everything a successful conversion promises: every region plays a decoded sample of the result. */
void expectUsableInstrument (const Sf2ConversionResult& r, size_t fileSamples, const juce::String& context)
{
    std::set<juce::String> fileNames;
    size_t decoded = 0;
    for (const auto& s : r.instrument.samples)
    {
        const auto audio = s.frames.toFloat();
        decoded += (size_t)audio.getNumSamples() * (size_t)audio.getNumChannels();
        fileNames.insert (s.fileName);
        ASSERT_GE (audio.getNumChannels(), 1) << context;
        ASSERT_LE (audio.getNumChannels(), 2) << context;
        ASSERT_GE (audio.getNumSamples(), 1) << context;
        ASSERT_GT (s.sampleRate, 0) << context;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto v = audio.getSample (ch, i);
                ASSERT_TRUE (v >= -1.0f && v < 1.0f) << context;
            }
    }

    EXPECT_EQ (fileNames.size(), r.instrument.samples.size()) << context;
    EXPECT_LE (decoded, 4 * fileSamples + (1u << 20)) << context;

    size_t regions = 0;
    for (const auto& section : r.instrument.document.sections)
    {
        if (section.type != sfz::SfzSectionType::Region)
            continue;

        ++regions;
        ASSERT_EQ (fileNames.count (section.getOpcode ("sample")), 1u) << context;
        const auto lo = section.hasOpcode ("lokey") ? section.getOpcode ("lokey").getIntValue() : 0;
        const auto hi = section.hasOpcode ("hikey") ? section.getOpcode ("hikey").getIntValue() : 127;
        EXPECT_TRUE (0 <= lo && lo <= hi && hi <= 127) << context;
    }

    EXPECT_GE (regions, 1u) << context;
    EXPECT_EQ (regions, r.instrument.structure.regions.size()) << context;
}

/** Reads and converts every preset of the bytes; a failure must be a text, a success a usable instrument,
    and nothing read may be larger than the file. */
void readAndConvertEverything (const juce::File& file, const std::string& bytes, const juce::String& context)
{
    file.replaceWithData (bytes.data(), bytes.size());

    const auto withSamples = readSf2File (file, true);
    const auto frames = withSamples.sampleData != nullptr ? (size_t)withSamples.sampleData->getNumFrames() : 0;
    EXPECT_LE (frames * 2, bytes.size()) << context;
    EXPECT_LE (withSamples.presetHeaders.size() * 38 + withSamples.sampleHeaders.size() * 46 +
                   withSamples.presetGenerators.size() * 4 + withSamples.instrumentGenerators.size() * 4,
               bytes.size())
        << context;

    const auto list = listSf2Presets (file);
    EXPECT_TRUE (list.error.isNotEmpty() || !list.presets.empty()) << context;

    if (withSamples.error.isNotEmpty())
        return;

    for (int i = -1; i <= sf2PresetCount (withSamples); ++i)
    {
        const auto r = buildSf2PresetInstrument (withSamples, i);

        if (r.error.isEmpty())
            expectUsableInstrument (r, frames, context + " preset " + juce::String (i));
    }
}
} // namespace

TEST (Sf2ReaderStress, EveryPrefixOfAValidFileReadsOrFailsCleanly)
{
    test::ImportTestFolder folder;
    const auto bytes = smallValidFile();
    const auto file = folder.file ("prefix.sf2");

    // The whole file converts.
    readAndConvertEverything (file, bytes, "whole");
    const auto whole = readSf2File (file, true);
    ASSERT_TRUE (whole.error.isEmpty());
    EXPECT_TRUE (buildSf2PresetInstrument (whole, 0).error.isEmpty());
    EXPECT_TRUE (buildSf2PresetInstrument (whole, 1).error.isEmpty());

    for (size_t length = 0; length < bytes.size(); ++length)
        readAndConvertEverything (file, bytes.substr (0, length), "prefix " + juce::String ((int)length));
}

TEST (Sf2ReaderStress, RandomByteFlipsNeverCrashOrOverAllocate)
{
    test::ImportTestFolder folder;
    const auto bytes = smallValidFile();
    const auto file = folder.file ("flipped.sf2");
    std::mt19937 random (20261226);

    for (int round = 0; round < 1500; ++round)
    {
        const auto damaged = test::damagedCopy (bytes, random);
        readAndConvertEverything (file, damaged, "round " + juce::String (round));
    }
}

TEST (Sf2ReaderStress, TablesBuiltToMultiplyWorkAreRefused)
{
    // Many preset zones all playing one instrument of many zones: the work would grow with their product.
    W w;
    const auto s = w.addSample ("S", 64);
    W::Instrument wide{ "Wide", {} };
    for (int i = 0; i < 2000; ++i)
        wide.zones.push_back ({ W::gen (53, s), W::gen (0, i % 32) });
    w.instruments.push_back (wide);
    W::Preset many{ "Many", 0, 0, {} };
    for (int i = 0; i < 2000; ++i)
        many.zones.push_back ({ W::gen (41, 0) });
    w.presets.push_back (many);

    test::ImportTestFolder folder;
    const auto r = importSf2PresetAsSfz (w.writeTo (folder.file ("wide.sf2")), 0);
    EXPECT_EQ (r.error, sf2_texts::presetTooLarge);

    // Many zones that each decode almost the whole of one long sample from a different start.
    W overlapping;
    const auto longSample = overlapping.addSample ("Long", 100000);
    W::Instrument shifted{ "Shifted", {} };
    for (int i = 0; i < 600; ++i)
        shifted.zones.push_back ({ W::gen (53, longSample), W::gen (0, i) });
    overlapping.instruments.push_back (shifted);
    overlapping.presets.push_back ({ "Shifted", 0, 0, { { W::gen (41, 0) } } });
    EXPECT_EQ (importSf2PresetAsSfz (overlapping.writeTo (folder.file ("shifted.sf2")), 0).error,
               sf2_texts::presetTooLarge);

    // A handful of such zones is a real instrument and converts.
    overlapping.instruments[0].zones.resize (8);
    EXPECT_TRUE (importSf2PresetAsSfz (overlapping.writeTo (folder.file ("shifted.sf2")), 0).error.isEmpty());
}
} // namespace orvella::engine
