#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Import/Sf2PresetConversion.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryScan.h"
#include "Plugin/FileDialogSettings.h"
#include "UI/Editor/InstrumentFileKinds.h"
#include "UI/LibraryBrowser/LibraryBrowserTable.h"

namespace orvella::ui
{
// Opening an instrument file of any kind, by menu, picker, library click or drop.

namespace
{
struct ImportChooserRow
{
    const char* label;
    const char* patterns;
};

ImportChooserRow importChooserRow (OrvellaAudioProcessorEditor::ImportFormat format)
{
    using F = OrvellaAudioProcessorEditor::ImportFormat;
    switch (format)
    {
        case F::sf2:
            return { "SF2", "*.sf2;*.sf3" };
        case F::exs:
            return { "EXS", "*.exs" };
        case F::kmp:
            return { "KMP", "*.kmp" };
        case F::decentSampler:
            return { "Decent Sampler", "*.dspreset;*.dslibrary" };
        case F::kontakt:
            return { "Kontakt NKI", "*.nki" };
        case F::x7u:
            return { "Yamaha X7U", "*.x7u" };
        case F::x8u:
            return { "Yamaha X8U", "*.x8u" };
    }
    return { "SF2", "*.sf2;*.sf3" };
}

constexpr const char* noSoundFontPresets = "The SoundFont holds no preset to load.";

template <typename Child> Child* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<Child*> (child))
            return match;
        if (auto* match = findDescendant<Child> (*child))
            return match;
    }
    return nullptr;
}
} // namespace

Sf2PresetDialog& OrvellaAudioProcessorEditor::getPresetDialog()
{
    if (sf2PresetDialog == nullptr)
    {
        sf2PresetDialog = std::make_unique<Sf2PresetDialog>();
        addChildComponent (*sf2PresetDialog);
        sf2PresetDialog->setBounds (getLocalBounds());
    }
    return *sf2PresetDialog;
}

bool OrvellaAudioProcessorEditor::isOverlayShowing() const
{
    return (confirmDialog != nullptr && confirmDialog->isVisible()) ||
           (sf2PresetDialog != nullptr && sf2PresetDialog->isVisible());
}

juce::File OrvellaAudioProcessorEditor::rememberedOpenFolder() const
{
    return FileDialogSettings::getFolder (FileDialogPurpose::open);
}

void OrvellaAudioProcessorEditor::rememberOpenFolder (const juce::File& chosen)
{
    FileDialogSettings::rememberFolder (FileDialogPurpose::open, chosen);
}

void OrvellaAudioProcessorEditor::openSfzFile()
{
    FileChooserRequest request;
    request.title = "Load SFZ";
    request.initialLocation = rememberedOpenFolder();
    request.patterns = chooserPatternsForBothCases ("*.sfz");

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    launchFileChooser (ChooserFamily::load, request,
                       [safe] (const juce::Array<juce::File>& chosen)
                       {
                           auto* editor = safe.getComponent();
                           // A folder named like an instrument is refused with a message; a path that
                           // is gone is a cancelled choice.
                           if (editor == nullptr || chosen.isEmpty() || !chosen.getFirst().exists())
                               return;
                           editor->rememberOpenFolder (chosen.getFirst());
                           editor->loadInstrumentFile (chosen.getFirst());
                       });
}

void OrvellaAudioProcessorEditor::openImportFile (ImportFormat format)
{
    const auto row = importChooserRow (format);
    FileChooserRequest request;
    request.title = "Import " + juce::String (row.label);
    request.initialLocation = rememberedOpenFolder();
    request.patterns = chooserPatternsForBothCases (row.patterns);
    request.multiple = format == ImportFormat::kmp;

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    launchFileChooser (ChooserFamily::load, request,
                       [safe, format] (const juce::Array<juce::File>& chosen)
                       {
                           auto* editor = safe.getComponent();
                           if (editor == nullptr || chosen.isEmpty())
                               return;
                           editor->rememberOpenFolder (chosen.getFirst());

                           // SoundFonts and EXS files take the open's own road, which asks about changes.
                           if (format == ImportFormat::sf2 || format == ImportFormat::exs)
                           {
                               editor->loadInstrumentFile (chosen.getFirst());
                               return;
                           }
                           editor->confirmDiscardChanges (
                               [safe, format, chosen]
                               {
                                   if (auto* e = safe.getComponent())
                                       e->startImport (format, chosen);
                               });
                       });
}

void OrvellaAudioProcessorEditor::startImport (ImportFormat format, const juce::Array<juce::File>& chosen)
{
    switch (format)
    {
        case ImportFormat::sf2:
        case ImportFormat::exs:
            openInstrumentFile (chosen.getFirst());
            break;
        case ImportFormat::kmp:
            loadKmpFiles (chosen);
            break;
        case ImportFormat::decentSampler:
            loadDecentSamplerPreset (chosen.getFirst());
            break;
        case ImportFormat::kontakt:
            loadKontaktInstrument (chosen.getFirst());
            break;
        case ImportFormat::x7u:
        case ImportFormat::x8u:
            loadYamahaInstrument (chosen.getFirst());
            break;
    }
}

void OrvellaAudioProcessorEditor::loadInstrumentFile (const juce::File& file)
{
    // A file that cannot be opened is refused before anything is asked about the instrument it would replace.
    const auto route = routeForInstrumentFile (file);
    if (route == InstrumentRoute::refused)
    {
        if (confirmDialog != nullptr)
            confirmDialog->showMessage (
                "Unsupported File", "\"" + file.getFileName() + "\" is not an instrument file Orvella can open.", "OK");
        return;
    }
    if (route == InstrumentRoute::sfz)
        if (const auto refusal = sfzOpenRefusal (file); refusal.isNotEmpty())
        {
            showOpenFailure (refusal);
            return;
        }

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    confirmDiscardChanges (
        [safe, file]
        {
            if (auto* editor = safe.getComponent())
                editor->openInstrumentFile (file);
        });
}

void OrvellaAudioProcessorEditor::openInstrumentFile (const juce::File& file)
{
    switch (routeForInstrumentFile (file))
    {
        case InstrumentRoute::sf2:
            chooseSf2PresetAndLoad (file);
            return;
        case InstrumentRoute::exs:
            loadExsInstrument (file);
            return;
        case InstrumentRoute::kmp:
            loadKmpFiles ({ file });
            return;
        case InstrumentRoute::decentSampler:
            loadDecentSamplerPreset (file);
            return;
        case InstrumentRoute::kontakt:
            loadKontaktInstrument (file);
            return;
        case InstrumentRoute::yamaha:
            loadYamahaInstrument (file);
            return;
        case InstrumentRoute::refused:
        case InstrumentRoute::sfz:
            break;
    }

    if (const auto mode = detectLibraryPatchMode (file.getFullPathName()))
        loadSfzFile (file, *mode);
    else
        chooseImportModeAndLoad (file);
}

void OrvellaAudioProcessorEditor::chooseImportModeAndLoad (const juce::File& file)
{
    if (confirmDialog == nullptr)
    {
        loadSfzFileWithSampleFolder (file, InstrumentPlaybackMode::Tone, {});
        return;
    }

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    const auto loadAs = [safe, file] (InstrumentPlaybackMode mode)
    {
        if (auto* editor = safe.getComponent())
            editor->loadSfzFileWithSampleFolder (file, mode, {});
    };
    confirmDialog->showChoice (
        "Import SFZ As", file.getFileName(), "Tone", "Drums", "Cancel",
        [loadAs] { loadAs (InstrumentPlaybackMode::Tone); }, [loadAs] { loadAs (InstrumentPlaybackMode::Drums); });
}

void OrvellaAudioProcessorEditor::chooseSf2PresetAndLoad (const juce::File& file)
{
    const auto list = engine::listSf2Presets (file);
    if (list.error.isNotEmpty() || list.presets.empty())
    {
        showOpenFailure (list.error.isNotEmpty() ? list.error : juce::String (noSoundFontPresets));
        return;
    }

    if (list.presets.size() == 1)
    {
        loadSf2Preset (file, list.presets.front().index);
        return;
    }

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    getPresetDialog().showPresets (file.getFileName(), list.presets,
                                   [safe, file] (int index)
                                   {
                                       if (auto* editor = safe.getComponent())
                                           editor->loadSf2Preset (file, index);
                                   });
}

void OrvellaAudioProcessorEditor::handleSfzLoadFinished (const juce::String& sfzPath, InstrumentPlaybackMode mode,
                                                         bool prepared, const juce::String& error,
                                                         const juce::String& warnings)
{
    jobProgress.store (prepared ? 1.0 : 0.0);
    jobRunning.store (false);
    pendingActivation.reset();
    if (mainView != nullptr)
        mainView->clearLoadProgress();

    if (prepared)
    {
        const auto snapshot = audioProcessor.getCurrentGroupState();
        const auto groupNames = audioProcessor.getGroupNames();
        auto& samplerEngine = audioProcessor.getEngine();
        samplerEngine.setPlaybackMode (mode);

        const juce::File file (juce::File::isAbsolutePath (sfzPath) ? juce::File (sfzPath) : juce::File());
        currentSfzPath = library::libraryFileExists (file) ? sfzPath : juce::String();
        currentSfzIsForeign = currentSfzPath.isNotEmpty() && file.hasFileExtension (".sfz") &&
                              !detectLibraryPatchMode (currentSfzPath).has_value();

        if (mainView != nullptr)
        {
            mainView->resetInstrumentState (mode, library_scan::patchNameFromPath (sfzPath), false);
            mainView->setCurrentSfzPath (currentSfzPath);

            if (const auto content = readInstrumentView (audioProcessor))
                showInstrumentSettings (*content, mode, groupNames, snapshot.get());
        }

        // What the view published while it was rebuilt must not replace the instrument's own settings.
        if (snapshot != nullptr)
            samplerEngine.setGroupPlaybackState (std::make_shared<engine::GroupPlaybackState> (*snapshot));

        refreshFxView();
        if (mainView != nullptr)
            if (auto* browser = findDescendant<LibraryBrowserTable> (*mainView))
                browser->selectFile (file);

        // A reload with a located sample folder keeps the user's changes, and the samples it found are news
        // to the file too.
        const auto carried = reloadKeepsChanges;
        markInstrumentSaved();
        unsavedCarried = carried;
    }
    reloadKeepsChanges = false;

    // A failed open keeps the instrument the user had and says why.
    if (!prepared && error.isNotEmpty())
        showOpenFailure (error);

    if (warnings.isNotEmpty())
    {
        juce::Logger::writeToLog (warnings);
        if (prepared)
        {
            if (isMissingSamplesWarning (warnings))
                promptForMissingSamples (sfzPath, mode);
            else if (confirmDialog != nullptr)
                confirmDialog->showMessage ("Import Warning", warnings.trim(), "OK");
        }
    }
}

void OrvellaAudioProcessorEditor::showOpenFailure (const juce::String& reason)
{
    if (confirmDialog != nullptr)
        confirmDialog->showMessage (OpenRefusalMessages::title, reason, "OK");
}

void OrvellaAudioProcessorEditor::promptForMissingSamples (const juce::String& sfzPath, InstrumentPlaybackMode mode)
{
    missingSampleCheckPending = false;
    // Asked once per instrument: the poll that follows a load must not ask again after a Cancel.
    missingSamplesAskedRevision = audioProcessor.getInstrumentRevision();
    if (confirmDialog == nullptr)
        return;

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    confirmDialog->showConfirm (MissingSampleTexts::title,
                                missingSamplesMessage (audioProcessor.getInstrumentStructure()), "Locate", "Cancel",
                                [safe, sfzPath, mode]
                                {
                                    if (auto* editor = safe.getComponent())
                                        editor->locateMissingSamples (sfzPath, mode);
                                });
}

void OrvellaAudioProcessorEditor::locateMissingSamples()
{
    locateMissingSamples (audioProcessor.getSfzPath(), audioProcessor.getPlaybackMode());
}

void OrvellaAudioProcessorEditor::locateMissingSamples (const juce::String& sfzPath, InstrumentPlaybackMode mode)
{
    FileChooserRequest request;
    request.title = "Locate Samples";
    request.initialLocation = FileDialogSettings::getFolder (FileDialogPurpose::locateSamples);
    request.patterns = "*";
    request.directories = true;

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    launchFileChooser (ChooserFamily::locateSamples, request,
                       [safe, sfzPath, mode] (const juce::Array<juce::File>& chosen)
                       {
                           auto* editor = safe.getComponent();
                           if (editor == nullptr || chosen.isEmpty() || !chosen.getFirst().isDirectory())
                               return;
                           FileDialogSettings::rememberFolder (FileDialogPurpose::locateSamples, chosen.getFirst());
                           editor->loadSfzFileWithSampleFolder (juce::File (sfzPath), mode, chosen.getFirst());
                       });
}
} // namespace orvella::ui
