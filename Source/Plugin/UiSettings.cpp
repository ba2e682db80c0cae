#include "Plugin/UiSettings.h"

#include "Plugin/SettingsStore.h"

namespace orvella
{
namespace
{
const char* loadingModeName (engine::SampleLoadingMode mode)
{
    switch (mode)
    {
        case engine::slowDisk:
            return "slowDisk";
        case engine::fullLoad:
            return "fullLoad";
        case engine::fastDisk:
        default:
            return "fastDisk";
    }
}

const char* preloadModeName (engine::LibraryPreloadMode mode)
{
    switch (mode)
    {
        case engine::LibraryPreloadMode::sampleStarts:
            return "sampleStarts";
        case engine::LibraryPreloadMode::fullLibrary:
            return "fullLibrary";
        case engine::LibraryPreloadMode::off:
        default:
            return "off";
    }
}

engine::SampleLoadingMode readLoadingMode (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    if (word == "slowdisk")
        return engine::slowDisk;
    if (word == "fullload")
        return engine::fullLoad;
    return engine::fastDisk;
}

engine::LibraryPreloadMode readPreloadMode (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    if (word == "samplestarts")
        return engine::LibraryPreloadMode::sampleStarts;
    if (word == "fulllibrary")
        return engine::LibraryPreloadMode::fullLibrary;
    return engine::LibraryPreloadMode::off;
}

int clampPercent (int percent)
{
    return juce::jlimit (UiSettings::minimumInterfaceSizePercent, UiSettings::maximumInterfaceSizePercent, percent);
}
} // namespace

bool UiSettings::update (const std::function<void (UiSettings&)>& change)
{
    auto settings = load();
    change (settings);
    return save (settings);
}

UiSettings UiSettings::fromXml (const juce::XmlElement* element)
{
    UiSettings settings;
    if (element == nullptr)
        return settings;

    if (element->hasAttribute ("interfaceSizePercent"))
        settings.interfaceSizePercent =
            clampPercent (element->getStringAttribute ("interfaceSizePercent").getIntValue());

    settings.interfaceSizePreferenceSet = element->getBoolAttribute ("interfaceSizePreferenceSet", false);

    // A 67 stored before the version attribute existed was a clamped first-run size, not a choice.
    const auto version = element->getIntAttribute ("interfaceSizePersistenceVersion", 0);
    if (version < currentSizePersistenceVersion && settings.interfaceSizePercent == minimumInterfaceSizePercent)
        settings.interfaceSizePreferenceSet = false;

    settings.sampleLoading = readLoadingMode (element->getStringAttribute ("sampleLoading"));
    settings.libraryPreload = readPreloadMode (element->getStringAttribute ("libraryPreload"));
    settings.sampleCacheEnabled = element->getBoolAttribute ("sampleCacheEnabled", false);
    settings.sampleInterpolation = element->getStringAttribute ("sampleInterpolation").trim().equalsIgnoreCase ("high")
                                       ? engine::SampleInterpolationMode::High
                                       : engine::SampleInterpolationMode::Normal;
    settings.midiSelectionNotes = element->getBoolAttribute ("midiSelectionNotes", true);
    settings.midiSelectionRegions = element->getBoolAttribute ("midiSelectionRegions", true);
    settings.midiSelectionLayers = element->getBoolAttribute ("midiSelectionLayers", true);
    settings.tonewrightProgramPath = element->getStringAttribute ("tonewrightProgramPath");
    return settings;
}

std::unique_ptr<juce::XmlElement> UiSettings::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (sectionName);
    if (interfaceSizePreferenceSet)
    {
        element->setAttribute ("interfaceSizePercent", clampPercent (interfaceSizePercent));
        element->setAttribute ("interfaceSizePreferenceSet", "1");
        element->setAttribute ("interfaceSizePersistenceVersion", juce::String (currentSizePersistenceVersion));
    }
    element->setAttribute ("sampleLoading", loadingModeName (sampleLoading));
    element->setAttribute ("libraryPreload", preloadModeName (libraryPreload));
    element->setAttribute ("sampleCacheEnabled", sampleCacheEnabled ? "1" : "0");
    element->setAttribute ("sampleInterpolation",
                           sampleInterpolation == engine::SampleInterpolationMode::High ? "high" : "normal");
    element->setAttribute ("midiSelectionNotes", midiSelectionNotes ? "1" : "0");
    element->setAttribute ("midiSelectionRegions", midiSelectionRegions ? "1" : "0");
    element->setAttribute ("midiSelectionLayers", midiSelectionLayers ? "1" : "0");
    if (tonewrightProgramPath.isNotEmpty())
        element->setAttribute ("tonewrightProgramPath", tonewrightProgramPath);
    return element;
}

UiSettings UiSettings::load()
{
    const auto section = settings::loadSection (sectionName);
    return fromXml (section.get());
}

bool UiSettings::save (const UiSettings& settings)
{
    return settings::saveSection (*settings.toXml());
}
} // namespace orvella
