#include "Library/UserManual.h"

namespace orvella::desktop
{
juce::File userManualOfProgram (const juce::File& program)
{
    const auto beside = program.getParentDirectory().getChildFile (userManualFileName);
    const auto contents = program.getParentDirectory().getParentDirectory();
    if (beside.existsAsFile() || contents.getFileName() != "Contents")
        return beside;
    const auto inBundle = contents.getChildFile ("Resources").getChildFile (userManualFileName);
    return inBundle.existsAsFile() ? inBundle : beside;
}

juce::File findUserManual()
{
    // In a plug-in this is the plug-in's own library, not the host program.
    return userManualOfProgram (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
} // namespace orvella::desktop
