#include "Import/ImportPreparation.h"

#include "Import/ExsConversion.h"
#include "Import/ImportDocumentCleanup.h"
#include "Import/KmpConversion.h"
#include "Import/YamahaConversion.h"
#include "Import/DecentSamplerPreset.h"
#include "Import/KontaktInstrumentReader.h"

namespace orvella::engine
{
namespace
{
void report (const LoadProgressFunction& progress, double fraction, const juce::String& stage)
{
    if (progress)
        progress ({ fraction, stage });
}

/** The instrument's group names, trimmed, blank ones left out. */
juce::StringArray groupNamesOf (const PlaybackInstrument& instrument)
{
    juce::StringArray names;

    for (const auto& name : instrument.groupNames)
        if (name.trim().isNotEmpty())
            names.add (name.trim());

    return names;
}

PreparedImport prepareImportSteps (const juce::String& firstStage, const std::function<ImportConversion()>& convert,
                                   const ImportServices& services, const LoadProgressFunction& progress)
{
    PreparedImport prepared;

    report (progress, 0.03, firstStage);
    auto conversion = convert();

    // Whatever the conversion wrote beside the instrument goes again unless the import succeeds.
    struct RemoveUnlessKept
    {
        ~RemoveUnlessKept()
        {
            if (!kept)
                removeWrittenFiles (files);
        }
        juce::StringArray files;
        bool kept = false;
    } written{ conversion.converted.writtenFiles };

    if (conversion.converted.error.isNotEmpty())
    {
        prepared.error = conversion.converted.error;
        prepared.warnings = conversion.converted.warnings;
        return prepared;
    }

    prepared.name = conversion.converted.name;
    prepared.mode = conversion.mode;
    report (progress, 0.18, import_texts::compiling);

    prepared.document = conversion.converted.document;
    removeRegionsWithoutSample (prepared.document);

    const auto compiled = services.compile (prepared.document, prepared.mode, conversion.converted.warnings, true);

    report (progress, 0.26, import_texts::preparingSamples);

    LoadProgressFunction forward;

    if (progress)
        forward = [&progress] (const LoadProgress& p) { progress ({ 0.26 + 0.7 * p.fraction, p.stage }); };

    auto loaded = services.loadSamples (compiled, forward, std::move (conversion.samples));

    if (loaded.error.isNotEmpty() || loaded.instrument == nullptr)
    {
        prepared.error = loaded.error;
        prepared.warnings = compiled.warnings + loaded.warnings;
        return prepared;
    }

    auto state = std::make_shared<GroupPlaybackState>();
    state->mode = prepared.mode;
    prepared.useModeDefaults = true;
    prepared.globalSettings = services.readGlobalSettings (prepared.document, prepared.mode, true);
    state->global = prepared.globalSettings;

    const auto& instrument = *loaded.instrument;

    if (prepared.mode == InstrumentPlaybackMode::Drums)
    {
        for (const auto& note : instrument.structure.notes)
            state->notes.push_back (
                { note.note, services.readNoteSettings (prepared.document, instrument, note.note, true), false });
    }
    else
    {
        const auto names = groupNamesOf (instrument);
        auto settings = services.readGroupSettings (prepared.document, instrument, names, prepared.mode, true);

        for (int i = 0; i < names.size() && (size_t)i < settings.size(); ++i)
            state->groups.push_back ({ names[i], std::move (settings[(size_t)i]), false });
    }

    prepared.instrument = std::move (loaded.instrument);
    prepared.groupState = std::move (state);
    prepared.warnings = compiled.warnings + loaded.warnings;
    prepared.success = true;
    written.kept = true;
    report (progress, 1.0, import_texts::ready);
    return prepared;
}

} // namespace

std::vector<ImportedSampleRecord> makeSf2SampleRecords (const ImportedInstrument& instrument)
{
    const auto folder = juce::File (instrument.document.sourcePath).getParentDirectory().getChildFile ("Samples");

    std::vector<ImportedSampleRecord> records;
    records.reserve (instrument.samples.size());

    for (const auto& sample : instrument.samples)
        records.push_back ({ folder.getChildFile (sample.fileName).getFullPathName(),
                             {},
                             (double)sample.sampleRate,
                             sample.frames,
                             sample.loopStart });

    return records;
}

PreparedImport prepareImport (const juce::String& firstStage, const std::function<ImportConversion()>& convert,
                              const ImportServices& services, const LoadProgressFunction& progress)
{
    try
    {
        return prepareImportSteps (firstStage, convert, services, progress);
    }
    catch (const std::bad_alloc&)
    {
        PreparedImport failed;
        failed.error = import_texts::outOfMemory;
        return failed;
    }
}

ImportConversion convertSf2ForImport (const juce::File& file, int presetIndex)
{
    auto result = importSf2PresetAsSfz (file, presetIndex);

    ImportConversion conversion;
    conversion.converted.error = result.error;
    conversion.converted.warnings = result.warnings;

    if (result.error.isEmpty())
    {
        conversion.converted.name = result.instrument.name;
        conversion.mode = result.instrument.kind;
        conversion.samples = makeSf2SampleRecords (result.instrument);
        conversion.converted.document = std::move (result.instrument.document);
    }

    return conversion;
}

ImportConversion convertExsForImport (const juce::File& file)
{
    ImportConversion conversion;
    conversion.converted = convertExsInstrumentToSfz (file); // nothing beyond the plain document
    return conversion;
}

ImportConversion convertKmpForImport (const juce::Array<juce::File>& files)
{
    auto result = convertKmpFiles (files);

    ImportConversion conversion;
    conversion.samples = std::move (result.samples);
    conversion.converted = std::move (static_cast<ConvertedDocument&> (result));
    return conversion;
}

ImportConversion convertYamahaForImport (const juce::File& file)
{
    ImportConversion conversion;
    conversion.converted = convertYamahaInstrumentToSfz (file);
    return conversion;
}

ImportConversion convertDecentSamplerForImport (const juce::File& file)
{
    ImportConversion conversion;
    conversion.converted = convertDecentSamplerPreset (file);
    return conversion;
}

ImportConversion convertKontaktForImport (const juce::File& file)
{
    ImportConversion conversion;
    conversion.converted = convertKontaktInstrumentToSfz (file);
    return conversion;
}

PreparedImport prepareSf2Import (const juce::File& file, int presetIndex, const ImportServices& services,
                                 const LoadProgressFunction& progress)
{
    return prepareImport (
        import_texts::sf2FirstStage, [&] { return convertSf2ForImport (file, presetIndex); }, services, progress);
}
} // namespace orvella::engine
