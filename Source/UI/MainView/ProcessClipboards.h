#pragma once

#include "Model/GroupSettingsStore.h"
#include "Engine/SamplerEngineEdits.h"
#include "Model/RegionEditState.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <vector>

namespace orvella::ui
{
/** One drum note's copied settings: `settings.group.key` holds the note, both override flags are present,
    and a copy from the groups panel carries one region state per layer of the note (an empty slot for a
    layer without regions). */
struct DrumNoteSettingsClipboardEntry
{
    GroupClipboardContent settings;
    std::vector<std::optional<RegionEditState>> layerRegions;
};

/** What the user copied, shared by every main view of the process, so that a copy in one plug-in instance
    can be pasted in another (also after the first was closed). Created on first use and deleted when JUCE
    shuts down, never a plain static: an unloaded plug-in must not leave it behind. Message thread only. */
class ProcessClipboards : private juce::DeletedAtShutdown
{
public:
    /** The one object of the process, created on first use. */
    static ProcessClipboards& get();

    std::optional<GroupClipboardContent> group;
    std::vector<GroupSettingsClipboardEntry> groupSettings;
    /** The groups panel's note copy (with per-layer region states) and the editor's note copy. */
    std::vector<DrumNoteSettingsClipboardEntry> noteSettings;
    std::vector<DrumNoteSettingsClipboardEntry> editorNoteSettings;
    /** The editor's copy of drum notes' sound: their regions, opcodes and samples. */
    std::vector<sfz::SfzDrumNoteClipboardSnapshot> drumNoteSounds;

    std::vector<DrumNoteSettingsClipboardEntry>& drumNoteSettings (bool editorCopy) noexcept
    {
        return editorCopy ? editorNoteSettings : noteSettings;
    }

    ~ProcessClipboards() override;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProcessClipboards)

private:
    ProcessClipboards() = default;

    JUCE_DECLARE_NON_COPYABLE (ProcessClipboards)
};
} // namespace orvella::ui
