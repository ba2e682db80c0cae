#pragma once

#include "FX/FxState.h"
#include "Model/GroupRuntimeSettings.h"

#include <array>
#include <map>

namespace orvella
{
/** The defaults of one playback mode: the instrument's global record, the record every group
    (Tone) or drum note (Drums) starts from, the three effect racks and, for Drums, the four send
    levels of each MIDI note. An owned value. */
struct ModeDefaults
{
    using SendLevels = std::array<float, 4>;

    /** Built-in records, empty racks and no drum sends, whatever the mode. */
    ModeDefaults() { fxState.reset(); }

    /** The built-in defaults of a playback mode: 1 Drums, any other value Tone. */
    explicit ModeDefaults (int mode);

    GroupRuntimeSettings globalSettings;
    GroupRuntimeSettings groupSettings;
    fx::FxState fxState;
    std::map<int, SendLevels> drumNoteSends;
};
} // namespace orvella
