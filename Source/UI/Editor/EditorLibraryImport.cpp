#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Document/SfzGroupKeys.h"
#include "Document/SfzReader.h"
#include "Engine/SamplerEngineEdits.h"
#include "Library/LibraryFileAccess.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupSettingsOpcodes.h"
#include "Model/PortamentoOpcodes.h"
#include "UI/Editor/InstrumentFileKinds.h"

namespace orvella::ui
{
namespace
{
/** An imported group plays without its source's glide. */
void removeImportedPortamento (GroupRuntimeSettings& settings)
{
    const GroupRuntimeSettings defaults;
    settings.portamentoMs = defaults.portamentoMs;
    settings.portamentoType = defaults.portamentoType;
    settings.portamentoVelocityMode = defaults.portamentoVelocityMode;
    settings.portamentoReferenceManual = defaults.portamentoReferenceManual;
    settings.portamentoReferenceMs = defaults.portamentoReferenceMs;
    settings.portamentoMode = defaults.portamentoMode;
    settings.portamentoCurve = defaults.portamentoCurve;
    settings.portamentoLimit = defaults.portamentoLimit;
    settings.portamentoVelocityTimeDepth = defaults.portamentoVelocityTimeDepth;
    for (auto& route : settings.pitchMatrix)
        if (route.destination == ModulationDestination::PortamentoTime)
            route = {};
}

std::optional<sfz::SfzGroupClipboardSnapshot> drumNoteSnapshot (const sfz::SfzDocument& document, int note)
{
    auto snapshot = sfz::makeGroupClipboardSnapshot (document, "Note " + juce::String (note));
    if (!snapshot || snapshot->regions.empty())
        return std::nullopt;
    return snapshot;
}
} // namespace

void OrvellaAudioProcessorEditor::importGroupFromLibraryFile (const juce::File& file, const juce::String& chosenName,
                                                              bool wholeFile)
{
    if (mainView == nullptr)
        return;
    const auto read = sfz::readSfzFile (file.getFullPathName());
    if (read.error.isNotEmpty())
        return;

    // The picker offers labels: the group is found by its label, even one that reads as a number ("808").
    juce::String selector = chosenName;
    if (!wholeFile)
    {
        int number = 0;
        for (const auto& section : read.document.sections)
            if (section.type == sfz::SfzSectionType::Group)
            {
                ++number;
                if (section.getOpcode ("group_label").trim() == chosenName.trim())
                {
                    selector = makeGroupKey (number);
                    break;
                }
            }
    }

    auto snapshot = wholeFile ? sfz::makeGroupImportSnapshot (read.document, chosenName)
                              : sfz::makeGroupClipboardSnapshot (read.document, selector);
    if (!snapshot || snapshot->regions.empty())
        return;

    GroupRuntimeSettings settings;
    if (snapshot->groupSection)
    {
        auto& section = *snapshot->groupSection;
        readGroupRuntimeSettings (section, settings);
        settings.ampEnvelopeOverride = hasEnvelope (section, 1);
        settings.filterEnvelopeOverride = hasFilterEnvelopePoints (section);
        for (const auto* opcode : { "kelvane_portamento_time", "kelvane_portamento_mode", "kelvane_portamento_type",
                                    "kelvane_portamento_curve", "kelvane_portamento_limit" })
            section.removeOpcode (opcode);
        removePortamentoTimeModulationOpcodes (section);
    }

    const auto name = chosenName.trim();
    const auto earlier = audioProcessor.getInstrumentStructure();
    juce::String error;
    if (!audioProcessor.pasteGroupFromClipboard (*snapshot, name, {}, false, &error))
    {
        mainView->showToast (error.isNotEmpty() ? error : juce::String (engine::EditMessages::pasteGroupFailed), false);
        return;
    }

    removeImportedPortamento (settings);

    const auto later = audioProcessor.getInstrumentStructure();
    // The new group is the entry the earlier structure did not have.
    juce::StringArray keys;
    for (const auto& entry : later.groups)
    {
        bool known = false;
        for (const auto& old : earlier.groups)
            known = known || old.memberNames == entry.memberNames;
        if (!known)
        {
            keys = entry.memberNames;
            break;
        }
    }

    for (const auto& key : keys)
        audioProcessor.setGroupRuntimeSettings (key, settings);

    mainView->setInstrumentStructure (later);
    if (keys.isEmpty())
        mainView->setGroupRuntimeSettings (name, settings);
    for (const auto& key : keys)
        mainView->setGroupRuntimeSettings (key, settings);
    mainView->endLibraryImportPick();
}

void OrvellaAudioProcessorEditor::importDrumNotesFromLibraryFile (const juce::File& file,
                                                                  const std::vector<int>& sourceNotes, int firstKey)
{
    if (mainView == nullptr || sourceNotes.empty())
        return;
    const auto read = sfz::readSfzFile (file.getFullPathName());
    if (read.error.isNotEmpty())
        return;

    int imported = 0;
    for (const auto source : sourceNotes)
    {
        const auto target = firstKey + imported;
        if (target >= 128)
            break;
        auto snapshot = drumNoteSnapshot (read.document, source);
        if (!snapshot)
            continue; // the next note takes this key

        for (auto& region : snapshot->regions)
            for (const auto* opcode : { "lokey", "hikey", "pitch_keycenter" })
                region.section.setOpcode (opcode, juce::String (target));

        juce::String error;
        if (!audioProcessor.pasteGroupFromClipboard (*snapshot, "Note " + juce::String (target), {}, false, &error))
        {
            mainView->showToast (error.isNotEmpty() ? error : juce::String (engine::EditMessages::pasteGroupFailed),
                                 false);
            break;
        }
        ++imported;
    }

    if (imported == 0)
        return;
    mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
    mainView->endLibraryImportPick();
}

void OrvellaAudioProcessorEditor::openCommandLineOrStartupInstrument (const juce::StringArray& arguments)
{
    const auto named = findCommandLineInstrument (arguments, juce::File::getCurrentWorkingDirectory());

    if (named != juce::File() && !audioProcessor.wasStateRestored())
        loadInstrumentFile (named);
    else
        loadStartupLibraryPatchIfConfigured();
}

void OrvellaAudioProcessorEditor::loadStartupLibraryPatchIfConfigured()
{
    const auto current = audioProcessor.getSfzPath();
    if (audioProcessor.wasStateRestored() ||
        (juce::File::isAbsolutePath (current) && library::libraryFileExists (juce::File (current))))
        return;
    if (mainView == nullptr)
        return;

    if (mainView->getLibraryBrowser().isScanning())
    {
        juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
        juce::Timer::callAfterDelay (100,
                                     [safeThis]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->loadStartupLibraryPatchIfConfigured();
                                     });
        return;
    }

    const auto patch = mainView->getLibrary().getLibrarySettings().startupPatch;
    if (patch == juce::File() || !library::libraryFileExists (patch))
        return;

    const auto mode =
        detectLibraryPatchMode (patch.getFullPathName())
            .value_or (mainView->getPlaybackMode() == InstrumentPlaybackMode::Drums ? InstrumentPlaybackMode::Drums
                                                                                    : InstrumentPlaybackMode::Tone);
    loadSfzFileWithSampleFolder (patch, mode, {});
}
} // namespace orvella::ui
