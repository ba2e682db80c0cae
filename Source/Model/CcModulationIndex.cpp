#include "Model/CcModulationIndex.h"

#include <algorithm>

namespace orvella::sfz
{
CcModulationIndex::CcModulationIndex (const SfzSection& section)
{
    std::array<bool, maxControllers> used {};

    for (const auto& opcode : section.opcodes)
    {
        int at = opcode.name.indexOf ("_oncc");
        int length = 5;

        if (at < 0)
        {
            at = opcode.name.indexOf ("_cc");
            length = 3;
        }

        if (at < 0)
            continue;

        const auto digits = opcode.name.substring (at + length);
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
            continue; // names like xf_cccurve

        int number = 0;
        for (auto c : digits)
            number = std::min (number * 10 + (int) (c - '0'), maxControllers); // no overflow on long runs

        if (number < maxControllers)
            used[(size_t) number] = true;
    }

    for (int cc = 0; cc < maxControllers; ++cc)
        if (used[(size_t) cc])
            controllers[(size_t) count++] = cc;
}

bool CcModulationIndex::contains (int controller) const noexcept
{
    return std::binary_search (begin(), end(), controller);
}
} // namespace orvella::sfz
