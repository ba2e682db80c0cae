#pragma once

#include "Model/InstrumentStructure.h"

namespace orvella::uitest
{
/** A group entry of a test structure. */
inline InstrumentStructure::GroupEntry
makeGroupEntry (const juce::String& name, int id, const juce::StringArray& members = {}, const juce::String& label = {})
{
    InstrumentStructure::GroupEntry e;
    e.name = name;
    e.label = label;
    e.groupId = id;
    e.memberNames = members;
    return e;
}

/** A Tone structure of the groups, without regions. */
inline InstrumentStructure makeToneStructure (std::vector<InstrumentStructure::GroupEntry> groups)
{
    InstrumentStructure s;
    s.groups = std::move (groups);
    return s;
}

/** A Drums structure with one entry per note, without layers or regions. */
inline InstrumentStructure makeDrumKit (const std::vector<int>& notes)
{
    InstrumentStructure s;
    s.kind = InstrumentPlaybackMode::Drums;
    for (const auto note : notes)
        s.notes.emplace_back (note);
    return s;
}
} // namespace orvella::uitest
