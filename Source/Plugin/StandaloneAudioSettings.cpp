#include "Plugin/StandaloneAudioSettings.h"

#include "Plugin/SettingsStore.h"

namespace orvella
{
namespace
{
constexpr const char* deviceManagerTag = "DEVICESETUP";

void enableMidiInputs (juce::AudioDeviceManager& manager, bool enabled)
{
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        manager.setMidiInputDeviceEnabled (device.identifier, enabled);
}
} // namespace

std::unique_ptr<juce::XmlElement> StandaloneAudioSettings::load()
{
    const auto section = settings::loadSection (sectionName);
    if (section == nullptr)
        return nullptr;
    if (const auto* state = section->getChildByName (stateTag))
        return std::make_unique<juce::XmlElement> (*state);
    return nullptr;
}

bool StandaloneAudioSettings::save (juce::AudioDeviceManager& manager)
{
    const auto state = manager.createStateXml();
    if (state == nullptr)
        return false;

    juce::XmlElement section (sectionName);
    auto* child = new juce::XmlElement (*state);
    child->setTagName (stateTag);
    section.addChildElement (child);
    return settings::saveSection (section);
}

std::unique_ptr<juce::XmlElement> StandaloneAudioSettings::asDeviceSetup (const juce::XmlElement* stored)
{
    if (stored == nullptr)
        return nullptr;
    auto setup = std::make_unique<juce::XmlElement> (*stored);
    setup->setTagName (deviceManagerTag);
    return setup;
}

void StandaloneAudioSettings::restore (juce::AudioDeviceManager& manager)
{
    const auto stored = load();
    const auto setup = asDeviceSetup (stored.get());
    // The error text is not shown: a device that cannot open falls back to the default one.
    manager.initialise (0, 2, setup.get(), true, {}, nullptr);
    if (stored == nullptr)
        enableMidiInputs (manager, true);
}

void StandaloneAudioSettings::saveAndCloseMidiInputs (juce::AudioDeviceManager& manager)
{
    save (manager);
    enableMidiInputs (manager, false);
    juce::Thread::sleep (30);
}
} // namespace orvella
