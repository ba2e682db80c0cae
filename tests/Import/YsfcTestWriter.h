#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvella::test
{
/** Builds small Yamaha YSFC libraries (.x7u / .x8u) in memory: header, catalogue, optional second block, and
    the waveform metadata ("DWFM"), audio ("DWIM") and entry ("EWFM") chunks. */
struct YsfcTestWriter
{
    struct KeyBank
    {
        std::uint8_t lowKey = 0, highKey = 127, lowVelocity = 0, highVelocity = 127;
        std::uint8_t level = 255, pan = 64, keyTrack = 0, rootKey = 60, coarse = 64, fine = 64, channels = 1;
        std::uint8_t encoding = 0, loopMode = 1, encrypted = 0, loopFine = 0;
        std::uint32_t rate = 44100, start = 0, loopCoarse = 0, loopEnd = 0, end = 0;
    };

    struct Waveform
    {
        std::string entryFirst = "Wave:Piano", entrySecond;
        std::vector<KeyBank> keyBanks;
        std::vector<std::string> blocks; // raw 16-bit little-endian PCM, one channel each
        int declaredKeyBanks = -1;       // -1: the number of key banks
    };

    std::string magic = "YAMAHA-YSFC";
    std::string version = "4.0.5";
    std::string catalogue = "CATALOGUE";
    bool secondBlock = false;
    bool entries = true;
    std::vector<Waveform> waveforms;
    std::vector<std::string> extraChunks;

    static std::string be32 (std::uint32_t v) { return { (char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v }; }
    static std::string le32 (std::uint32_t v) { return { (char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24) }; }

    static std::string item (const std::string& id, const std::string& data)
    {
        return id + be32 ((std::uint32_t)data.size()) + data;
    }

    static std::string chunk (const std::string& id, const std::vector<std::string>& items)
    {
        std::string c = id + std::string (4, '\0') + be32 ((std::uint32_t)items.size());
        for (const auto& i : items)
            c += i;
        return c;
    }

    static std::string keyBank (const KeyBank& k)
    {
        std::string b (64, '\0');
        b[0] = (char)k.lowKey;
        b[1] = (char)k.highKey;
        b[2] = (char)k.lowVelocity;
        b[3] = (char)k.highVelocity;
        b[4] = (char)k.level;
        b[5] = (char)k.pan;
        b[7] = (char)k.keyTrack;
        b[8] = (char)k.rootKey;
        b[9] = (char)k.coarse;
        b[10] = (char)k.fine;
        b[11] = (char)k.channels;
        b[14] = (char)k.encoding;
        b[15] = (char)k.loopMode;
        b[16] = (char)k.encrypted;
        b[18] = (char)k.loopFine;
        b.replace (36, 4, le32 (k.rate));
        b.replace (40, 4, le32 (k.start));
        b.replace (44, 4, le32 (k.loopCoarse));
        b.replace (48, 4, le32 (k.loopEnd));
        b.replace (60, 4, le32 (k.end));
        return b;
    }

    static std::string metadata (const Waveform& w)
    {
        const auto count = (std::uint32_t) (w.declaredKeyBanks < 0 ? (int)w.keyBanks.size() : w.declaredKeyBanks);
        std::string m{ (char)count, (char)(count >> 8), '\0', '\0' };
        for (const auto& k : w.keyBanks)
            m += keyBank (k);
        return m;
    }

    static std::string audio (const Waveform& w)
    {
        auto a = be32 ((std::uint32_t)w.blocks.size());
        for (const auto& b : w.blocks)
            a += be32 ((std::uint32_t)b.size()) + b;
        return a;
    }

    static std::string entry (const Waveform& w)
    {
        return std::string (22, '\0') + w.entryFirst + '\0' + w.entrySecond + '\0';
    }

    /** 16-bit little-endian samples. */
    static std::string pcm (const std::vector<int>& values)
    {
        std::string s;
        for (auto v : values)
        {
            s += (char)(v & 0xff);
            s += (char)((v >> 8) & 0xff);
        }
        return s;
    }

    std::string build() const
    {
        auto head = magic.substr (0, 16);
        head.resize (16, '\0');
        auto v = version.substr (0, 16);
        v.resize (16, '\0');
        head += v + be32 ((std::uint32_t)catalogue.size()) + std::string (12, '\0');
        head += be32 (secondBlock ? 5u : 0xffffffffu) + std::string (12, '\0') + catalogue;
        if (secondBlock)
            head += "BLOCK";

        std::vector<std::string> entryItems, metaItems, audioItems;
        for (const auto& w : waveforms)
        {
            entryItems.push_back (item ("Entr", entry (w)));
            metaItems.push_back (item ("Data", metadata (w)));
            audioItems.push_back (item ("Data", audio (w)));
        }

        if (entries)
            head += chunk ("EWFM", entryItems);
        head += chunk ("DWFM", metaItems) + chunk ("EPFM", { item ("Entr", "skipped") });
        head += chunk ("DWIM", audioItems);
        for (const auto& c : extraChunks)
            head += c;
        return head;
    }

    juce::File writeTo (const juce::File& file) const
    {
        const auto bytes = build();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }
};
} // namespace orvella::test
