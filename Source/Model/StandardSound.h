#pragma once

#include "Model/GroupRuntimeSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvella
{
/** How one region of a file Orvella did not write sounds, as the SFZ format defines it, beyond what
    the region's own level, envelope and filter fields and its group's settings hold. Filled only for
    such regions (`used`); an Orvella region leaves it empty and pays nothing for it. Built by the
    compiler, read by the group settings and by the voice at note-on. */
struct StandardSound
{
    /** The format's filter types; the model's FilterType holds the nearest one it can play. */
    enum class FilterKind : std::uint8_t
    {
        none,
        lowPass1,
        lowPass2,
        lowPass4,
        lowPass6,
        highPass1,
        highPass2,
        highPass4,
        highPass6,
        bandPass1,
        bandPass2,
        bandReject1,
        bandReject2,
        allPass1,
        peak2,
        lowShelf,
        highShelf,
        parametric
    };

    /** One "amp_velcurve_N" point: the amplitude (0..1) at a velocity. */
    struct VelocityPoint
    {
        int velocity = 0;
        float amplitude = 0.0f;
    };

    bool used = false;

    // Level as the region's opcodes give it, before it is split between the group and the region.
    double volumeDb = 0.0; // volume, the level volumes and the amplitudes in dB
    double pan = 0.0;      // -100..100
    double width = 100.0;  // -100..100
    double position = 0.0; // -100..100
    double velocityTrack = 100.0;              // "amp_veltrack", percent
    std::vector<VelocityPoint> velocityCurve; // sorted by velocity; empty: the format's curve
    double ampKeytrackDb = 0.0;               // dB per key from ampKeycenter
    int ampKeycenter = 60;
    double ampStart = 0.0; // the amplitude envelope's start level, 0..1

    // Filters: the type as the file names it and what the model's filter record has no place for.
    std::array<FilterKind, 2> filterKinds{};
    std::array<double, 2> filterGainDb{}; // peak and shelf gain
};
} // namespace orvella
