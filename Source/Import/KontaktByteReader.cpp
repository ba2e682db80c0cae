#include "Import/KontaktByteReader.h"

#include <cstring>

namespace orvella::engine
{
template <typename T> bool KontaktByteReader::readLittleEndian (T& out) noexcept
{
    if (remaining() < sizeof (T))
        return false;

    T value = 0;
    for (size_t i = 0; i < sizeof (T); ++i)
        value |= (T)((T)data[position + i] << (8 * i));
    out = value;
    position += sizeof (T);
    return true;
}

bool KontaktByteReader::readU8 (std::uint8_t& out) noexcept
{
    return readLittleEndian (out);
}

bool KontaktByteReader::readU16 (std::uint16_t& out) noexcept
{
    return readLittleEndian (out);
}

bool KontaktByteReader::readU32 (std::uint32_t& out) noexcept
{
    return readLittleEndian (out);
}

bool KontaktByteReader::readU64 (std::uint64_t& out) noexcept
{
    return readLittleEndian (out);
}

bool KontaktByteReader::readF32 (float& out) noexcept
{
    std::uint32_t bits = 0;
    if (!readU32 (bits))
        return false;
    std::memcpy (&out, &bits, sizeof (out));
    return true;
}

bool KontaktByteReader::skip (std::uint64_t count) noexcept
{
    if (count > remaining())
        return false;
    position += (size_t)count;
    return true;
}

bool KontaktByteReader::subReader (std::uint64_t count, KontaktByteReader& out) noexcept
{
    if (count > remaining())
        return false;
    out = KontaktByteReader (data + position, (size_t)count);
    position += (size_t)count;
    return true;
}

KontaktByteReader KontaktByteReader::rest() noexcept
{
    KontaktByteReader out (data + position, remaining());
    position = length;
    return out;
}
} // namespace orvella::engine
