#pragma once

#include "Model/GroupPanelState.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/GroupSoundSettings.h"

namespace orvella
{
/** One group's or drum note's values as the editor shows them. */
struct GroupEditorState
{
    GroupPanelState panel;
    GroupSoundSettings sound;
    bool found = false; // the store had a group for the key
    bool ampEnvelopeOverride = false;
    bool filterEnvelopeOverride = false;
};

/** The settings the engine plays for the editor's values. Values outside their ranges are clamped;
    a value that is not a finite number keeps the built-in setting. */
GroupRuntimeSettings fromEditorState (const GroupPanelState& panel, const GroupSoundSettings& sound,
                                      bool ampEnvelopeOverride, bool filterEnvelopeOverride);

/** The editor's view of the engine's settings, over the templates for every value the engine does not
    hold. A drum note's unknown trigger shows as one-shot, and its centre key follows the note when the
    template's lies outside the key range. The glide velocity depth stored as a velocity route to the
    portamento time is shown in the panel, not as a route. */
GroupEditorState toEditorState (const GroupRuntimeSettings& settings, const GroupPanelState& templatePanel,
                                const GroupSoundSettings& templateSound, bool isDrumNote, int note);

/** A copy whose routes from LFOs and key centres, and routes to the LFOs a drum note does not run, are
    empty. */
GroupSoundSettings sanitiseModulationRoutes (const GroupSoundSettings& sound);

/** The editor's numbering of one matrix's destinations. */
enum class EditorMatrixKind
{
    amplitude,
    filter,
    pitch
};

/** The runtime destination of an editor destination id; None when the matrix has no such id. */
ModulationDestination runtimeDestinationOf (EditorMatrixKind kind, int editorId) noexcept;

/** The editor destination id of a runtime destination; 1000 (no route) when the matrix has none. */
int editorDestinationOf (EditorMatrixKind kind, ModulationDestination destination) noexcept;

/** The LFO waveform of an editor choice (1..8), and back. */
LfoWaveform lfoWaveformOfChoice (int choice) noexcept;
int lfoChoiceOfWaveform (LfoWaveform waveform) noexcept;

/** The voice count of a polyphony choice: 1..8 the powers of two, 1000 + n a count n. */
int polyphonyOfChoice (int choice) noexcept;
/** The choice that shows a voice count. */
int polyphonyChoiceOf (int voices) noexcept;
} // namespace orvella
