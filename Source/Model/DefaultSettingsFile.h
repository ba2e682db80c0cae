#pragma once

#include "FX/FxState.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/ModeDefaults.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>

namespace orvella
{
/** The user's stored defaults of each playback mode, "defaults.xml" in the product data folder.
    Stateless: every call reads or writes the file afresh, so it may run on the message thread
    and on a load job thread. Loading never fails; whatever cannot be read falls back to the
    mode's built-in defaults, and numbers that are not finite count as absent. */
struct DefaultSettingsFile
{
    static constexpr const char* fileName = "defaults.xml";

    /** The file, its folder created when missing. */
    static juce::File getFile();

    /** The parsed root ("DefaultSettings", any case), or nullptr. */
    static std::unique_ptr<juce::XmlElement> locate();

    /** The root's "Mode" child for the mode ("drums" for 1, else "tone"; any case), or nullptr. */
    static juce::XmlElement* findModeElement (juce::XmlElement& root, int mode);
    static const juce::XmlElement* findModeElement (const juce::XmlElement& root, int mode);

    /** The stored defaults of the mode; the Tone mode also reads the older rootless layout. */
    static ModeDefaults load (InstrumentPlaybackMode mode);

    /** What load reads, or nothing when the file holds no entry for the mode (missing, unreadable,
        another root or no element for it), so callers can tell stored defaults from built-in ones. */
    static std::optional<ModeDefaults> loadStored (InstrumentPlaybackMode mode);

    /** Replaces the mode's entry, keeping everything else in the file; true when it was written. */
    static bool save (InstrumentPlaybackMode mode, const ModeDefaults& defaults);

    /** A "Mode" element (or the root of the older layout) over the mode's built-in defaults. */
    static ModeDefaults readModeElement (const juce::XmlElement& element, InstrumentPlaybackMode mode);

    static ModeDefaults builtInDefaults (InstrumentPlaybackMode mode);

    static GroupRuntimeSettings::Envelope readEnvelopeXml (const juce::XmlElement* element,
                                                           const GroupRuntimeSettings::Envelope& start);
    static juce::XmlElement& writeEnvelopeXml (juce::XmlElement& parent, const juce::String& tagName,
                                               const GroupRuntimeSettings::Envelope& envelope);

    /** The named matrix (exact name); six empty routes when there is none. */
    static GroupRuntimeSettings::Matrix readMatrixXml (const juce::XmlElement& parent, const juce::String& name);
    static juce::XmlElement& writeMatrixXml (juce::XmlElement& parent, const juce::String& name,
                                             const GroupRuntimeSettings::Matrix& routes);

    static std::map<int, ModeDefaults::SendLevels> readDrumNoteSends (const juce::XmlElement* element);
    /** nullptr, appending nothing, when the table is empty. */
    static juce::XmlElement* writeDrumNoteSends (juce::XmlElement& parent,
                                                 const std::map<int, ModeDefaults::SendLevels>& sends);

    static fx::FxState readFxSlots (const juce::XmlElement* element);
    static juce::XmlElement& writeFxSlots (juce::XmlElement& parent, const fx::FxState& state);
};
} // namespace orvella
