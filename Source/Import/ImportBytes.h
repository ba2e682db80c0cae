#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orvella::engine
{
/** Bounds-checked reads from the bytes of a file held in memory. Every read first asks `has`, so no offset,
    size or count taken from the file can read past its end; a read out of range gives 0 or "". */
class ImportBytes
{
public:
    ImportBytes() = default;
    ImportBytes (const void* dataIn, size_t sizeIn) noexcept
        : data (static_cast<const std::uint8_t*> (dataIn))
        , length (dataIn != nullptr ? sizeIn : 0)
    {
    }
    explicit ImportBytes (const juce::MemoryBlock& block) noexcept
        : ImportBytes (block.getData(), block.getSize())
    {
    }

    size_t size() const noexcept { return length; }

    /** True when `count` bytes start at `offset`; never overflows, whatever the two values. */
    bool has (std::uint64_t offset, std::uint64_t count) const noexcept
    {
        return offset <= length && count <= length - offset;
    }

    /** The bytes [offset, offset + count) as a view of their own, or an empty view when they are not all there. */
    ImportBytes slice (std::uint64_t offset, std::uint64_t count) const noexcept
    {
        return has (offset, count) ? ImportBytes (data + offset, (size_t)count) : ImportBytes();
    }

    const std::uint8_t* begin() const noexcept { return data; }

    std::uint8_t u8 (std::uint64_t at) const noexcept { return has (at, 1) ? data[at] : 0; }
    std::uint16_t u16le (std::uint64_t at) const noexcept;
    std::uint16_t u16be (std::uint64_t at) const noexcept;
    std::uint32_t u24be (std::uint64_t at) const noexcept;
    std::uint32_t u32le (std::uint64_t at) const noexcept;
    std::uint32_t u32be (std::uint64_t at) const noexcept;

    /** Up to `count` bytes from `at`, ending at the first zero byte, read as UTF-8 (invalid UTF-8 falls back
        to ISO 8859-1) and trimmed of white space. */
    juce::String utf8Text (std::uint64_t at, size_t count) const;
    /** The same, each byte an ISO 8859-1 character. */
    juce::String latin1Text (std::uint64_t at, size_t count) const;

private:
    size_t textLength (std::uint64_t at, size_t count) const noexcept;

    const std::uint8_t* data = nullptr;
    size_t length = 0;
};

/** Reads the whole file into memory; false when it cannot be read completely. */
bool loadWholeFile (const juce::File& file, juce::MemoryBlock& bytes);

/** The file's name without its extension as foreign formats name it: the text after the last "/" or "\" up to
    the last ".", or the whole name when no "." follows its first character. */
juce::String fileBaseName (const juce::File& file);
} // namespace orvella::engine
