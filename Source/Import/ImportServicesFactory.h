#pragma once

#include "Engine/SamplerEngine.h"
#include "Engine/SampleStore.h"
#include "Import/ImportPreparation.h"

namespace orvella::engine
{
/** The import steps run by the real compiler, the given sample store and the document's settings
    readers. The store must outlive the services and serve only the thread that runs the import. */
ImportServices makeImportServices (SampleStore& store);

/** The SoundFont 2 import of one preset as an engine runs it, with the real services. */
SamplerEngine::ImportPreparer makeSf2ImportPreparer (const juce::File& file, int presetIndex);

/** Any thread: prepares a SoundFont 2 preset for the engine without changing it. */
PreparedImport prepareSf2Import (const SamplerEngine& engine, const juce::File& file, int presetIndex,
                                 const LoadProgressFunction& progress);
/** Message thread: prepares and installs a SoundFont 2 preset; a failure changes nothing. */
bool loadSf2Preset (SamplerEngine& engine, const juce::File& file, int presetIndex, juce::String* nameOut,
                    juce::String* error, juce::String* warningsOut, LoadProgressFunction progress);
} // namespace orvella::engine
