#pragma once

#include <juce_core/juce_core.h>

namespace orvella::desktop
{
inline constexpr const char* userManualFileName = "Orvella User Manual.html";

/** The manual shipped with a program file: beside it, in its bundle's Contents/Resources, or in the
    installed share/orvella (findShippedResource). */
juce::File userManualOfProgram (const juce::File& program);

/** The manual of the running program or plug-in; it may not exist. */
juce::File findUserManual();
} // namespace orvella::desktop
