#include "Library/UserManual.h"

#include "Library/ShippedResources.h"

namespace orvella::desktop
{
juce::File userManualOfProgram (const juce::File& program)
{
    return library::findShippedResource (program, userManualFileName);
}

juce::File findUserManual()
{
    return userManualOfProgram (library::getRunningProgramFile());
}
} // namespace orvella::desktop
