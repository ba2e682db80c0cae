#include "UI/Common/CommandTable.h"

namespace orvella::ui::commands
{
namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

KeyPress ctrl (char key)
{
    return KeyPress (key, ModifierKeys::commandModifier, 0);
}

KeyPress ctrlShift (char key)
{
    return KeyPress (key, ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0);
}

constexpr const char* fileCategory = "File";
constexpr const char* viewCategory = "View";
constexpr const char* settingsCategory = "Settings";
constexpr const char* groupCategory = "Groups";
constexpr const char* drumCategory = "Drum Notes";
constexpr const char* regionCategory = "Regions";
constexpr const char* editCategory = "Edit";

std::vector<Entry> makeTable()
{
    const auto E = Owner::editor;
    const auto V = Owner::mainView;
    const auto G = Owner::groupList;
    return {
        { newTone, "New Tone", nullptr, "Starts an empty instrument of tonal groups", fileCategory, E, {} },
        { newDrums, "New Drums", nullptr, "Starts an empty drum kit", fileCategory, E, {} },
        { load, "Load", nullptr, "Opens an SFZ instrument", fileCategory, E, { ctrl ('o') } },
        { importSoundFont, "Import SoundFont SF2", nullptr, "Imports a preset of a SoundFont 2 file", fileCategory, E,
          {} },
        { importExs, "Import Logic EXS", nullptr, "Imports an EXS instrument", fileCategory, E, {} },
        { importKmp, "Import Korg KMP", nullptr, "Imports Korg KMP multisamples", fileCategory, E, {} },
        { importDecentSampler, "Import Decent Sampler", nullptr, "Imports a Decent Sampler preset or library",
          fileCategory, E, {} },
        { importKontakt, "Import Kontakt NKI", nullptr, "Imports a Kontakt instrument", fileCategory, E, {} },
        { importX7u, "Import Yamaha X7U", nullptr, "Imports a Yamaha X7U instrument", fileCategory, E, {} },
        { importX8u, "Import Yamaha X8U", nullptr, "Imports a Yamaha X8U instrument", fileCategory, E, {} },
        { convertMode, "Convert", nullptr, "Turns the instrument from Tone into Drums or back", fileCategory, E, {} },
        { save, "Save", nullptr, "Writes the instrument over its file", fileCategory, E, { ctrl ('s') } },
        { saveAs, "Save As", nullptr, "Writes the instrument into a new file", fileCategory, E, { ctrlShift ('s') } },
        { exportInstrument, "Export", nullptr, "Writes the instrument with copies of its samples", fileCategory, E,
          {} },
        { exportAs, "Export As", nullptr, "Writes a copy with its samples wherever you choose", fileCategory, E, {} },

        { previousInstrument, "Previous Instrument", nullptr, "Opens the instrument before this one", viewCategory,
          E, {} },
        { nextInstrument, "Next Instrument", nullptr, "Opens the instrument after this one", viewCategory, E, {} },
        { editInTonewright, "Edit in Tonewright", nullptr, "Hands the instrument to the Tonewright sample editor",
          viewCategory, E, {} },
        { showFileMenu, "File", nullptr, "Opens or closes the File menu", viewCategory, V, {} },
        { showSettingsMenu, "Settings", nullptr, "Opens or closes the Settings menu", viewCategory, V, {} },
        { showLibrary, "Library", nullptr, "Shows or hides the instrument library", viewCategory, V, {} },
        { showScales, "Scales", nullptr, "Shows or hides the microtuning page", viewCategory, V, {} },
        { showSendFx, "Send FX", nullptr, "Shows or hides the Send effect rack", viewCategory, V, {} },
        { showGroupFx, "Group FX", nullptr, "Shows or hides the selection's effect rack", viewCategory, V, {} },
        { showMasterFx, "Master FX", nullptr, "Shows or hides the Master effect rack", viewCategory, V, {} },
        { refreshLibrary, "Refresh", nullptr,
          "Refresh the library after adding, replacing or removing files outside Orvella", viewCategory, V, {} },
        { toggleOneClickLoad, "One click Load", nullptr, "A single click on a library row opens it", viewCategory, V,
          {} },
        { toggleCloseOnLoad, "Close on Load", nullptr, "Opening an instrument returns to the editor", viewCategory,
          V, {} },

        { interfaceSize67, "Size 67%", nullptr, "Shows the window at 67 %", settingsCategory, E, {} },
        { interfaceSize75, "Size 75%", nullptr, "Shows the window at 75 %", settingsCategory, E, {} },
        { interfaceSize80, "Size 80%", nullptr, "Shows the window at 80 %", settingsCategory, E, {} },
        { interfaceSize90, "Size 90%", nullptr, "Shows the window at 90 %", settingsCategory, E, {} },
        { interfaceSize100, "Size 100%", nullptr, "Shows the window at 100 %", settingsCategory, E, {} },
        { interfaceSize110, "Size 110%", nullptr, "Shows the window at 110 %", settingsCategory, E, {} },
        { interfaceSize125, "Size 125%", nullptr, "Shows the window at 125 %", settingsCategory, E, {} },
        { interfaceSize140, "Size 140%", nullptr, "Shows the window at 140 %", settingsCategory, E, {} },
        { interfaceSize160, "Size 160%", nullptr, "Shows the window at 160 %", settingsCategory, E, {} },
        { qualityNormal, "Quality Normal", nullptr, "Plays samples with linear interpolation", settingsCategory, E,
          {} },
        { qualityHigh, "Quality High", nullptr, "Plays samples with high-quality interpolation", settingsCategory, E,
          {} },
        { fastDisk, "Fast Disk", nullptr, "Streams samples after a short preload", settingsCategory, E, {} },
        { slowDisk, "Slow Disk", nullptr, "Streams samples after a long preload", settingsCategory, E, {} },
        { fullLoad, "Full Load", nullptr, "Loads whole samples into memory", settingsCategory, E, {} },
        { preloadOff, "Preload Off", nullptr, "Loads library samples only when an instrument needs them",
          settingsCategory, E, {} },
        { preloadSampleStarts, "Preload Sample Start", nullptr, "Preloads the start of every library sample",
          settingsCategory, E, {} },
        { preloadFullLibrary, "Preload Full Library", nullptr, "Preloads every library sample whole",
          settingsCategory, E, {} },
        { sampleCache, "Cache", nullptr, "Keeps released samples in memory for the next instrument",
          settingsCategory, E, {} },
        { midiSelectsNotes, "Midi Selects Notes", nullptr, "A played note selects its drum note", settingsCategory,
          V, {} },
        { midiSelectsRegions, "Midi Selects Regions", nullptr, "A played note selects the regions it started",
          settingsCategory, V, {} },
        { midiSelectsLayers, "Midi Selects Layers", nullptr, "A played note selects the layers it started",
          settingsCategory, V, {} },
        { setModeDefaults, "Set defaults", nullptr, "Stores the shown settings as this mode's defaults",
          settingsCategory, V, {} },
        { chooseUserPath, "User Path", nullptr, "Chooses the folder or package of your own library",
          settingsCategory, E, {} },
        { downloadLibrary, "Download Library", nullptr, "Downloads the factory library", settingsCategory, E, {} },
        { userManual, "User Manual", nullptr, "Opens the user manual", settingsCategory, E, {} },
        { about, "About", nullptr, "Shows the version and credits", settingsCategory, E, {} },

        { addGroup, "Add Group", nullptr, "Adds an empty group", groupCategory, G, {} },
        { copyGroup, "Copy", nullptr, "Copies the group with its regions", groupCategory, G, {} },
        { copyGroupSettings, "Copy Settings", nullptr, "Copies the group's settings", groupCategory, G, {} },
        { importGroup, "Import Group", nullptr, "Picks groups of a library instrument to add", groupCategory, V, {} },
        { pasteGroup, "Paste", nullptr, "Pastes the copied group", groupCategory, G, {} },
        { pasteGroupSettings, "Paste Settings", nullptr, "Gives the group the copied settings", groupCategory, G,
          {} },
        { mergeGroups, "Merge", nullptr, "Merges the selected groups into one", groupCategory, G, {} },
        { mergeGroupsToRoundRobin, "Merge to Round Robin", nullptr,
          "Merges the selected groups into one that plays them in turn", groupCategory, G, {} },
        { removeGroups, "Remove", nullptr, "Removes the selected groups", groupCategory, G, {} },
        { duplicateGroups, "Duplicate", nullptr, "Copies the selected groups into new ones", groupCategory, G, {} },
        { renameGroup, "Rename", nullptr, "Edits the focused group's name", groupCategory, G, {} },

        { copyDrumNotes, "Copy Note", "Copy Notes", "Copies the drum notes with their regions", drumCategory, E,
          {} },
        { pasteDrumNotes, "Paste Note", nullptr, "Pastes the copied drum notes from this key up", drumCategory, E,
          {} },
        { copyDrumNoteSettings, "Copy Settings", nullptr, "Copies the drum notes' settings", drumCategory, V, {} },
        { pasteDrumNoteSettings, "Paste Settings", nullptr, "Gives the drum notes the copied settings",
          drumCategory, V, {} },
        { importDrumNote, "Import Note", nullptr, "Picks drum notes of a library kit to add", drumCategory, V, {} },

        { removeRegions, "Remove Region", "Remove Regions", "Removes the selected regions", regionCategory, E, {} },
        { removeRegionsAndDeleteSamples, "Remove and Delete Sample", "Remove and Delete Samples",
          "Removes the selected regions and moves their samples to the Trash", regionCategory, E, {} },
        { locateSamples, "Locate", nullptr, "Looks for missing samples in a folder you choose", regionCategory, E,
          {} },

        { removeSelection, "Remove", nullptr, "Removes what is selected in the focused list", editCategory, V,
          { KeyPress (KeyPress::deleteKey), KeyPress (KeyPress::backspaceKey) } },
        { duplicateSelection, "Duplicate", nullptr, "Duplicates what is selected in the focused list", editCategory,
          V, { ctrl ('d') } },
        { renameSelection, "Rename", nullptr, "Renames the focused item of the focused list", editCategory, V,
          { KeyPress (KeyPress::F2Key) } },
    };
}
} // namespace

const std::vector<Entry>& table()
{
    static const auto entries = makeTable();
    return entries;
}

const Entry* find (juce::CommandID id)
{
    for (const auto& entry : table())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

juce::Array<juce::CommandID> idsOwnedBy (Owner owner)
{
    juce::Array<juce::CommandID> ids;
    for (const auto& entry : table())
        if (entry.owner == owner)
            ids.add (entry.id);
    return ids;
}

juce::String nameOf (juce::CommandID id, bool several)
{
    const auto* entry = find (id);
    if (entry == nullptr)
        return {};
    return several && entry->pluralName != nullptr ? entry->pluralName : entry->name;
}

void describe (juce::CommandID id, juce::ApplicationCommandInfo& info, bool several)
{
    const auto* entry = find (id);
    if (entry == nullptr)
        return;
    info.setInfo (nameOf (id, several), entry->description, entry->category, 0);
    info.defaultKeypresses.clear();
    for (const auto& key : entry->keys)
        info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
}

void registerAll (juce::ApplicationCommandManager& manager)
{
    for (const auto& entry : table())
    {
        juce::ApplicationCommandInfo info (entry.id);
        describe (entry.id, info);
        manager.registerCommand (info);
    }
}

juce::ApplicationCommandManager* findManager (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* host = dynamic_cast<const ManagerHost*> (c))
            if (auto* manager = host->getCommandManager())
                return manager;
    return nullptr;
}

bool invoke (const juce::Component& origin, juce::CommandID id)
{
    auto* manager = findManager (origin);
    return manager != nullptr && manager->invokeDirectly (id, false);
}

bool invokeOwn (juce::Component& origin, juce::ApplicationCommandTarget& self, juce::CommandID id)
{
    if (auto* manager = findManager (origin))
        return manager->invokeDirectly (id, false);
    juce::ApplicationCommandTarget::InvocationInfo info (id);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::direct;
    return self.invoke (info, false);
}

std::optional<juce::ApplicationCommandInfo> stateOf (juce::ApplicationCommandManager& manager, juce::CommandID id)
{
    juce::ApplicationCommandInfo info (id);
    if (manager.getTargetForCommand (id, info) == nullptr)
        return std::nullopt;
    return info;
}

bool isActive (juce::ApplicationCommandManager* manager, juce::CommandID id)
{
    if (manager == nullptr)
        return false;
    const auto info = stateOf (*manager, id);
    return info.has_value() && (info->flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}
} // namespace orvella::ui::commands
