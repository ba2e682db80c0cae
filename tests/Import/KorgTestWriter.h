#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvella::test
{
/** Builds Korg KMP and KSF files in memory: chunks of a four-letter identifier, a big-endian size and data. */
struct KorgTestWriter
{
    struct Region
    {
        std::string ksfName;
        std::uint8_t topKey = 127;
        std::uint8_t rootKey = 60; // bit 7: fixed pitch
        std::int8_t tune = 0, level = 0;
        std::uint8_t pan = 64;
    };

    struct Sample
    {
        std::string name = "Sample";
        std::vector<int> values; // signed 16- or 8-bit sample values
        int bits = 16;
        int channels = 1;
        std::uint32_t rate = 44100;
        std::uint32_t start = 0; // 24 bits written
        std::uint32_t secondStart = 0;
        std::uint32_t loopStart = 0, loopEnd = 0;
        std::uint8_t attributes = 0x80; // bit 4 compressed, bit 5 no second start, bit 7 loop off
        std::int64_t statedFrames = -1; // the frame count written; -1: the values' count
    };

    static std::string chunk (const std::string& id, const std::string& data)
    {
        std::string c = id.substr (0, 4);
        c.resize (4, ' ');
        const auto n = (std::uint32_t)data.size();
        c += (char)(n >> 24);
        c += (char)(n >> 16);
        c += (char)(n >> 8);
        c += (char)n;
        return c + data;
    }

    static std::string fixedText (const std::string& text, size_t width)
    {
        auto t = text.substr (0, width);
        t.resize (width, '\0');
        return t;
    }

    static std::string be32 (std::uint32_t v) { return { (char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v }; }

    static std::string kmp (const std::string& name, const std::vector<Region>& regions, std::uint8_t attributes = 0,
                            int statedCount = -1)
    {
        auto msp = fixedText (name, 16);
        msp += (char)(statedCount < 0 ? (int)regions.size() : statedCount);
        msp += (char)attributes;

        std::string rlp;
        for (const auto& r : regions)
        {
            rlp += (char)r.rootKey;
            rlp += (char)r.topKey;
            rlp += (char)r.tune;
            rlp += (char)r.level;
            rlp += (char)r.pan;
            rlp += '\0';
            rlp += fixedText (r.ksfName, 12);
        }

        return chunk ("MSP1", msp) + chunk ("NAME", "ignored") + chunk ("RLP1", rlp);
    }

    static std::string ksf (const Sample& s)
    {
        auto smp = fixedText (s.name, 16);
        smp += '\0';
        smp += (char)(s.start >> 16);
        smp += (char)(s.start >> 8);
        smp += (char)s.start;
        smp += be32 (s.secondStart) + be32 (s.loopStart) + be32 (s.loopEnd);

        auto smd = be32 (s.rate);
        smd += (char)s.attributes;
        smd += '\0';
        smd += (char)s.channels;
        smd += (char)s.bits;
        smd += be32 ((std::uint32_t) (s.statedFrames < 0 ? (std::int64_t)s.values.size() : s.statedFrames));
        for (auto v : s.values)
        {
            if (s.bits == 16)
                smd += (char)((v >> 8) & 0xff);
            smd += (char)(v & 0xff);
        }

        return chunk ("SMP1", smp) + chunk ("SMD1", smd);
    }

    static juce::File write (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }
};
} // namespace orvella::test
