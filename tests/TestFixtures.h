#pragma once

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** The repository's tests/fixtures folder. The environment variable of the same name points the
    tests at another copy of it (the self-contained clone check runs them over a bare copy). */
inline juce::File testFixturesFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVELLA_TEST_FIXTURES", {});
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);
    return juce::File (ORVELLA_TEST_FIXTURES);
}
} // namespace orvella::test
