#pragma once

#include "Engine/SamplerEngine.h"
#include "Engine/SampleStore.h"
#include "Import/ImportPreparation.h"

namespace orvella::engine
{
/** The import steps run by the real compiler, the given sample store and the document's settings
    readers. The store must outlive the services and serve only the thread that runs the import. */
ImportServices makeImportServices (SampleStore& store);

/** The one import step every format runs: reports (0.03, firstStage), converts, then compiles, loads and
    prepares the result with the real services and the engine's job store. */
SamplerEngine::ImportPreparer makeImportPreparer (juce::String firstStage, std::function<ImportConversion()> convert);

/** The imports as an engine runs them, with the real services. */
SamplerEngine::ImportPreparer makeSf2ImportPreparer (const juce::File& file, int presetIndex);
SamplerEngine::ImportPreparer makeExsImportPreparer (const juce::File& file);
SamplerEngine::ImportPreparer makeKmpImportPreparer (const juce::Array<juce::File>& files);
SamplerEngine::ImportPreparer makeYamahaImportPreparer (const juce::File& file);
SamplerEngine::ImportPreparer makeDecentSamplerImportPreparer (const juce::File& file);
SamplerEngine::ImportPreparer makeKontaktImportPreparer (const juce::File& file);

/** Any thread: prepares a SoundFont 2 preset for the engine without changing it. */
PreparedImport prepareSf2Import (const SamplerEngine& engine, const juce::File& file, int presetIndex,
                                 const LoadProgressFunction& progress);
/** Message thread: prepare and install an import in the engine; a failure changes nothing. */
bool loadSf2Preset (SamplerEngine& engine, const juce::File& file, int presetIndex, juce::String* nameOut,
                    juce::String* error, juce::String* warningsOut, LoadProgressFunction progress);
bool loadExsInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut, juce::String* error,
                        juce::String* warningsOut, LoadProgressFunction progress);
bool loadKmpFiles (SamplerEngine& engine, const juce::Array<juce::File>& files, juce::String* nameOut,
                   juce::String* error, juce::String* warningsOut, LoadProgressFunction progress);
bool loadYamahaInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut, juce::String* error,
                           juce::String* warningsOut, LoadProgressFunction progress);
bool loadDecentSamplerPreset (SamplerEngine& engine, const juce::File& file, juce::String* nameOut,
                              juce::String* errorOut, juce::String* warningsOut, LoadProgressFunction progress);
bool loadKontaktInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut,
                            juce::String* errorOut, juce::String* warningsOut, LoadProgressFunction progress);
} // namespace orvella::engine
