#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/LibraryFileAccess.h"

#include <algorithm>

namespace orvella::ui
{
// The head of the window's command chain: the File and Settings commands, the header's commands that reach
// the processor, and the drum-note and region commands that change the instrument.

void OrvellaAudioProcessorEditor::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.addArray (commands::idsOwnedBy (commands::Owner::editor));
}

void OrvellaAudioProcessorEditor::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto regionRows = id == commands::removeRegions || id == commands::removeRegionsAndDeleteSamples ||
                                    id == commands::locateSamples
                                ? mainView->getRegionCommandRows()
                                : std::vector<RegionEditState>{};
    commands::describe (id, info, regionRows.size() > 1);

    const auto& menu = mainView->getSettingsMenu();
    if (id >= commands::interfaceSize67 && id <= commands::interfaceSize160)
    {
        info.setTicked (menu.getInterfaceSize() ==
                        SettingsMenuDropdown::offeredSizes[(size_t)(id - commands::interfaceSize67)]);
        return;
    }
    switch (id)
    {
        case commands::save:
            // Never over a factory instrument.
            info.setActive (!library::isFactoryLibraryPath (
                juce::File::createFileWithoutCheckingPath (audioProcessor.getEngine().getSfzPath())));
            break;
        case commands::convertMode:
            info.setActive (!mainView->getInstrumentStructure().regions.empty());
            break;
        case commands::qualityNormal:
        case commands::qualityHigh:
            info.setTicked (menu.getInterpolationMode() == (int)(id - commands::qualityNormal));
            break;
        case commands::fastDisk:
        case commands::slowDisk:
        case commands::fullLoad:
            info.setTicked (menu.getSampleLoadingMode() == (int)(id - commands::fastDisk));
            break;
        case commands::preloadOff:
        case commands::preloadSampleStarts:
        case commands::preloadFullLibrary:
            info.setActive (menu.isPreloadAvailable());
            info.setTicked (menu.getLibraryPreloadMode() == (int)(id - commands::preloadOff));
            break;
        case commands::sampleCache:
            info.setTicked (menu.isSampleCacheEnabled());
            break;
        case commands::copyDrumNotes:
            info.setActive (mainView->isDrumLayout());
            break;
        case commands::pasteDrumNotes:
            info.setActive (mainView->isDrumLayout() && hasCopiedDrumNotes());
            break;
        case commands::removeRegions:
        case commands::removeRegionsAndDeleteSamples:
            info.setActive (!regionRows.empty());
            break;
        case commands::locateSamples:
            info.setActive (std::any_of (regionRows.begin(), regionRows.end(),
                                         [] (const RegionEditState& row) { return row.sampleMissing; }));
            break;
        default:
            break; // always there
    }
}

bool OrvellaAudioProcessorEditor::perform (const InvocationInfo& invocation)
{
    const auto id = invocation.commandID;
    if (id >= commands::importSoundFont && id <= commands::importX8u)
    {
        openImportFile (static_cast<ImportFormat> (id - commands::importSoundFont));
        return true;
    }
    if (id >= commands::interfaceSize67 && id <= commands::interfaceSize160)
    {
        setInterfaceSizePercent (SettingsMenuDropdown::offeredSizes[(size_t)(id - commands::interfaceSize67)]);
        return true;
    }
    if (id >= commands::qualityNormal && id <= commands::qualityHigh)
    {
        onSampleInterpolationChosen (static_cast<engine::SampleInterpolationMode> (id - commands::qualityNormal));
        return true;
    }
    if (id >= commands::fastDisk && id <= commands::fullLoad)
    {
        onSampleLoadingModeChosen (static_cast<engine::SampleLoadingMode> (id - commands::fastDisk));
        return true;
    }
    if (id >= commands::preloadOff && id <= commands::preloadFullLibrary)
    {
        const auto mode = static_cast<engine::LibraryPreloadMode> (id - commands::preloadOff);
        mainView->setLibraryPreloadMode ((int)mode);
        onLibraryPreloadModeChosen (mode);
        return true;
    }

    switch (id)
    {
        case commands::newTone:
            newToneInstrument();
            return true;
        case commands::newDrums:
            newDrumsInstrument();
            return true;
        case commands::load:
            openSfzFile();
            return true;
        case commands::convertMode:
            convertPlaybackMode();
            return true;
        case commands::save:
        case commands::saveAs:
        case commands::exportInstrument:
        case commands::exportAs:
            // The written document must hold the panels' current values.
            mainView->publishBeforeWrite();
            if (id == commands::save)
                saveSfzFile();
            else if (id == commands::saveAs)
                saveSfzFileAs();
            else if (id == commands::exportInstrument)
                exportSfzFile();
            else
                exportSfzFileAs();
            return true;
        case commands::previousInstrument:
        case commands::nextInstrument:
            loadAdjacentSfzFile (id == commands::previousInstrument ? -1 : 1);
            return true;
        case commands::editInTonewright:
            editInTonewright();
            return true;
        case commands::sampleCache:
        {
            const auto enabled = !mainView->getSettingsMenu().isSampleCacheEnabled();
            mainView->setSampleCacheEnabled (enabled);
            onSampleCacheChosen (enabled);
            return true;
        }
        case commands::chooseUserPath:
            chooseLibraryPath();
            return true;
        case commands::downloadLibrary:
            offerLibraryDownloadWhenReady (true);
            return true;
        case commands::userManual:
            openUserManual();
            return true;
        case commands::about:
            showAboutDialog();
            return true;
        case commands::copyDrumNotes:
            copyDrumNotes (mainView->getDrumNoteCommandNote());
            return true;
        case commands::pasteDrumNotes:
            pasteDrumNotes (mainView->getDrumNoteCommandNote());
            return true;
        case commands::removeRegions:
        case commands::removeRegionsAndDeleteSamples:
            if (const auto removal = mainView->getRegionRemoval())
            {
                if (id == commands::removeRegions)
                    removeRegions (removal->structure, removal->rows, false);
                else
                    confirmRemoveRegionsAndDeleteSamples (removal->structure, removal->rows);
            }
            return true;
        case commands::locateSamples:
            locateMissingSamples();
            return true;
        default:
            return false;
    }
}

bool OrvellaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    wakePoll();
    if (isOverlayShowing())
        return false;
    return commandManager.getKeyMappings()->keyPressed (key, this);
}
} // namespace orvella::ui
