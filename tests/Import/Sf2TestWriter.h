#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace orvella::test
{
/** Builds small SoundFont 2 files in memory. Tables get their terminal records ("EOP", "EOI", "EOS")
    and terminal bags; any table, the "ifil" or "smpl" chunk can be replaced by raw bytes or left out
    to make malformed files. */
struct Sf2TestWriter
{
    struct Generator
    {
        std::uint16_t op = 0;
        std::uint16_t amount = 0;
    };

    static Generator gen (std::uint16_t op, int amount) { return { op, (std::uint16_t) (std::int16_t)amount }; }
    static Generator range (std::uint16_t op, int low, int high)
    {
        return { op, (std::uint16_t) ((low & 0xff) | ((high & 0xff) << 8)) };
    }

    using Zone = std::vector<Generator>;

    struct Modulator
    {
        std::uint16_t source = 0, destination = 0;
        std::int16_t amount = 0;
        std::uint16_t amountSource = 0, transform = 0;
    };

    /** Modulators of instrument zones, by (instrument, zone). */
    std::map<std::pair<int, int>, std::vector<Modulator>> instrumentZoneModulators;

    struct Preset
    {
        std::string name;
        int program = 0;
        int bank = 0;
        std::vector<Zone> zones;
    };

    struct Instrument
    {
        std::string name;
        std::vector<Zone> zones;
    };

    struct Sample
    {
        std::string name;
        std::uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0;
        std::uint32_t sampleRate = 44100;
        std::uint8_t key = 60;
        std::int8_t correction = 0;
        std::uint16_t link = 0;
        std::uint16_t type = 1;
    };

    std::vector<std::int16_t> sampleData;
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;

    bool writeVersion = true;
    std::uint16_t versionMajor = 2, versionMinor = 1;
    std::optional<std::string> versionChunk; // raw "ifil" content
    std::vector<std::pair<std::string, std::string>> infoChunksBeforeVersion;
    bool writeSampleData = true;
    std::optional<std::string> sampleChunk;                           // raw "smpl" content
    std::map<std::string, std::optional<std::string>> tableOverrides; // nullopt: leave the table out
    std::vector<std::string> extraTopLevelChunks;                     // complete chunks after the LISTs
    std::string formType = "sfbk";

    /** Appends frames of a ramp (frame i of this sample is (base + i) * 8, wrapped to 16 bits) and a mono
        header over them; returns the header's index. */
    int addSample (const std::string& name, std::uint32_t frames, int base = 0)
    {
        Sample s;
        s.name = name;
        s.start = (std::uint32_t)sampleData.size();
        for (std::uint32_t i = 0; i < frames; ++i)
            sampleData.push_back ((std::int16_t) (std::uint16_t) (((std::uint32_t)base + i) * 8u));
        s.end = (std::uint32_t)sampleData.size();
        s.loopStart = s.start;
        s.loopEnd = s.end;
        samples.push_back (s);
        return (int)samples.size() - 1;
    }

    /** One preset playing one instrument with one zone for the sample; returns the preset index. */
    int addSimplePreset (const std::string& name, int sample, Zone instrumentZone = {}, Zone presetZone = {},
                         int bank = 0)
    {
        instrumentZone.push_back (gen (53, sample));
        instruments.push_back ({ name + " Inst", { instrumentZone } });
        presetZone.push_back (gen (41, (int)instruments.size() - 1));
        presets.push_back ({ name, (int)presets.size(), bank, { presetZone } });
        return (int)presets.size() - 1;
    }

    static std::string chunk (const std::string& id, const std::string& data)
    {
        std::string out = id.substr (0, 4);
        out.resize (4, '\0');
        put32 (out, (std::uint32_t)data.size());
        out += data;
        if (data.size() % 2 != 0)
            out += '\0';
        return out;
    }

    static std::string list (const std::string& type, const std::string& body) { return chunk ("LIST", type + body); }

    static void put16 (std::string& out, std::uint16_t v)
    {
        out += (char)(v & 0xff);
        out += (char)(v >> 8);
    }

    static void put32 (std::string& out, std::uint32_t v)
    {
        put16 (out, (std::uint16_t) (v & 0xffff));
        put16 (out, (std::uint16_t) (v >> 16));
    }

    static void putName (std::string& out, const std::string& name)
    {
        auto field = name.substr (0, 20);
        field.resize (20, '\0');
        out += field;
    }

    std::string table (const std::string& id, const std::string& built) const
    {
        const auto found = tableOverrides.find (id);
        if (found == tableOverrides.end())
            return chunk (id, built);
        return found->second ? chunk (id, *found->second) : std::string();
    }

    std::string build() const
    {
        std::string info;
        for (const auto& [id, data] : infoChunksBeforeVersion)
            info += chunk (id, data);
        if (versionChunk)
            info += chunk ("ifil", *versionChunk);
        else if (writeVersion)
        {
            std::string v;
            put16 (v, versionMajor);
            put16 (v, versionMinor);
            info += chunk ("ifil", v);
        }
        info += chunk ("INAM", "Test");

        std::string sdta;
        if (sampleChunk)
            sdta = chunk ("smpl", *sampleChunk);
        else if (writeSampleData)
        {
            std::string data;
            for (auto v : sampleData)
                put16 (data, (std::uint16_t)v);
            sdta = chunk ("smpl", data);
        }

        std::string phdr, pbag, pgen, pmod, inst, ibag, igen, imod, shdr;
        writeHeaders (presets, phdr, pbag, pgen, pmod, {});
        writeHeaders (instruments, inst, ibag, igen, imod, instrumentZoneModulators);

        for (const auto& s : samples)
        {
            putName (shdr, s.name);
            put32 (shdr, s.start);
            put32 (shdr, s.end);
            put32 (shdr, s.loopStart);
            put32 (shdr, s.loopEnd);
            put32 (shdr, s.sampleRate);
            shdr += (char)s.key;
            shdr += (char)s.correction;
            put16 (shdr, s.link);
            put16 (shdr, s.type);
        }
        putName (shdr, "EOS");
        shdr += std::string (26, '\0');
        pmod += std::string (10, '\0');
        imod += std::string (10, '\0');

        const auto pdta = table ("phdr", phdr) + table ("pbag", pbag) + table ("pmod", pmod) + table ("pgen", pgen) +
                          table ("inst", inst) + table ("ibag", ibag) + table ("imod", imod) + table ("igen", igen) +
                          table ("shdr", shdr);

        std::string body = formType + list ("INFO", info) + list ("sdta", sdta) + list ("pdta", pdta);
        for (const auto& c : extraTopLevelChunks)
            body += c;
        return chunk ("RIFF", body);
    }

    /** Makes the file a SoundFont 3: each sample's frames become an Ogg Vorbis stream in the sample
        chunk, its header pointing at the stream's bytes with its loop counted from its first frame. */
    void compressSamples()
    {
        std::string chunk;
        for (auto& s : samples)
        {
            const auto frames = (int)(s.end - s.start);
            juce::AudioBuffer<float> audio (1, frames);
            for (int i = 0; i < frames; ++i)
                audio.setSample (0, i, sampleData[(size_t)s.start + (size_t)i] / 32768.0f);
            juce::MemoryBlock bytes;
            {
                juce::OggVorbisAudioFormat ogg;
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    ogg.createWriterFor (new juce::MemoryOutputStream (bytes, false), s.sampleRate, 1, 16, {},
                                         ogg.getQualityOptions().size() - 1));
                writer->writeFromAudioSampleBuffer (audio, 0, frames);
            }
            s.loopStart -= s.start;
            s.loopEnd -= s.start;
            s.start = (std::uint32_t)chunk.size();
            chunk.append ((const char*)bytes.getData(), bytes.getSize());
            s.end = (std::uint32_t)chunk.size();
            s.type |= 0x10;
        }
        sampleChunk = chunk;
        versionMajor = 3;
    }

    juce::File writeTo (const juce::File& file) const
    {
        const auto bytes = build();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

private:
    template <typename Header>
    static void writeHeaders (const std::vector<Header>& headers, std::string& hdr, std::string& bag, std::string& gen,
                              std::string& mod, const std::map<std::pair<int, int>, std::vector<Modulator>>& modulators)
    {
        constexpr bool presetTable = std::is_same_v<Header, Preset>;
        std::uint16_t bagIndex = 0, genIndex = 0, modIndex = 0;

        auto header = [&] (const std::string& name, int program, int bank)
        {
            putName (hdr, name);
            if (presetTable)
            {
                put16 (hdr, (std::uint16_t)program);
                put16 (hdr, (std::uint16_t)bank);
                put16 (hdr, bagIndex);
                hdr += std::string (12, '\0');
            }
            else
                put16 (hdr, bagIndex);
        };

        for (size_t hi = 0; hi < headers.size(); ++hi)
        {
            const auto& h = headers[hi];
            if constexpr (presetTable)
                header (h.name, h.program, h.bank);
            else
                header (h.name, 0, 0);

            for (size_t zi = 0; zi < h.zones.size(); ++zi)
            {
                const auto& zone = h.zones[zi];
                put16 (bag, genIndex);
                put16 (bag, modIndex);
                ++bagIndex;
                if (const auto found = modulators.find ({ (int)hi, (int)zi }); found != modulators.end())
                    for (const auto& m : found->second)
                    {
                        put16 (mod, m.source);
                        put16 (mod, m.destination);
                        put16 (mod, (std::uint16_t)m.amount);
                        put16 (mod, m.amountSource);
                        put16 (mod, m.transform);
                        ++modIndex;
                    }
                for (const auto& g : zone)
                {
                    put16 (gen, g.op);
                    put16 (gen, g.amount);
                    ++genIndex;
                }
            }
        }

        header (presetTable ? "EOP" : "EOI", 0, 0);
        put16 (bag, genIndex);
        put16 (bag, modIndex);
        gen += std::string (4, '\0');
    }
};

/** A preset of two one-key zones (keys 36 and 38, samples "A" and "B") in the given bank. */
inline Sf2TestWriter twoRegionPreset (int bank)
{
    using W = Sf2TestWriter;
    W w;
    const auto a = w.addSample ("A", 10);
    const auto b = w.addSample ("B", 12);
    w.instruments.push_back (
        { "Inst", { { W::gen (53, a), W::range (43, 36, 36) }, { W::gen (53, b), W::range (43, 38, 38) } } });
    w.presets.push_back ({ "Set", 0, bank, { { W::gen (41, 0) } } });
    return w;
}
} // namespace orvella::test
