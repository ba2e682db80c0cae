#pragma once

#include "Document/SfzDocument.h"

#include <map>
#include <vector>

namespace orvella::sfz
{
using OpcodeMap = std::map<juce::String, juce::String>;

/** The range a numeric trim is held to. */
struct NumericOpcodeRange
{
    juce::String name;
    double minimum = 0.0;
    double maximum = 0.0;
};

/** One region's opcodes at the three levels that decide its settings, with pointers to its group and
    region sections. The pointers are only valid while the document's section list is not changed. */
struct RegionOpcodeContext
{
    RegionOpcodeContext() = default;
    RegionOpcodeContext (RegionOpcodeContext&&) noexcept = default;
    RegionOpcodeContext& operator= (RegionOpcodeContext&&) noexcept = default;

    SfzSection* groupSection = nullptr;    // none when the region comes before any group
    SfzSection* regionSection = nullptr;   // none when the region was not found
    std::vector<SfzSection*> groupRegions; // the regions under the same group, this one included
    OpcodeMap globalOpcodes;
    OpcodeMap groupOpcodes;
    OpcodeMap regionOpcodes;

    /** Removes every occurrence of the name from the region, then writes the clamped value at its end
        (or leaves it out when it is next to zero). Nothing happens without a region section. */
    void replaceClampedRegionOpcode (const NumericOpcodeRange& range, double value);
};

/** The context of the region with that index among all region sections; empty when there is none. */
RegionOpcodeContext buildRegionOpcodeContext (std::vector<SfzSection>& sections, int regionIndex);

/** Finds every region's group and globals in one walk, so that contexts of many regions of one document cost
    no walk each. Valid while the section list keeps its sections; opcode changes are seen by later contexts. */
class RegionOpcodeContextIndex
{
public:
    explicit RegionOpcodeContextIndex (std::vector<SfzSection>& sections);

    /** The same context buildRegionOpcodeContext gives. */
    RegionOpcodeContext build (int regionIndex) const;

private:
    struct RegionEntry
    {
        int section = 0;
        int group = -1;        // section position of the group in force, -1 before any group
        int globalsBefore = 0; // how many of the global sections come before the region
        int segment = 0;       // which run of regions between two group sections
    };

    std::vector<SfzSection>& sections;
    std::vector<int> globals;
    std::vector<RegionEntry> regions;
    std::vector<std::vector<SfzSection*>> segments;
};

/** Stores the section's opcodes into the map, later ones winning; "key" also stands for lokey, hikey and
    pitch_keycenter. */
void collectSectionOpcodes (OpcodeMap& map, const SfzSection& section);

/** The value a region inherits: the region's, else the group's, else the global one. The first scope that holds
    the (normalised) name decides, even when its text does not parse; nullptr when none holds it. */
const juce::String* inheritedOpcode (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                                     const juce::String& normalisedName);

/** The region's value, else the group's, else the global one, else empty. */
juce::String effectiveOpcode (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                              const juce::String& name);

juce::String contextOpcode (const OpcodeMap& map, const juce::String& name);
bool contextHasOpcode (const OpcodeMap& map, const juce::String& name);

int effectiveInteger (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                      const juce::String& name, int fallback);

/** The effective value read as a note (number or name) and clamped to 0..127, or the fallback. */
int effectiveNote (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region, const juce::String& name,
                   int fallback);

/** The sum of the name's values over the maps that hold it; 0 when none does. */
double summedOpcodeValue (const OpcodeMap& a, const OpcodeMap& b, const OpcodeMap& c, const juce::String& name);

/** Clamped to the range; a NaN passes through unchanged. */
double clampToRange (double value, const NumericOpcodeRange& range);

/** Sets the clamped value with three decimals in place of the last occurrence, or removes the opcode when
    the value is within 1e-4 of zero. */
void setClampedOpcode (SfzSection& section, const NumericOpcodeRange& range, double value);

/** True when the two differ by more than 1e-4. */
bool numbersDiffer (double a, double b);
} // namespace orvella::sfz
