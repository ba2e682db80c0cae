#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvella::engine
{
/** Progress of a load or import, passed to a progress function; an empty function means no reports. */
struct LoadProgress
{
    double fraction = 0.0; // 0..1
    juce::String stage;    // shown to the user
};

using LoadProgressFunction = std::function<void (const LoadProgress&)>;
} // namespace orvella::engine
