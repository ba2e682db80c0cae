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

    // One literal byte, then matches of 264 bytes at distance 1 (level 1's longest).
    std::vector<std::uint8_t> packed = { 0x00, 'x' };
    while (packed.size() < ((size_t)1 << 20))
        packed.insert (packed.end(), { 0xe0, 255, 0x00 });
    juce::MemoryBlock out;
    const auto decode =
        secondsOf ([&] { orvella::engine::decodeFastLz (packed.data(), packed.size(), (size_t)1 << 30, out); });
    orvella::bench::report ("fastlz_decode", (double)out.getSize() / (1 << 20) / decode, "MiB/s");
}
