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
} // namespace orvella::uitest
