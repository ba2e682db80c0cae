#include "Import/ImportServicesFactory.h"

#include "Engine/InstrumentCompiler.h"
#include "Model/RuntimeSettingsFromDocument.h"

namespace orvella::engine
{
ImportServices makeImportServices (SampleStore& store)
{
    ImportServices services;

    services.compile = [] (const sfz::SfzDocument& document, InstrumentPlaybackMode mode, const juce::String& warnings,
                           bool structureWarnings)
    { return sfz::compileInstrument (document, mode, warnings, structureWarnings); };

    services.loadSamples = [&store] (const CompiledInstrument& compiled, const LoadProgressFunction& progress,
                                     std::vector<ImportedSampleRecord> records)
    {
        std::vector<SampleStore::MemorySample> memory;
        memory.reserve (records.size());

        for (auto& record : records)
            memory.push_back (
                { record.path, std::move (record.audio), record.sampleRate, std::move (record.pcm), record.keptFrame });

        // Nothing is reused from the playing instrument and every sample must load.
        auto result = store.loadInstrument (compiled, progress, nullptr, false, std::move (memory));
        return ImportServices::LoadedSamples{ std::move (result.instrument), result.error, result.warnings };
    };

    services.readGlobalSettings = [] (const sfz::SfzDocument& document, InstrumentPlaybackMode mode, bool defaults)
    { return sfz::readGlobalSettings (document, mode, defaults); };

    services.readGroupSettings = [] (const sfz::SfzDocument& document, const PlaybackInstrument& instrument,
                                     const juce::StringArray& names, InstrumentPlaybackMode mode, bool defaults)
    { return sfz::readEachGroupSettings (document, instrument, names, mode, defaults); };

    // Note settings exist only for drum kits, with their drum sends.
    services.readNoteSettings =
        [] (const sfz::SfzDocument& document, const PlaybackInstrument& instrument, int note, bool defaults)
    { return sfz::readNoteSettings (document, instrument, note, InstrumentPlaybackMode::Drums, defaults); };

    return services;
}

SamplerEngine::ImportPreparer makeImportPreparer (juce::String firstStage, std::function<ImportConversion()> convert)
{
    return [firstStage = std::move (firstStage), convert = std::move (convert)] (SampleStore& jobStore,
                                                                                 const LoadProgressFunction& progress)
    { return prepareImport (firstStage, convert, makeImportServices (jobStore), progress); };
}

SamplerEngine::ImportPreparer makeSf2ImportPreparer (const juce::File& file, int presetIndex)
{
    return makeImportPreparer (import_texts::sf2FirstStage,
                               [file, presetIndex] { return convertSf2ForImport (file, presetIndex); });
}

SamplerEngine::ImportPreparer makeExsImportPreparer (const juce::File& file)
{
    return makeImportPreparer (import_texts::exsFirstStage, [file] { return convertExsForImport (file); });
}

SamplerEngine::ImportPreparer makeKmpImportPreparer (const juce::Array<juce::File>& files)
{
    return makeImportPreparer (import_texts::kmpFirstStage, [files] { return convertKmpForImport (files); });
}

SamplerEngine::ImportPreparer makeYamahaImportPreparer (const juce::File& file)
{
    return makeImportPreparer (import_texts::yamahaFirstStage, [file] { return convertYamahaForImport (file); });
}

SamplerEngine::ImportPreparer makeDecentSamplerImportPreparer (const juce::File& file)
{
    return makeImportPreparer (import_texts::decentSamplerFirstStage,
                               [file] { return convertDecentSamplerForImport (file); });
}

SamplerEngine::ImportPreparer makeKontaktImportPreparer (const juce::File& file)
{
    return makeImportPreparer (import_texts::kontaktFirstStage, [file] { return convertKontaktForImport (file); });
}

PreparedImport prepareSf2Import (const SamplerEngine& engine, const juce::File& file, int presetIndex,
                                 const LoadProgressFunction& progress)
{
    return engine.prepareImport (makeSf2ImportPreparer (file, presetIndex), progress);
}

bool loadSf2Preset (SamplerEngine& engine, const juce::File& file, int presetIndex, juce::String* nameOut,
                    juce::String* error, juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeSf2ImportPreparer (file, presetIndex), nameOut, error, warningsOut,
                              std::move (progress));
}

bool loadExsInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut, juce::String* error,
                        juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeExsImportPreparer (file), nameOut, error, warningsOut, std::move (progress));
}

bool loadKmpFiles (SamplerEngine& engine, const juce::Array<juce::File>& files, juce::String* nameOut,
                   juce::String* error, juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeKmpImportPreparer (files), nameOut, error, warningsOut, std::move (progress));
}

bool loadYamahaInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut, juce::String* error,
                           juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeYamahaImportPreparer (file), nameOut, error, warningsOut, std::move (progress));
}

bool loadDecentSamplerPreset (SamplerEngine& engine, const juce::File& file, juce::String* nameOut,
                              juce::String* errorOut, juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeDecentSamplerImportPreparer (file), nameOut, errorOut, warningsOut,
                              std::move (progress));
}

bool loadKontaktInstrument (SamplerEngine& engine, const juce::File& file, juce::String* nameOut,
                            juce::String* errorOut, juce::String* warningsOut, LoadProgressFunction progress)
{
    return engine.loadImport (makeKontaktImportPreparer (file), nameOut, errorOut, warningsOut, std::move (progress));
}
} // namespace orvella::engine
