#include "Import/ImportBytes.h"

#include "Library/RegularFileAccess.h"

namespace orvella::engine
{
std::uint16_t ImportBytes::u16le (std::uint64_t at) const noexcept
{
    return has (at, 2) ? (std::uint16_t) (data[at] | (data[at + 1] << 8)) : 0;
}

std::uint16_t ImportBytes::u16be (std::uint64_t at) const noexcept
{
    return has (at, 2) ? (std::uint16_t) ((data[at] << 8) | data[at + 1]) : 0;
}

std::uint32_t ImportBytes::u24be (std::uint64_t at) const noexcept
{
    return has (at, 3) ? ((std::uint32_t)data[at] << 16) | ((std::uint32_t)data[at + 1] << 8) | data[at + 2] : 0;
}

std::uint32_t ImportBytes::u32le (std::uint64_t at) const noexcept
{
    if (!has (at, 4))
        return 0;

    return (std::uint32_t)data[at] | ((std::uint32_t)data[at + 1] << 8) | ((std::uint32_t)data[at + 2] << 16) |
           ((std::uint32_t)data[at + 3] << 24);
}

std::uint32_t ImportBytes::u32be (std::uint64_t at) const noexcept
{
    if (!has (at, 4))
        return 0;

    return ((std::uint32_t)data[at] << 24) | ((std::uint32_t)data[at + 1] << 16) | ((std::uint32_t)data[at + 2] << 8) |
           (std::uint32_t)data[at + 3];
}

size_t ImportBytes::textLength (std::uint64_t at, size_t count) const noexcept
{
    if (at >= length)
        return 0;

    const auto available = std::min<std::uint64_t> (count, length - at);
    size_t n = 0;

    while (n < available && data[at + n] != 0)
        ++n;

    return n;
}

juce::String ImportBytes::utf8Text (std::uint64_t at, size_t count) const
{
    const auto n = textLength (at, count);

    if (n == 0)
        return {};

    const auto* start = reinterpret_cast<const char*> (data + at);

    if (!juce::CharPointer_UTF8::isValidString (start, (int)n))
        return latin1Text (at, count);

    return juce::String::fromUTF8 (start, (int)n).trim();
}

juce::String ImportBytes::latin1Text (std::uint64_t at, size_t count) const
{
    const auto n = textLength (at, count);
    juce::String text;
    text.preallocateBytes (n * 2 + 1);

    for (size_t i = 0; i < n; ++i)
        text += (juce::juce_wchar)data[at + i];

    return text.trim();
}

bool loadWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    return library::readRegularFile (file, bytes);
}

juce::String fileBaseName (const juce::File& file)
{
    const auto name = file.getFullPathName().replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}
} // namespace orvella::engine
