#include "Library/ShippedResources.h"

#include <mutex>

namespace orvella::library
{
namespace
{
std::mutex overrideLock;
juce::File programOverride; // guarded by overrideLock

// PREFIX/share/orvella for a program in PREFIX/bin or a bundle in PREFIX/lib/vst3, else nothing.
juce::File installedDataFolder (const juce::File& program, const juce::File& bundle)
{
    juce::File prefix;

    if (bundle != juce::File())
    {
        const auto vst3 = bundle.getParentDirectory();

        if (vst3.getFileName() == "vst3" && vst3.getParentDirectory().getFileName() == "lib")
            prefix = vst3.getParentDirectory().getParentDirectory();
    }
    else if (program.getParentDirectory().getFileName() == "bin")
    {
        prefix = program.getParentDirectory().getParentDirectory();
    }

    return prefix == juce::File() ? juce::File() : prefix.getChildFile ("share").getChildFile ("orvella");
}
} // namespace

juce::Array<juce::File> getShippedResourceFolders (const juce::File& program)
{
    const auto folder = program.getParentDirectory();
    juce::Array<juce::File> folders { folder };

    const auto contents = folder.getParentDirectory();
    const bool inBundle = contents.getFileName() == "Contents";

    if (inBundle)
        folders.add (contents.getChildFile ("Resources"));

    const auto installed = installedDataFolder (program, inBundle ? contents.getParentDirectory() : juce::File());

    if (installed != juce::File())
        folders.add (installed);

    return folders;
}

juce::File findShippedResource (const juce::File& program, const juce::String& name)
{
    for (const auto& folder : getShippedResourceFolders (program))
        if (folder.getChildFile (name).exists())
            return folder.getChildFile (name);

    return program.getParentDirectory().getChildFile (name);
}

juce::File getRunningProgramFile()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);

        if (programOverride != juce::File())
            return programOverride;
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

void setRunningProgramFileOverride (const juce::File& program)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    programOverride = program;
}
} // namespace orvella::library
