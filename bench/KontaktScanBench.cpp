#include "BenchRegistry.h"

#include "Import/FastLzDecoder.h"
#include "Import/KontaktLegacyReader.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <random>
#include <vector>

namespace
{
double secondsOf (const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The legacy search over a large file that holds no map: random bytes with a zlib header pair every 4 KiB
// (each a candidate that inflates until its data goes wrong), and FastLZ decoding of long matches.
ORVELLA_BENCH (kontakt_scan)
{
    constexpr size_t size = (size_t)32 << 20;
    std::vector<std::uint8_t> bytes (size);
    std::mt19937 random (7);
    for (auto& b : bytes)
        b = (std::uint8_t)random();
    for (size_t at = 0; at + 1 < size; at += 4096)
    {
        bytes[at] = 0x78;
        bytes[at + 1] = 0x9c;
    }

    std::unique_ptr<juce::XmlElement> found;
    const auto scan = secondsOf ([&] { found = orvella::engine::findLegacyKontaktXml (bytes.data(), bytes.size()); });
    orvella::bench::report ("kontakt_legacy_scan", (double)size / (1 << 20) / scan, "MiB/s");

    // Hostile files of the size a test refuses: nothing but header pairs, and nothing but short streams
    // that inflate to junk (each a candidate the inflater must try).
    for (const auto& [name, pattern] : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
             { "kontakt_hostile_pairs_64mib", { 0x78, 0x9c } },
             { "kontakt_hostile_streams_64mib", { 0x78, 0x9c, 0x4b, 0x4c, 0x4a, 0x06, 0x00 } } })
    {
        std::vector<std::uint8_t> hostile;
        hostile.reserve ((size_t)64 << 20);
        while (hostile.size() + pattern.size() <= ((size_t)64 << 20))
            hostile.insert (hostile.end(), pattern.begin(), pattern.end());
        const auto refused =
            secondsOf ([&] { found = orvella::engine::findLegacyKontaktXml (hostile.data(), hostile.size()); });
        orvella::bench::report (name, refused, "s");
    }

    // One literal byte, then matches of 264 bytes at distance 1 (level 1's longest).
    std::vector<std::uint8_t> packed = { 0x00, 'x' };
    while (packed.size() < ((size_t)1 << 20))
        packed.insert (packed.end(), { 0xe0, 255, 0x00 });
    juce::MemoryBlock out;
    const auto decode =
        secondsOf ([&] { orvella::engine::decodeFastLz (packed.data(), packed.size(), (size_t)1 << 30, out); });
    orvella::bench::report ("fastlz_decode", (double)out.getSize() / (1 << 20) / decode, "MiB/s");
}
