#pragma once

#include "Document/SfzGroupClipboard.h"
#include "Model/CompiledInstrument.h"
#include "Model/GroupKeys.h"
#include "Model/GroupSectionLists.h"
#include "Model/PlaybackInstrument.h"

#include <map>
#include <vector>

namespace orvella::sfz
{
/** The layer groups of one copied drum note, in the note's layer order. */
struct SfzDrumNoteClipboardSnapshot
{
    int note = 0;
    std::vector<SfzGroupClipboardSnapshot> layers;
};
} // namespace orvella::sfz

namespace orvella::engine
{
/** Texts of the instrument edits, shown to the user as they are. */
namespace EditMessages
{
inline constexpr const char* roundRobinFailed = "Could not update round robin mode.";
inline constexpr const char* mergeFailed = "Could not merge groups.";
inline constexpr const char* removeGroupFailed = "Could not remove group.";
inline constexpr const char* renameFailed = "Could not rename group.";
inline constexpr const char* toneOrderRefused =
    "Load a Tone instrument and choose distinct physical groups to reorder.";
inline constexpr const char* toneOrderScopes = "Could not save Tone group order across these SFZ scopes.";
inline constexpr const char* toneOrderMembership =
    "Could not reorder these legacy round-robin groups without changing their membership.";
inline constexpr const char* duplicateFailed = "Could not duplicate group regions.";
inline constexpr const char* pasteGroupFailed = "Could not paste group.";
inline constexpr const char* drumNotesDoNotFit = "The copied notes do not fit from this key through MIDI note 127.";
inline constexpr const char* pasteDrumNotesFailed = "Could not paste drum notes.";
inline constexpr const char* scaleNothingLoaded = "Load an SFZ instrument before changing the scale.";
inline constexpr const char* scaleFailed = "Could not update microtuning scale.";
inline constexpr const char* regionUpdateFailed = "Could not update SFZ region.";
inline constexpr const char* regionsUpdateFailed = "Could not update SFZ regions.";
inline constexpr const char* regionRemoveFailed = "Could not remove SFZ region.";
inline constexpr const char* regionsRemoveFailed = "Could not remove SFZ regions.";
inline constexpr const char* drumLayerOrderFailed = "Could not save Drum Layer order.";
inline constexpr const char* refreshAfterTrashFailed =
    "Samples were moved to the Trash, but missing references could not be refreshed.";
} // namespace EditMessages

namespace ToneGroupOrder
{
/** True when every group entry of the current instrument feeds on the same groups, renumbered through
    the remap, in the reordered compile. */
bool preservesMembership (const PlaybackInstrument& current, const CompiledInstrument& compiled,
                          const GroupKeyRemap& remap);
} // namespace ToneGroupOrder
} // namespace orvella::engine
