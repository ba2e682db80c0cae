#pragma once

#include "Model/GroupSoundSettings.h"

#include <array>

namespace orvella
{
/** The values of one sound-editor section (amplitude, filter or pitch): its knobs, envelope and routes. */
struct EditorSectionState
{
    std::array<double, 5> values{}; // four knobs and the option value
    GroupSoundSettings::EditorEnvelope envelope;
    GroupSoundSettings::EditorMatrix routes; // six empty routes
    int choice = 1;                          // the section's trailing choice (its filter or mode item)
    bool modeFlag = true;
};
} // namespace orvella
