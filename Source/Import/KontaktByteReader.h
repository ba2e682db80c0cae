#pragma once

#include <cstddef>
#include <cstdint>

namespace orvella::engine
{
/** A little-endian cursor over bytes it does not own. Every read checks what remains first; a failed
    read returns false and leaves the position where it was. */
class KontaktByteReader
{
public:
    KontaktByteReader() = default;
    KontaktByteReader (const void* dataIn, size_t sizeIn) noexcept
        : data (static_cast<const std::uint8_t*> (dataIn))
        , length (dataIn != nullptr ? sizeIn : 0)
    {
    }

    size_t remaining() const noexcept { return length - position; }
    size_t getPosition() const noexcept { return position; }
    const std::uint8_t* current() const noexcept { return data + position; }

    bool readU8 (std::uint8_t& out) noexcept;
    bool readU16 (std::uint16_t& out) noexcept;
    bool readU32 (std::uint32_t& out) noexcept;
    bool readU64 (std::uint64_t& out) noexcept;
    bool readF32 (float& out) noexcept;
    bool skip (std::uint64_t count) noexcept;

    /** A reader over the next `count` bytes; this reader moves past them. */
    bool subReader (std::uint64_t count, KontaktByteReader& out) noexcept;

    /** A reader over everything left; this reader is then at its end. */
    KontaktByteReader rest() noexcept;

private:
    template <typename T> bool readLittleEndian (T& out) noexcept;

    const std::uint8_t* data = nullptr;
    size_t length = 0;
    size_t position = 0;
};
} // namespace orvella::engine
