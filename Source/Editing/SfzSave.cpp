#include "Editing/SfzSave.h"

#include "Document/SfzWriter.h"
#include "Editing/SfzSampleExport.h"
#include "Library/LibraryFileAccess.h"

namespace orvella::sfz
{
namespace
{
juce::File withSfzExtension (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".sfz") ? file : file.withFileExtension (".sfz");
}

void setError (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
}

bool store (SfzDocument& built, const juce::String& title, const juce::File& target, SfzDocument& document,
            juce::String* error)
{
    setError (error, {});

    if (built.sections.empty())
    {
        setError (error, SfzWriterMessages::noDocument);
        return false;
    }

    if (!storeSfzText (serialiseSfz (built, title), target))
    {
        setError (error, SfzWriterMessages::couldNotWrite);
        return false;
    }

    built.sourcePath = target.getFullPathName();
    document = std::move (built);
    return true;
}
} // namespace

namespace
{
enum class SaveKind
{
    exportWithSamples,
    save
};

bool buildAndStore (SaveKind kind, const juce::File& destination, SfzDocument& document,
                    const engine::PlaybackInstrument* instrument, const engine::GroupPlaybackState* state,
                    const fx::FxState& fxState, juce::String* error,
                    const std::map<juce::String, fx::FxState>* groupFxStates,
                    const InstrumentStructureWriter& writeStructure)
{
    setError (error, {});

    SfzDocument built;
    juce::String title;
    std::vector<int> regionOrder;
    buildDocumentForSave (document, instrument, state, fxState, built, title, regionOrder, groupFxStates,
                          writeStructure);

    const auto target = withSfzExtension (destination);
    const bool exporting = kind == SaveKind::exportWithSamples;

    if (library::isFactoryLibraryPath (target))
    {
        setError (error, exporting ? SfzSaveMessages::factoryReadOnlyExport : SfzSaveMessages::factoryReadOnlySave);
        return false;
    }

    const bool samplesReady = exporting ? exportSamplesForDocument (built, instrument, regionOrder, target, error)
                                        : prepareDocumentForSave (built, instrument, regionOrder, target, error);
    if (!samplesReady)
        return false;

    return store (built, title, target, document, error);
}
} // namespace

bool exportSfz (const juce::File& destination, SfzDocument& document, const engine::PlaybackInstrument* instrument,
                const engine::GroupPlaybackState* state, const fx::FxState& fxState, juce::String* error,
                const std::map<juce::String, fx::FxState>* groupFxStates,
                const InstrumentStructureWriter& writeStructure)
{
    return buildAndStore (SaveKind::exportWithSamples, destination, document, instrument, state, fxState, error,
                          groupFxStates, writeStructure);
}

bool saveSfz (const juce::File& targetFile, SfzDocument& document, const engine::PlaybackInstrument* instrument,
              const engine::GroupPlaybackState* state, const fx::FxState& fxState, juce::String* error,
              const std::map<juce::String, fx::FxState>* groupFxStates, const InstrumentStructureWriter& writeStructure)
{
    return buildAndStore (SaveKind::save, targetFile, document, instrument, state, fxState, error, groupFxStates,
                          writeStructure);
}
} // namespace orvella::sfz
