#pragma once

#include "Model/SettingsEnums.h"

namespace orvella
{
/** One fade zone on a controller ("xfin_locc"/"xfin_hicc" or "xfout_locc"/"xfout_hicc"). */
struct CrossfadeZone
{
    bool enabled = false;
    int low = 0;
    int high = 0;
};

/** How a group or region fades in and out along its trigger controller. The same record is
    stored in the group settings, read into the compiled regions and followed by the voices.
    A plain value: copies are byte copies. */
struct ControllerCrossfade
{
    float percent = 30.0f; // width of the zones made around neighbouring ranges, 0..100
    CrossfadeCurve curve = CrossfadeCurve::Power;
    CrossfadeZone fadeIn{ false, 0, 0 };
    CrossfadeZone fadeOut{ false, 127, 127 };

    bool hasZones() const noexcept { return fadeIn.enabled || fadeOut.enabled; }
};

/** The level of the zones at a controller value (0..127, between steps for a high-resolution one):
    the fade-in share times the fade-out share, square-rooted unless the curve is Gain. A reversed or
    empty zone is a step. */
float crossfadeGain (const ControllerCrossfade& crossfade, float controllerValue) noexcept;
} // namespace orvella
