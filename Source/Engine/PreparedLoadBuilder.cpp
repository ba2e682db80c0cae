#include "Engine/PreparedLoadBuilder.h"

#include "Engine/InstrumentCompiler.h"
#include "Engine/SamplePathResolver.h"
#include "Model/FxRackOpcodes.h"
#include "Model/RuntimeSettingsFromDocument.h"

namespace orvella::engine
{
std::shared_ptr<GroupPlaybackState> buildGroupPlaybackState (const sfz::SfzDocument& document,
                                                             const PlaybackInstrument& instrument,
                                                             InstrumentPlaybackMode mode, bool applyModeDefaults)
{
    auto state = std::make_shared<GroupPlaybackState>();
    state->mode = mode;
    state->global = sfz::readGlobalSettings (document, mode, applyModeDefaults);

    if (mode == InstrumentPlaybackMode::Drums)
    {
        const auto settings = sfz::readNoteSettingsList (document, instrument, mode, applyModeDefaults);
        const auto& notes = instrument.structure.notes;

        for (size_t i = 0; i < notes.size() && i < settings.size(); ++i)
            state->notes.push_back ({ notes[i].note, settings[i], false });
    }
    else
    {
        const auto names = SampleStore::cleanGroupKeyList (instrument);
        const auto settings = sfz::readGroupSettingsList (document, instrument, names, mode, applyModeDefaults);

        for (int i = 0; i < names.size() && i < (int)settings.size(); ++i)
            state->groups.push_back ({ names[i], settings[(size_t)i], false });
    }

    return state;
}

BuiltLoad buildPreparedLoad (LoadRecipe recipe, SampleStore& store, const LoadBuildHooks& hooks)
{
    BuiltLoad result;
    auto document = std::move (recipe.document);
    // Group keys, group settings and group racks are all looked up through the groups this makes.
    document.ensureGroupBeforeRegions();

    if (recipe.extraSampleFolder.isDirectory() && !document.sections.empty())
        relinkMissingSamples (document, recipe.extraSampleFolder);

    const auto compiled =
        sfz::compileInstrument (document, recipe.mode, recipe.readWarnings, recipe.structureWarnings);
    result.compileWarnings = compiled.warnings;
    if (hooks.compiled && !hooks.compiled (compiled))
        return result;

    auto samples = store.loadInstrument (compiled, hooks.sampleProgress, recipe.previous, true, {});
    recipe.previous.reset();
    result.sampleWarnings = samples.warnings;

    if (samples.error.isNotEmpty() || samples.instrument == nullptr)
    {
        result.error = samples.error.isNotEmpty() ? samples.error : SampleStore::samplesNotFound;
        return result;
    }

    const auto& built = *samples.instrument;
    if (hooks.samplesLoaded)
        hooks.samplesLoaded (built);

    auto load = std::make_shared<PreparedSfzLoad>();
    load->useModeDefaults = recipe.useModeDefaults;
    load->fxState = sfz::readGlobalFxState (document);
    load->groupFxStates = sfz::readGroupFxStates (document, built.structure);
    load->groupState = buildGroupPlaybackState (document, built, recipe.mode, recipe.useModeDefaults);
    load->document = std::move (document);
    load->instrument = std::move (samples.instrument);
    result.load = std::move (load);
    return result;
}
} // namespace orvella::engine
