#include "Import/FastLzDecoder.h"

#include <cstring>

namespace orvella::engine
{
namespace
{
constexpr size_t level2FarMarker = 8191; // short distance field all ones: a 16-bit distance follows

class Output
{
public:
    Output (juce::MemoryBlock& blockIn, size_t maxIn)
        : block (blockIn)
        , maximum (maxIn)
    {
        block.setSize (0);
    }

    bool reserve (size_t extra)
    {
        if (extra > maximum - written)
            return false;

        const auto needed = written + extra;
        if (needed > block.getSize())
        {
            size_t capacity = juce::jmax ((size_t)64, block.getSize());
            while (capacity < needed)
                capacity *= 2;
            block.setSize (juce::jmin (capacity, maximum), false);
        }
        return true;
    }

    std::uint8_t* end() noexcept { return static_cast<std::uint8_t*> (block.getData()) + written; }
    size_t size() const noexcept { return written; }
    void advance (size_t count) noexcept { written += count; }
    void finish() { block.setSize (written, false); }

private:
    juce::MemoryBlock& block;
    size_t maximum;
    size_t written = 0;
};
} // namespace

bool decodeFastLz (const std::uint8_t* input, size_t inputSize, size_t maxOutputSize, juce::MemoryBlock& output)
{
    Output out (output, maxOutputSize);

    if (input == nullptr || inputSize == 0)
        return false;

    const auto level = input[0] >> 5;
    if (level > 1)
        return false;

    const bool levelTwo = level == 1;
    size_t ip = 0;
    // The first instruction is always a literal run; its top bits carry the level.
    size_t control = input[ip++] & 31u;

    for (;;)
    {
        if (control < 32)
        {
            const auto count = control + 1;
            if (count > inputSize - ip || !out.reserve (count))
                return false;

            std::memcpy (out.end(), input + ip, count);
            out.advance (count);
            ip += count;
        }
        else
        {
            size_t length = (control >> 5) - 1;
            size_t distance = (control & 31u) << 8;

            if (length == 6)
            {
                if (levelTwo)
                {
                    for (;;)
                    {
                        if (ip >= inputSize)
                            return false;
                        const auto code = input[ip++];
                        length += code;
                        if (code != 255)
                            break;
                    }
                }
                else
                {
                    if (ip >= inputSize)
                        return false;
                    length += input[ip++];
                }
            }

            if (ip >= inputSize)
                return false;
            const auto low = input[ip++];
            distance += low;

            if (levelTwo && low == 255 && (control & 31u) == 31u)
            {
                if (inputSize - ip < 2)
                    return false;
                distance = level2FarMarker + (((size_t)input[ip] << 8) | input[ip + 1]);
                ip += 2;
            }

            distance += 1;
            length += 3;

            if (distance > out.size() || !out.reserve (length))
                return false;

            // A match may overlap what it writes (distance 1 repeats one byte): then byte by byte.
            auto* to = out.end();
            const auto* from = to - distance;
            if (distance >= length)
                std::memcpy (to, from, length);
            else
                for (size_t i = 0; i < length; ++i)
                    to[i] = from[i];
            out.advance (length);
        }

        if (ip >= inputSize)
            break;
        control = input[ip++];
    }

    out.finish();
    return true;
}
} // namespace orvella::engine
