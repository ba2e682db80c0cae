#pragma once

#include "Document/SfzRegionOpcodeContext.h"

#include <cstdint>
#include <functional>

namespace orvella::sfz
{
/** The headers in force at one region of a file read as the SFZ format defines: each level
    overrides the ones above it (region over group over master over global), and `<control>`
    holds the file-wide settings. The one place where a file Orvella did not write is looked up. */
struct StandardScopes
{
    OpcodeMap control, global, master, group, region;

    /** The value the region inherits: its own, else its group's, master's or global's; nullptr when
        no level sets the (normalised) name. */
    const juce::String* find (const juce::String& normalisedName) const;

    /** The control header's value, or nullptr. */
    const juce::String* findControl (const juce::String& normalisedName) const;
};

/** Where a region stands in its document while the walk passes it. */
struct StandardRegionPlace
{
    const SfzSection* section = nullptr; // the <region>
    const SfzSection* groupSection = nullptr; // the <group> in force, or none (a <global> or <master> ends it)
    int regionOrdinal = 0; // position among all region sections
    int groupOrdinal = 0;  // 1-based number of the group section in force, 0 before any group
    // Changes whenever a header above the regions changes the scopes, so that a reader may keep what
    // it found in them while it stays the same.
    std::uint64_t headersVersion = 0;
};

/** Calls `visit` for every region of the document in file order with the scopes in force. A new
    header clears the levels below it (`<global>` clears master and group, `<master>` the group),
    as the format defines; a new `<control>` replaces the default_path. Headers the reading does not
    know are passed to `unknownHeader`. */
void forEachStandardRegion (const SfzDocument& document,
                            const std::function<void (const StandardScopes&, const StandardRegionPlace&)>& visit,
                            const std::function<void (const SfzSection&)>& unknownHeader = {});
} // namespace orvella::sfz
