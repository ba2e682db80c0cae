#include "Import/ExsConversion.h"
#include "Import/KmpConversion.h"
#include "Import/YamahaConversion.h"
#include "Import/YamahaReader.h"

#include "ExsTestWriter.h"
#include "ImportTestFolder.h"
#include "ImportTestInstruments.h"
#include "KorgTestWriter.h"
#include "YsfcTestWriter.h"

#include <gtest/gtest.h>

#include <random>

// Every prefix of a small valid file and random damage to it: the readers must fail with a text or give a
// usable result, never crash, hang or hold more than the file could describe.
namespace orvella::engine
{
namespace
{
/** Runs `check` on every prefix and on `rounds` damaged copies of the bytes. */
template <typename Check> void everyPrefixAndRandomDamage (const std::string& bytes, int rounds, Check&& check)
{
    for (size_t length = 0; length <= bytes.size(); ++length)
        check (bytes.substr (0, length), "prefix " + juce::String ((int)length));

    std::mt19937 random (20261227);
    for (int round = 0; round < rounds; ++round)
    {
        const auto damaged = test::damagedCopy (bytes, random);
        check (damaged, "round " + juce::String (round));
    }
}

void write (const juce::File& file, const std::string& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}

size_t regionCount (const sfz::SfzDocument& document)
{
    size_t count = 0;
    for (const auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Region)
        {
            ++count;
            EXPECT_TRUE (section.hasOpcode ("sample"));
        }
    return count;
}
} // namespace

TEST (ExsReaderStress, PrefixesAndDamageNeverCrashOrOverread)
{
    test::ImportTestFolder folder;
    folder.file ("a.wav").replaceWithText ("x");
    test::ExsTestWriter w (true);
    w.addInstrument ("Stress");
    for (int i = 0; i < 3; ++i)
    {
        test::ExsTestWriter::Zone z;
        z.lowKey = (std::uint8_t) (i * 40);
        z.highKey = (std::uint8_t) (i * 40 + 39);
        z.sampleIndex = i % 2;
        z.loopOptions = 1;
        z.loopEnd = 100;
        w.addZone (z);
    }
    w.addReference ({ "A", "", "a.wav", 676 });
    w.addReference ({ "B", "/nowhere", "b*.wav", 336 });
    const auto file = folder.file ("stress.exs");

    everyPrefixAndRandomDamage (
        w.build(), 1500,
        [&] (const std::string& bytes, const juce::String& context)
        {
            write (file, bytes);
            const auto read = readExsInstrument (file);
            EXPECT_LE (read.zones.size() * 180 + read.sampleReferences.size() * 420, bytes.size()) << context;
            const auto r = convertExsInstrumentToSfz (file);
            if (r.error.isEmpty())
                EXPECT_GE (regionCount (r.document), 1u) << context;
            else
                EXPECT_EQ (regionCount (r.document), 0u) << context;
        });
}

TEST (KorgReaderStress, PrefixesAndDamageNeverCrashOrOverread)
{
    using K = test::KorgTestWriter;
    test::ImportTestFolder folder;
    K::Sample sample;
    sample.values = { 0, 100, -100, 32767, -32768, 5, 6, 7 };
    sample.attributes = 0;
    sample.loopStart = 1;
    sample.loopEnd = 6;
    K::Sample eightBit = sample;
    eightBit.bits = 8;
    eightBit.values = { -128, 127, 0, 1 };
    K::Region a, b;
    a.ksfName = "A.KSF";
    a.topKey = 59;
    b.ksfName = "B.KSF";
    const auto kmpBytes = K::kmp ("Stress", { a, b });
    const auto aBytes = K::ksf (sample);
    const auto kmp = K::write (folder.file ("S.kmp"), kmpBytes);
    K::write (folder.file ("A.KSF"), aBytes);
    const auto bBytes = K::ksf (eightBit);
    K::write (folder.file ("B.KSF"), bBytes);

    const auto check = [&] (const std::string& bytes, const juce::String& context, const juce::File& damagedFile)
    {
        write (damagedFile, bytes);
        const auto r = convertKmpFiles ({ kmp });
        size_t frames = 0;
        for (const auto& s : r.samples)
        {
            frames += (size_t)s.audio.getNumSamples();
            EXPECT_EQ (s.audio.getNumChannels(), 1) << context;
            EXPECT_GT (s.sampleRate, 0.0) << context;
        }
        // Each sample file is held once: no more frames than the files hold bytes.
        EXPECT_LE (frames, bytes.size() + aBytes.size() + bBytes.size()) << context;
        EXPECT_LE (r.samples.size(), regionCount (r.document)) << context;
        EXPECT_EQ (r.error.isEmpty(), !r.samples.empty()) << context;
    };

    everyPrefixAndRandomDamage (aBytes, 1000,
                                [&] (const std::string& bytes, const juce::String& context)
                                { check (bytes, "KSF " + context, folder.file ("A.KSF")); });
    K::write (folder.file ("A.KSF"), aBytes);
    everyPrefixAndRandomDamage (kmpBytes, 1000,
                                [&] (const std::string& bytes, const juce::String& context)
                                { check (bytes, "KMP " + context, kmp); });
}

TEST (YamahaReaderStress, PrefixesAndDamageNeverCrashOverreadOrWriteOutsideTheSampleFolder)
{
    using Y = test::YsfcTestWriter;
    test::ImportTestFolder folder;
    Y library;
    library.secondBlock = true;
    for (int w = 0; w < 2; ++w)
    {
        Y::Waveform wave;
        wave.entryFirst = "Wave:W" + std::to_string (w);
        Y::KeyBank mono, stereo;
        stereo.channels = 2;
        stereo.loopMode = 0;
        stereo.loopFine = 2;
        stereo.loopEnd = 0xffffffffu;
        stereo.end = 3;
        wave.keyBanks = { mono, stereo };
        wave.blocks = { Y::pcm ({ 1, 2, 3 }), Y::pcm ({ 4, 5 }), Y::pcm ({ 6, 7 }) };
        library.waveforms.push_back (wave);
    }
    const auto bytes = library.build();
    const auto file = folder.file ("Stress.x7u");
    const auto samples = folder.file ("Stress Samples");

    everyPrefixAndRandomDamage (bytes, 1000,
                                [&] (const std::string& damaged, const juce::String& context)
                                {
                                    write (file, damaged);
                                    const auto map = readYamahaWaveformMap (file);
                                    size_t held = 0;
                                    for (const auto& wave : map.waveforms)
                                    {
                                        held += wave.keyBanks.size() * 64;
                                        for (const auto& block : wave.audioBlocks)
                                            held += block.getSize();
                                    }
                                    EXPECT_LE (held, damaged.size()) << context;

                                    const auto r = convertYamahaInstrumentToSfz (file);
                                    EXPECT_EQ (r.error.isEmpty(), regionCount (r.document) > 0) << context;
                                });

    for (const auto& entry : juce::RangedDirectoryIterator (folder.folder, true, "*", juce::File::findFiles))
        EXPECT_TRUE (entry.getFile() == file || entry.getFile().getParentDirectory() == samples)
            << entry.getFile().getFullPathName();
}
} // namespace orvella::engine
