#include "Import/KontaktByteReader.h"

#include <cstring>

namespace orvella::engine
{
namespace
{
template <typename T> T littleEndian (const std::uint8_t* p) noexcept
{
    T value = 0;
    for (size_t i = 0; i < sizeof (T); ++i)
        value |= (T)((T)p[i] << (8 * i));
    return value;
}
} // namespace

bool KontaktByteReader::readU8 (std::uint8_t& out) noexcept
{
    if (remaining() < 1)
        return false;
    out = data[position++];
    return true;
}

bool KontaktByteReader::readU16 (std::uint16_t& out) noexcept
{
    if (remaining() < 2)
        return false;
    out = littleEndian<std::uint16_t> (data + position);
    position += 2;
    return true;
}

bool KontaktByteReader::readU32 (std::uint32_t& out) noexcept
{
    if (remaining() < 4)
        return false;
    out = littleEndian<std::uint32_t> (data + position);
    position += 4;
    return true;
}

bool KontaktByteReader::readU64 (std::uint64_t& out) noexcept
{
    if (remaining() < 8)
        return false;
    out = littleEndian<std::uint64_t> (data + position);
    position += 8;
    return true;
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
