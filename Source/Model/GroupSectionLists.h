#pragma once

#include "Document/SfzDocument.h"

#include <vector>

namespace orvella
{
/** The wanted place of one group block among the blocks that share its note (a drum note, or one
    common key when Tone groups are reordered). */
struct DrumLayerGroupOrder
{
    int group = 0;    // group number, 1 and above
    int note = 0;     // 0 and above
    int position = 0; // lower comes first, 0 and above
};
} // namespace orvella

namespace orvella::sfz
{
/** One group section with the region sections that directly follow it. */
struct GroupBlock
{
    int ordinal = 0;     // 1-based group number
    int headerCount = 0; // control and global sections before the group section
    size_t groupIndex = 0;
    size_t endIndex = 0; // one past the block's last region
    std::vector<SfzSection> sections;
};

/** The group blocks in document order; empty when there is no group section or when a region is
    separated from its group by another section. */
std::vector<GroupBlock> listGroupSections (const std::vector<SfzSection>& sections);

/** Reorders the blocks of each note among the slots that note's blocks already hold. False, with the
    document untouched, for an empty list, an invalid or contradictory order, a missing group, a layout
    that listGroupSections refuses, or a move across a control or global section. */
bool applyDrumLayerOrders (SfzDocument& document, const std::vector<DrumLayerGroupOrder>& orders);
} // namespace orvella::sfz
