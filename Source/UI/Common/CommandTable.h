#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** Every command of the editor window, declared once: its id, name, description, category and default keys,
    and which command target performs it. Menus, header buttons and keys invoke commands by id through the
    editor's juce::ApplicationCommandManager; the target that owns a command's rule says whether it is enabled
    (or ticked) and performs it. The targets chain editor -> main view -> group list. Message thread only. */
namespace orvella::ui::commands
{
enum Id : juce::CommandID
{
    // File menu
    newTone = 0x2001,
    newDrums,
    load,
    importSoundFont,
    importExs,
    importKmp,
    importDecentSampler,
    importKontakt,
    importX7u,
    importX8u,
    convertMode,
    save,
    saveAs,
    exportInstrument,
    exportAs,

    // Header
    previousInstrument = 0x2101,
    nextInstrument,
    editInTonewright,
    showFileMenu,
    showSettingsMenu,
    showLibrary,
    showScales,
    showSendFx,
    showGroupFx,
    showMasterFx,
    refreshLibrary,
    toggleOneClickLoad,
    toggleCloseOnLoad,

    // Settings menu: the sizes the Size submenu offers, in its order, then the other settings
    interfaceSize67 = 0x2201,
    interfaceSize75,
    interfaceSize80,
    interfaceSize90,
    interfaceSize100,
    interfaceSize110,
    interfaceSize125,
    interfaceSize140,
    interfaceSize160,
    qualityNormal,
    qualityHigh,
    fastDisk,
    slowDisk,
    fullLoad,
    preloadOff,
    preloadSampleStarts,
    preloadFullLibrary,
    sampleCache,
    midiSelectsNotes,
    midiSelectsRegions,
    midiSelectsLayers,
    setModeDefaults,
    chooseUserPath,
    downloadLibrary,
    userManual,
    about,

    // The group list (Tone)
    addGroup = 0x2301,
    copyGroup,
    copyGroupSettings,
    importGroup,
    pasteGroup,
    pasteGroupSettings,
    mergeGroups,
    mergeGroupsToRoundRobin,
    removeGroups,
    duplicateGroups,
    renameGroup,

    // The drum-note list (Drums)
    copyDrumNotes = 0x2401,
    pasteDrumNotes,
    copyDrumNoteSettings,
    pasteDrumNoteSettings,
    importDrumNote,

    // The region table
    removeRegions = 0x2501,
    removeRegionsAndDeleteSamples,
    locateSamples,

    // Whatever list holds the keyboard focus
    removeSelection = 0x2601,
    duplicateSelection,
    renameSelection
};

/** The command target that performs a command and owns its enabled state. */
enum class Owner
{
    editor,
    mainView,
    groupList
};

struct Entry
{
    juce::CommandID id = 0;
    const char* name = "";
    /** The name when the command acts on several items; null when it never changes. */
    const char* pluralName = nullptr;
    const char* description = "";
    const char* category = "";
    Owner owner = Owner::editor;
    std::vector<juce::KeyPress> keys;
};

/** Every command, in menu order. */
const std::vector<Entry>& table();
/** The entry of an id; null for an id that is not Orvella's. */
const Entry* find (juce::CommandID);
/** The ids that a target performs. */
juce::Array<juce::CommandID> idsOwnedBy (Owner);
/** The entry's name (plural when several), description, category and default keys, active and unticked. */
void describe (juce::CommandID, juce::ApplicationCommandInfo&, bool several = false);
/** The entry's name, or its plural name when several. */
juce::String nameOf (juce::CommandID, bool several = false);
/** Registers every command with the manager, with its default keys. */
void registerAll (juce::ApplicationCommandManager&);

/** A component that lends its subtree the editor's command manager (the main view does). */
class ManagerHost
{
public:
    virtual ~ManagerHost() = default;
    virtual juce::ApplicationCommandManager* getCommandManager() const noexcept = 0;
};

/** The manager of the nearest ancestor (or the component itself) that lends one; null when there is none. */
juce::ApplicationCommandManager* findManager (const juce::Component&);

/** Invokes the command, now, through the manager found from the component: false when there is none, or the
    command is disabled. */
bool invoke (const juce::Component& origin, juce::CommandID);

/** A component that is also a command target invokes its own commands this way: through the manager when it
    sits under one (so listeners hear them and the chain decides), else on itself. */
bool invokeOwn (juce::Component& origin, juce::ApplicationCommandTarget& self, juce::CommandID);

/** The command's state as its target reports it now; nothing when no target performs it. */
std::optional<juce::ApplicationCommandInfo> stateOf (juce::ApplicationCommandManager&, juce::CommandID);
/** Whether the manager finds a target that would perform the command now. */
bool isActive (juce::ApplicationCommandManager*, juce::CommandID);
} // namespace orvella::ui::commands
