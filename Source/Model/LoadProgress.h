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

/** Stages every load and import passes through. */
namespace load_texts
{
inline const juce::String compiling = "Compiling regions";
inline const juce::String preparingSamples = "Preparing samples";
} // namespace load_texts
} // namespace orvella::engine
