#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace orvella
{
/** The standalone program's audio device set-up, the "StandaloneAudioSettings" section with one
    "AudioDeviceState" child holding the device manager's state. Message thread. */
struct StandaloneAudioSettings
{
    static constexpr const char* sectionName = "StandaloneAudioSettings";
    static constexpr const char* stateTag = "AudioDeviceState";

    /** A copy of the stored state, or null. It keeps the file's tag; see asDeviceSetup. */
    static std::unique_ptr<juce::XmlElement> load();
    /** Stores the device manager's state; stores nothing while it has none. */
    static bool save (juce::AudioDeviceManager&);

    /** The stored state as the device manager's initialise accepts it: it only takes an element tagged
        "DEVICESETUP". Null for null. */
    static std::unique_ptr<juce::XmlElement> asDeviceSetup (const juce::XmlElement* stored);

    /** Opens the device manager with no inputs and two outputs from the stored state, falling back to the
        default device; without a stored state every MIDI input is enabled. */
    static void restore (juce::AudioDeviceManager&);
    /** At shutdown: the state is stored, then every MIDI input closed. */
    static void saveAndCloseMidiInputs (juce::AudioDeviceManager&);
};
} // namespace orvella
