#pragma once

#include <juce_core/juce_core.h>

namespace orvella::library
{
/** The files that ship with the program: the amplifier's "NAM models", the manual and the factory
    library. A build keeps them beside each program and in the VST3 bundle's Contents/Resources; an
    install keeps them once in PREFIX/share/orvella, which the programs in PREFIX/bin and the bundle in
    PREFIX/lib/vst3 find from where they are (a user install links the bundle's Resources to it).
    Stateless apart from the test override; any thread. */

inline constexpr const char* factoryLibraryFolderName = "factory-library";

/** Where a program file looks for a shipped file, best first: beside it; for a plug-in inside a bundle
    (Contents/<arch>/file) the bundle's Contents/Resources; PREFIX/share/orvella for a program in
    PREFIX/bin or a bundle in PREFIX/lib/vst3. */
juce::Array<juce::File> getShippedResourceFolders (const juce::File& program);

/** The first of those places that holds name (a file or a folder); name beside the program when none does. */
juce::File findShippedResource (const juce::File& program, const juce::String& name);

/** The running program's file; inside a host, the plug-in's own library rather than the host. */
juce::File getRunningProgramFile();

/** Stands in for the running program's file; an empty File goes back to the real one. For tests. */
void setRunningProgramFileOverride (const juce::File& program);
} // namespace orvella::library
