#pragma once

#include <array>
#include <vector>

namespace orvella
{
/** The instrument's microtuning: cents per pitch class (counted from the reference key) or,
    in per-note mode, per MIDI note. A plain value; the voices read it from the published
    instrument snapshot. */
struct MicrotuningScale
{
    std::array<double, 12> pitchClassCents {};
    std::array<double, 128> noteCents {};
    /** Degrees of the last imported Scala scale, kept for exporting it again; not stored in SFZ. */
    std::vector<double> degreeCents;
    int key = 60;
    bool enabled = false;
    bool perNote = false;

    /** True when some offset in use is further than 1e-4 cents from zero; ignores `enabled`. */
    bool isActive() const noexcept;

    /** The offset in cents of a MIDI note, 0 when tuning is off or inactive. Audio-thread safe. */
    double getNoteOffset (int note) const noexcept;
};
} // namespace orvella
