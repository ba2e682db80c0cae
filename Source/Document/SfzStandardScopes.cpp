#include "Document/SfzStandardScopes.h"

namespace orvella::sfz
{
namespace
{
const juce::String* findIn (const OpcodeMap& map, const juce::String& name)
{
    const auto it = map.find (name);
    return it != map.end() ? &it->second : nullptr;
}
} // namespace

const juce::String* StandardScopes::find (const juce::String& normalisedName) const
{
    for (const auto* level : { &region, &group, &master, &global })
        if (const auto* value = findIn (*level, normalisedName))
            return value;
    return nullptr;
}

const juce::String* StandardScopes::findControl (const juce::String& normalisedName) const
{
    return findIn (control, normalisedName);
}

void forEachStandardRegion (const SfzDocument& document,
                            const std::function<void (const StandardScopes&, const StandardRegionPlace&)>& visit,
                            const std::function<void (const SfzSection&)>& unknownHeader)
{
    StandardScopes scopes;
    StandardRegionPlace place;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Region)
            ++place.headersVersion;

        switch (section.type)
        {
            case SfzSectionType::Control:
                // A new control header starts a new default path; its other settings add up.
                scopes.control.erase ("default_path");
                collectSectionOpcodes (scopes.control, section);
                break;

            case SfzSectionType::Global:
                scopes.global.clear();
                scopes.master.clear();
                scopes.group.clear();
                place.groupSection = nullptr;
                collectSectionOpcodes (scopes.global, section);
                break;

            case SfzSectionType::Master:
                scopes.master.clear();
                scopes.group.clear();
                place.groupSection = nullptr;
                collectSectionOpcodes (scopes.master, section);
                break;

            case SfzSectionType::Group:
                scopes.group.clear();
                collectSectionOpcodes (scopes.group, section);
                place.groupSection = &section;
                ++place.groupOrdinal;
                break;

            case SfzSectionType::Region:
                scopes.region.clear();
                collectSectionOpcodes (scopes.region, section);
                place.section = &section;
                visit (scopes, place);
                ++place.regionOrdinal;
                break;

            default:
                if (unknownHeader)
                    unknownHeader (section);
                break;
        }
    }
}
} // namespace orvella::sfz
