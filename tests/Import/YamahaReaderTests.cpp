#include "Import/YamahaConversion.h"
#include "Import/YamahaSampleExtraction.h"

#include "ImportTestFolder.h"
#include "YsfcTestWriter.h"

#include <gtest/gtest.h>

#include <set>

#include <unistd.h>

namespace orvella::engine
{
namespace
{
using W = test::YsfcTestWriter;

W::Waveform waveform (const std::string& name, int keyBanks = 1)
{
    W::Waveform w;
    w.entryFirst = "Wave:" + name;
    for (int i = 0; i < keyBanks; ++i)
    {
        w.keyBanks.emplace_back();
        w.blocks.push_back (W::pcm ({ 100 * (i + 1), -100, 7, 8 }));
    }
    return w;
}

W library (std::vector<W::Waveform> waves = { waveform ("Piano") })
{
    W w;
    w.waveforms = std::move (waves);
    return w;
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

std::string le16 (int v)
{
    return { (char)(v & 0xff), (char)((v >> 8) & 0xff) };
}
std::string le32 (std::uint32_t v)
{
    return W::le32 (v);
}

std::string wavHeader (std::uint32_t dataSize, int channels, std::uint32_t rate)
{
    return "RIFF" + le32 (dataSize + 36) + "WAVEfmt " + le32 (16) + le16 (1) + le16 (channels) + le32 (rate) +
           le32 (rate * (std::uint32_t)channels * 2) + le16 (channels * 2) + le16 (16) + "data" + le32 (dataSize);
}
} // namespace

TEST (YamahaReader, HeadersAndBrokenFilesGiveTheirTexts)
{
    test::ImportTestFolder folder;
    const auto file = folder.file ("Lib.x7u");

    struct Case
    {
        const char* label;
        std::function<std::string()> bytes;
        juce::String error;
    };
    const auto changed = [] (auto change)
    {
        return [change]
        {
            auto w = library();
            change (w);
            return w.build();
        };
    };
    const auto cut = [] (size_t fromEnd)
    {
        return [fromEnd]
        {
            auto b = library().build();
            return b.substr (0, b.size() - fromEnd);
        };
    };
    const Case cases[] = {
        { "valid 4.0", changed ([] (W&) {}), "" },
        { "valid 5.0 with padded magic", changed ([] (W& w) { w.version = "5.0.1", w.magic = "  YAMAHA-YSFC   "; }),
          "" },
        { "second block", changed ([] (W& w) { w.secondBlock = true; }), "" },
        { "15 bytes", [] { return library().build().substr (0, 15); }, "This is not a Yamaha YSFC file." },
        { "31 bytes", [] { return library().build().substr (0, 31); }, "This is not a Yamaha YSFC file." },
        { "wrong magic", changed ([] (W& w) { w.magic = "YAMAHA-YSFD"; }), "This is not a Yamaha YSFC file." },
        { "version 6", changed ([] (W& w) { w.version = "6.0.0"; }),
          "Only classic Montage X7U and MODX X8U files are supported. This file uses YSFC version 6.0.0." },
        { "version 4.1", changed ([] (W& w) { w.version = "4.1.0"; }),
          "Only classic Montage X7U and MODX X8U files are supported. This file uses YSFC version 4.1.0." },
        { "cut catalogue", [] { return library().build().substr (0, 66); }, "The Yamaha YSFC header is truncated." },
        { "cut item", cut (1), "A Yamaha YSFC item is truncated." },
        { "no waveforms", changed ([] (W& w) { w.waveforms.clear(); }),
          "The Yamaha file does not contain a complete embedded waveform map." },
        { "metadata without audio",
          changed (
              [] (W& w)
              { w.extraChunks.push_back (W::chunk ("DWFM", { W::item ("Data", W::metadata (waveform ("X"))) })); }),
          "The Yamaha file does not contain a complete embedded waveform map." },
        { "short entry",
          changed (
              [] (W& w) {
                  w.entries = false,
                  w.extraChunks.push_back (W::chunk ("EWFM", { W::item ("Entr", std::string (21, 'x')) }));
              }),
          "A Yamaha waveform entry is truncated." },
        { "compressed", changed ([] (W& w) { w.waveforms[0].keyBanks[0].encoding = 4; }),
          "This Yamaha file uses WXC-compressed samples, which are not supported yet." },
        { "encoding 5", changed ([] (W& w) { w.waveforms[0].keyBanks[0].encoding = 5; }), "" },
        { "encoding 3", changed ([] (W& w) { w.waveforms[0].keyBanks[0].encoding = 3; }),
          "This Yamaha file uses an unsupported sample encoding." },
        { "encrypted", changed ([] (W& w) { w.waveforms[0].keyBanks[0].encrypted = 1; }),
          "This Yamaha library contains encrypted samples and cannot be imported." },
    };

    for (const auto& c : cases)
    {
        const auto bytes = c.bytes();
        file.replaceWithData (bytes.data(), bytes.size());
        const auto r = readYamahaWaveformMap (file);
        EXPECT_EQ (r.error, c.error) << c.label;
    }

    EXPECT_EQ (readYamahaWaveformMap (folder.file ("absent.x8u")).error, "The Yamaha file could not be read.");
}

TEST (YamahaReader, ItemsCutInsideThemselvesAreRefused)
{
    test::ImportTestFolder folder;
    const auto file = folder.file ("Lib.x8u");

    // Metadata under 4 bytes; a key bank under 19 and under 64 bytes; audio whose block runs past its item.
    struct Case
    {
        const char* label;
        std::string metadata, audio;
        juce::String error;
    };
    auto bank = W::keyBank ({});
    const Case cases[] = {
        { "metadata 3 bytes", "\1\0\0", W::audio (waveform ("A")), "Yamaha waveform metadata is truncated." },
        { "key bank 18 bytes", std::string ("\1\0\0\0", 4) + bank.substr (0, 18), W::audio (waveform ("A")),
          "A Yamaha waveform keybank is truncated." },
        { "key bank 63 bytes", std::string ("\1\0\0\0", 4) + bank.substr (0, 63), W::audio (waveform ("A")),
          "A Yamaha waveform keybank is truncated." },
        { "audio 3 bytes", W::metadata (waveform ("A")), "\0\0\0", "Yamaha waveform audio data is truncated." },
        { "block past the item", W::metadata (waveform ("A")), W::be32 (1) + W::be32 (100) + "ab",
          "Yamaha waveform audio data is truncated." },
        { "a billion blocks", W::metadata (waveform ("A")), W::be32 (1000000000) + W::be32 (2) + "ab",
          "Yamaha waveform audio data is truncated." },
    };

    for (const auto& c : cases)
    {
        auto w = library ({});
        w.extraChunks = { W::chunk ("DWFM", { W::item ("Data", c.metadata) }),
                          W::chunk ("DWIM", { W::item ("Data", c.audio) }) };
        w.writeTo (file);
        EXPECT_EQ (readYamahaWaveformMap (file).error, c.error) << c.label;
    }
}

TEST (YamahaReader, NamesAndKeyBankCounts)
{
    test::ImportTestFolder folder;
    auto a = waveform ("Piano", 2);
    a.declaredKeyBanks = 3;
    auto b = waveform ("ignored");
    b.entryFirst = "NoColon";
    auto c = waveform ("ignored");
    c.entrySecond = "Second";
    auto w = library ({ a, b, c });
    auto r = readYamahaWaveformMap (w.writeTo (folder.file ("Named.x7u")));
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (r.version, "4.0.5");
    ASSERT_EQ (r.waveforms.size(), 3u);
    EXPECT_EQ (r.waveforms[0].name, "Piano");
    EXPECT_EQ (r.waveforms[1].name, "NoColon");
    EXPECT_EQ (r.waveforms[2].name, "Second");
    EXPECT_EQ (r.waveforms[0].keyBanks.size(), 2u);
    EXPECT_EQ (r.warnings, "Yamaha waveform keybank count differs from its metadata.\n");

    w.entries = false;
    r = readYamahaWaveformMap (w.writeTo (folder.file ("Named.x7u")));
    for (const auto& wave : r.waveforms)
        EXPECT_EQ (wave.name, "Named");
}

TEST (YamahaReader, LoopStartsAreComputedWideAndClamped)
{
    EXPECT_EQ (yamahaLoopStart (10, 3), 163);
    EXPECT_EQ (yamahaLoopStart (0x07ffffff, 15), 0x7fffffff);
    EXPECT_EQ (yamahaLoopStart (0x08000000, 0), 0x7fffffff); // 2^31 before the clamp
    EXPECT_EQ (yamahaLoopStart (0xffffffffu, 255), 0x7fffffff);
}

TEST (YamahaConversion, KeyBanksBecomeRegions)
{
    struct Case
    {
        const char* label;
        std::function<void (W::KeyBank&)> change;
        const char* opcodes;
    };
    const Case cases[] = {
        { "defaults", [] (W::KeyBank&) {}, "region_label=Piano_1_1" },
        { "ranges",
          [] (W::KeyBank& k) { k.lowKey = 36, k.highKey = 48, k.lowVelocity = 1, k.highVelocity = 90, k.rootKey = 40; },
          "region_label=Piano_1_1 lokey=36 hikey=48 lovel=1 hivel=90 pitch_keycenter=40" },
        { "fixed pitch", [] (W::KeyBank& k) { k.keyTrack = 1; }, "region_label=Piano_1_1 pitch_keytrack=0" },
        { "fine 65 coarse 63", [] (W::KeyBank& k) { k.fine = 65, k.coarse = 63; },
          "region_label=Piano_1_1 tune=-98.438" },
        { "level 0", [] (W::KeyBank& k) { k.level = 0; }, "region_label=Piano_1_1 volume=-95.250" },
        { "level 1", [] (W::KeyBank& k) { k.level = 1; }, "region_label=Piano_1_1 volume=-95.250" },
        { "level 129", [] (W::KeyBank& k) { k.level = 129; }, "region_label=Piano_1_1 volume=-47.250" },
        { "pan 0x80", [] (W::KeyBank& k) { k.pan = 0x80; }, "region_label=Piano_1_1 pan=-64" },
        { "pan 0xC0", [] (W::KeyBank& k) { k.pan = 0xC0; }, "region_label=Piano_1_1" },
        { "start and end", [] (W::KeyBank& k) { k.start = 1, k.end = 3; }, "region_label=Piano_1_1 offset=1 end=3" },
        { "start 0xFFFFFFFF", [] (W::KeyBank& k) { k.start = 0xffffffffu, k.end = 3; },
          "region_label=Piano_1_1 end=3" },
        { "continuous loop", [] (W::KeyBank& k) { k.loopMode = 0, k.loopCoarse = 0, k.loopFine = 1, k.loopEnd = 3; },
          "region_label=Piano_1_1 loop_mode=loop_continuous loop_start=1 loop_end=3" },
        { "sustain loop to the end",
          [] (W::KeyBank& k) { k.loopMode = 2, k.loopFine = 1, k.end = 3, k.loopEnd = 0xffffffffu; },
          "region_label=Piano_1_1 end=3 loop_mode=loop_sustain loop_start=1 loop_end=3" },
        { "no loop", [] (W::KeyBank& k) { k.loopMode = 1, k.loopFine = 1, k.loopEnd = 3; }, "region_label=Piano_1_1" },
        { "loop start past 2^31",
          [] (W::KeyBank& k) { k.loopMode = 0, k.loopCoarse = 0x10000000u, k.loopEnd = 0xfffffffeu; },
          "region_label=Piano_1_1" },
    };

    test::ImportTestFolder folder;
    for (const auto& c : cases)
    {
        auto w = library();
        c.change (w.waveforms[0].keyBanks[0]);
        const auto file = w.writeTo (folder.file ("Lib.x7u"));
        const auto r = convertYamahaInstrumentToSfz (file);
        ASSERT_TRUE (r.error.isEmpty()) << c.label << ": " << r.error;
        EXPECT_EQ (r.name, "Lib");
        ASSERT_EQ (r.document.sections.size(), 2u) << c.label;
        EXPECT_EQ (r.document.sections[0].getOpcode ("group_label"), "Piano");
        juce::StringArray parts;
        for (const auto& o : r.document.sections[1].opcodes)
            if (o.name != "sample")
                parts.add (o.name + "=" + o.value);
        EXPECT_EQ (parts.joinIntoString (" "), c.opcodes) << c.label;
        EXPECT_EQ (r.document.sections[1].getOpcode ("sample"),
                   folder.file ("Lib Samples/Piano_1_1.wav").getFullPathName());
    }
}

TEST (YamahaSampleExtraction, WavFilesHoldExactlyTheBlocks)
{
    test::ImportTestFolder folder;
    auto mono = waveform ("Mono");
    mono.blocks[0] = W::pcm ({ 1, -2 }) + "z"; // an odd byte is left out
    mono.keyBanks[0].rate = 48000;
    auto stereo = waveform ("Stereo");
    stereo.keyBanks[0].channels = 2;
    stereo.blocks = { W::pcm ({ 1, 2 }), W::pcm ({ -1, -2 }) };
    auto lastHalf = waveform ("Half", 2);
    lastHalf.keyBanks[1].channels = 2; // its second channel is missing: written mono

    const auto file = library ({ mono, stereo, lastHalf }).writeTo (folder.file ("Lib.x8u"));
    const auto r = convertYamahaInstrumentToSfz (file);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;

    const auto samples = folder.file ("Lib Samples");
    EXPECT_EQ (bytesOf (samples.getChildFile ("Mono_1_1.wav")), wavHeader (4, 1, 48000) + W::pcm ({ 1, -2 }));
    EXPECT_EQ (bytesOf (samples.getChildFile ("Stereo_2_1.wav")), wavHeader (8, 2, 44100) + W::pcm ({ 1, -1, 2, -2 }));
    EXPECT_EQ (bytesOf (samples.getChildFile ("Half_3_2.wav")), wavHeader (8, 1, 44100) + W::pcm ({ 200, -100, 7, 8 }));

    // Imported again over longer files of the same names: the files are replaced, not appended to.
    samples.getChildFile ("Mono_1_1.wav").replaceWithText (juce::String::repeatedString ("x", 1000));
    ASSERT_TRUE (convertYamahaInstrumentToSfz (file).error.isEmpty());
    EXPECT_EQ (bytesOf (samples.getChildFile ("Mono_1_1.wav")), wavHeader (4, 1, 48000) + W::pcm ({ 1, -2 }));
}

TEST (YamahaSampleExtraction, NothingIsWrittenOutsideTheSampleFolder)
{
    test::ImportTestFolder folder;
    const auto outside = folder.file ("outside.wav");
    outside.replaceWithText ("keep");

    auto slashes = waveform ("../..\\a/b:c*d?e\"f<g>h|i");
    auto tilde = waveform ("~");
    auto linked = waveform ("Linked");
    const auto file = library ({ slashes, tilde, linked }).writeTo (folder.file ("Lib.x7u"));

    // A link in the sample folder that points outside it is replaced, not written through.
    const auto samples = folder.file ("Lib Samples");
    samples.createDirectory();
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          samples.getChildFile ("Linked_3_1.wav").getFullPathName().toRawUTF8()),
               0);

    const auto r = convertYamahaInstrumentToSfz (file);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (outside.loadFileAsString(), "keep");
    EXPECT_TRUE (samples.getChildFile (".._.._a_b_c_d_e_f_g_h_i_1_1.wav").existsAsFile());
    EXPECT_TRUE (samples.getChildFile ("./~_2_1.wav").existsAsFile());
    EXPECT_FALSE (samples.getChildFile ("Linked_3_1.wav").isSymbolicLink());

    juce::Array<juce::File> written;
    for (const auto& entry : juce::RangedDirectoryIterator (folder.folder, true, "*", juce::File::findFiles))
        written.add (entry.getFile());
    for (const auto& f : written)
        EXPECT_TRUE (f == file || f == outside || f.getParentDirectory() == samples) << f.getFullPathName();

    EXPECT_EQ (sanitizeYamahaSampleName (" a/b\\c:d*e?f\"g<h>i|j "), "a_b_c_d_e_f_g_h_i_j");
}

TEST (YamahaSampleExtraction, LongNamesAreCutToAFileNameAndStayApart)
{
    test::ImportTestFolder folder;
    const auto prefix = std::string (300, 'L');
    auto first = waveform (prefix + "A");
    auto second = waveform (prefix + "B");
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xc3\xa9";
    auto wide = waveform (accents);
    const auto file = library ({ first, second, wide }).writeTo (folder.file ("Lib.x7u"));

    const auto r = convertYamahaInstrumentToSfz (file);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    std::set<juce::String> names;
    for (const auto& section : r.document.sections)
    {
        const auto sample = section.getOpcode ("sample");
        if (sample.isEmpty())
            continue;
        const juce::File written (sample);
        EXPECT_TRUE (written.existsAsFile()) << sample;
        EXPECT_LE (written.getFileName().getNumBytesAsUTF8(), 255u) << sample;
        names.insert (written.getFileName());
    }
    EXPECT_EQ (names.size(), 3u);
    EXPECT_EQ (names.count (juce::String::repeatedString ("L", 247) + "_1_1.wav"), 1u);
    EXPECT_EQ (names.count (juce::String::repeatedString ("L", 247) + "_2_1.wav"), 1u);
}

TEST (YamahaSampleExtraction, UnusableChannelsAndMissingBlocksAreErrors)
{
    EXPECT_EQ (yamahaWavDataSize (4, std::nullopt), 4u);
    EXPECT_EQ (yamahaWavDataSize (5, std::nullopt), 4u);
    EXPECT_EQ (yamahaWavDataSize (5, 5), 8u);
    EXPECT_FALSE (yamahaWavDataSize (1, std::nullopt));
    EXPECT_FALSE (yamahaWavDataSize (4, 6));
    // The RIFF size (data + 36) must fit in 32 bits.
    EXPECT_EQ (yamahaWavDataSize (0xffffffffull - 36, std::nullopt), 0xffffffffu - 37);
    EXPECT_FALSE (yamahaWavDataSize (0xffffffffull - 34, std::nullopt));
    EXPECT_FALSE (yamahaWavDataSize (0x80000000ull, 0x80000000ull));

    test::ImportTestFolder folder;
    auto unequal = waveform ("Unequal");
    unequal.keyBanks[0].channels = 2;
    unequal.blocks = { W::pcm ({ 1, 2 }), W::pcm ({ 1 }) };
    EXPECT_EQ (convertYamahaInstrumentToSfz (library ({ unequal }).writeTo (folder.file ("A.x7u"))).error,
               "A Yamaha sample has invalid channel data.");

    auto missing = waveform ("Missing", 2);
    missing.blocks.pop_back();
    EXPECT_EQ (convertYamahaInstrumentToSfz (library ({ missing }).writeTo (folder.file ("B.x7u"))).error,
               "Yamaha waveform audio is missing a sample channel.");

    EXPECT_EQ (convertYamahaInstrumentToSfz (library ({ waveform ("None", 0) }).writeTo (folder.file ("C.x7u"))).error,
               "No Yamaha waveform regions could be imported.");

    // A file where the sample folder should be.
    folder.file ("D Samples").replaceWithText ("in the way");
    EXPECT_EQ (convertYamahaInstrumentToSfz (library().writeTo (folder.file ("D.x7u"))).error,
               "Could not create extracted Yamaha sample: Piano_1_1.wav");
}

TEST (YamahaSampleExtraction, AFailedConversionRemovesWhatItWrote)
{
    auto missing = waveform ("Missing", 2);
    missing.blocks.pop_back();
    const auto failing = library ({ waveform ("Good", 3), missing });

    // The sample folder it made goes too; one that was there keeps what it held.
    for (const auto folderWasThere : { false, true })
    {
        test::ImportTestFolder folder;
        const auto samples = folder.file ("Lib Samples");
        if (folderWasThere)
        {
            ASSERT_TRUE (samples.createDirectory() && samples.getChildFile ("mine.txt").replaceWithText ("keep"));
        }

        const auto r = convertYamahaInstrumentToSfz (failing.writeTo (folder.file ("Lib.x7u")));
        EXPECT_EQ (r.error, "Yamaha waveform audio is missing a sample channel.");
        EXPECT_TRUE (r.writtenFiles.isEmpty());
        EXPECT_EQ (samples.exists(), folderWasThere);
        if (folderWasThere)
        {
            EXPECT_EQ (samples.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
        }
    }

    // A library of no key banks made its folder for nothing.
    test::ImportTestFolder folder;
    EXPECT_EQ (convertYamahaInstrumentToSfz (library ({ waveform ("None", 0) }).writeTo (folder.file ("C.x7u"))).error,
               "No Yamaha waveform regions could be imported.");
    EXPECT_FALSE (folder.file ("C Samples").exists());

    // A conversion that succeeds lists what it wrote, its new folder last, for an import that fails later.
    const auto r = convertYamahaInstrumentToSfz (library ({ waveform ("Good", 2) }).writeTo (folder.file ("Lib.x7u")));
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    const auto samples = folder.file ("Lib Samples");
    juce::StringArray expected;
    expected.add (samples.getChildFile ("Good_1_1.wav").getFullPathName());
    expected.add (samples.getChildFile ("Good_1_2.wav").getFullPathName());
    expected.add (samples.getFullPathName());
    EXPECT_EQ (r.writtenFiles, expected);
}
} // namespace orvella::engine
