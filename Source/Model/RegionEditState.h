#pragma once

#include "Model/ControllerCrossfade.h"
#include "Model/SettingsEnums.h"

#include <juce_core/juce_core.h>

namespace orvella
{
/** The editable view of one region, as the region table and the region edits use it.
    The defaults describe a region that has no record yet. */
struct RegionEditState
{
    int regionIndex = -1; // -1: describes no region
    int centerKey = 60;
    juce::String name;
    int keyLow = 0;
    int keyHigh = 127;
    int velocityLow = 1;
    int velocityHigh = 127;
    double volume = 0.0; // dB
    double pan = 0.0;    // -100..100
    double tune = 0.0;   // cents
    int offset = 0;      // frames
    int roundRobinPosition = 0;
    int ccNumber = -1; // -1: no controller range
    int ccLow = 0;
    int ccHigh = 127;
    ControllerCrossfade crossfade;
    juce::String samplePath;
    bool sampleMissing = false;
};
} // namespace orvella
