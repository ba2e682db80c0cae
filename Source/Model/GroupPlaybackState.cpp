#include "Model/GroupPlaybackState.h"

namespace orvella::engine
{
GroupRuntimeSettings GroupPlaybackState::getGroupSettings (const juce::String& name) const
{
    if (name.isEmpty())
        return {};

    for (const auto& entry : groups)
        if (entry.name == name)
            return entry.settings;

    return {};
}

GroupRuntimeSettings GroupPlaybackState::getNoteSettings (int note) const
{
    for (const auto& entry : notes)
        if (entry.note == note)
            return entry.settings;

    return {};
}
} // namespace orvella::engine
