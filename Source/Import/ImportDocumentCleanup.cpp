#include "Import/ImportDocumentCleanup.h"

#include <algorithm>
#include <array>

namespace orvella::engine
{
namespace
{
const std::array<const char*, 20> regionOpcodes{
    "sample",          "region_label",   "group_label", "key",           "lokey",  "hikey", "lovel",  "hivel",
    "pitch_keycenter", "pitch_keytrack", "transpose",   "tune",          "volume", "pan",   "offset", "end",
    "loop_mode",       "loop_start",     "loop_end",    "loop_crossfade"
};

bool isKept (int type, const juce::String& name)
{
    switch (type)
    {
        case sfz::SfzSectionType::Control:
            return name == "default_path";
        case sfz::SfzSectionType::Group:
            return name == "group_label";
        case sfz::SfzSectionType::Region:
            return std::any_of (regionOpcodes.begin(), regionOpcodes.end(),
                                [&name] (const char* o) { return name == o; });
        default:
            return false;
    }
}
} // namespace

void removeRegionsWithoutSample (sfz::SfzDocument& document)
{
    std::vector<sfz::SfzSection> kept;
    kept.reserve (document.sections.size());

    // A conversion into the format's own opcodes (a SoundFont's) keeps every header and opcode it
    // wrote: they are how it sounds.
    if (document.dialect == sfz::SfzDialect::Standard)
    {
        for (const auto& section : document.sections)
            if (section.type != sfz::SfzSectionType::Region || section.hasOpcode ("sample"))
                kept.push_back (section);
        document.setSections (std::move (kept));
        return;
    }

    for (const auto& section : document.sections)
    {
        if (section.type != sfz::SfzSectionType::Control && section.type != sfz::SfzSectionType::Group &&
            section.type != sfz::SfzSectionType::Region)
            continue;

        sfz::SfzSection filtered (section.type, section.line);

        for (const auto& opcode : section.opcodes)
            if (isKept (section.type, opcode.name))
                filtered.appendOpcode (opcode.name, opcode.value, opcode.line);

        if (section.type == sfz::SfzSectionType::Region && !filtered.hasOpcode ("sample"))
            continue;

        kept.push_back (std::move (filtered));
    }

    document.setSections (std::move (kept));
}

void removeWrittenFiles (const juce::StringArray& paths)
{
    // A folder's deleteFile removes it only when it is empty, so nothing that was there before goes.
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            juce::File (path).deleteFile();
}
} // namespace orvella::engine
