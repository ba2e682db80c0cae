#pragma once

#include "Engine/Voices/VoicePool.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SharedSamplePool.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace orvella
{
/** The user's interface and playback preferences, the "UiSettings" section of the settings file.
    Shared by every instance in the process; every change reads, modifies and writes the whole
    record, so a change made by another instance since the last read survives. Message thread. */
struct UiSettings
{
    static constexpr const char* sectionName = "UiSettings";
    static constexpr int minimumInterfaceSizePercent = 67;
    static constexpr int maximumInterfaceSizePercent = 160;
    static constexpr int currentSizePersistenceVersion = 2;

    int interfaceSizePercent = 100;
    bool interfaceSizePreferenceSet = false;
    bool sampleCacheEnabled = false;
    engine::SampleLoadingMode sampleLoading = engine::fastDisk;
    engine::LibraryPreloadMode libraryPreload = engine::LibraryPreloadMode::off;
    engine::SampleInterpolationMode sampleInterpolation = engine::SampleInterpolationMode::Normal;
    bool midiSelectionNotes = true;
    bool midiSelectionRegions = true;
    bool midiSelectionLayers = true;
    juce::String tonewrightProgramPath; // empty: $ORVELLA_TONEWRIGHT, then PATH

    /** The stored preferences; defaults for whatever is missing. Never fails. */
    static UiSettings load();
    static bool save (const UiSettings& settings);
    /** Reads the stored record, lets the change edit it and writes it back. */
    static bool update (const std::function<void (UiSettings&)>& change);

    /** The record of a "UiSettings" element; defaults for a null one. */
    static UiSettings fromXml (const juce::XmlElement* element);
    std::unique_ptr<juce::XmlElement> toXml() const;
};
} // namespace orvella
