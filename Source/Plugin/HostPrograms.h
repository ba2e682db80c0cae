#pragma once

#include "Engine/PreparedProgramCache.h"
#include "Samples/HostProgramPreparation.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvella::engine
{
namespace host_preload
{
struct HostPrograms
{
    std::vector<PreloadProgram> programs;
    juce::StringArray samples; // unique sample paths of every readable program, in order of use
};

/** Reads the Orvella states in the host's program files (slot states, possibly inside a VST3
    wrapper), resolving stored instrument and sample paths against the four roots. */
HostPrograms readHostPrograms (const juce::Array<juce::File>& programFiles, const juce::File& userResourceRoot,
                               const juce::File& factoryResourceRoot, const juce::File& factoryLibraryFolder,
                               const juce::File& userLibraryFolder);
} // namespace host_preload

/** The program preloading the plug-in installs in the sample pool: reads the host's programs and
    prepares them into the process-wide prepared-program cache. */
std::shared_ptr<HostProgramPreparation> makeHostProgramPreparation();
} // namespace orvella::engine
