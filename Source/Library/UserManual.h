#pragma once

#include <juce_core/juce_core.h>

namespace orvella::desktop
{
inline constexpr const char* userManualFileName = "Orvella User Manual.html";

/** The manual beside a program file, or for a plug-in inside a bundle (Contents/<arch>/file) in the
    bundle's Contents/Resources when it is not beside it. */
juce::File userManualOfProgram (const juce::File& program);

/** The manual of the running program or plug-in; it may not exist. */
juce::File findUserManual();
} // namespace orvella::desktop
