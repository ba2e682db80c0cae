#pragma once

#include "Document/SfzDocument.h"

#include <array>

namespace orvella::sfz
{
/** The controller numbers (0..130; 128..130 being SFZ's extended controllers) that a section's
    "_oncc"/"_cc" opcodes name, ascending and each once. Fixed size, no allocation. */
struct CcModulationIndex
{
    static constexpr int maxControllers = 131;

    explicit CcModulationIndex (const SfzSection& section);

    bool contains (int controller) const noexcept;

    const int* begin() const noexcept { return controllers.data(); }
    const int* end() const noexcept { return controllers.data() + count; }

    std::array<int, maxControllers> controllers {};
    int count = 0;
};
} // namespace orvella::sfz
