#pragma once

#include "../Plugin/PluginTestFolder.h"
#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "FX/EffectParameters.h"
#include "Model/FxRackOpcodes.h"

#include <juce_core/juce_core.h>

#include <random>
#include <string>

namespace orvella::test
{
/** An SFZ instrument of one group "Lead" playing a level sample, with a Master delay and a chorus in the
    group's rack: what an import must replace or, when it fails, leave alone. */
inline juce::File writeRackedInstrument (const juce::File& folder, double rate)
{
    writeLevelWav (folder.getChildFile ("Racked.wav"), 0.3f, 48000, rate);
    const auto sfzFile = folder.getChildFile ("Racked.sfz");
    auto read = sfz::parseSfzText ("<group> group_label=Lead\n<region> sample=Racked.wav\n", sfzFile.getFullPathName());
    fx::FxState racks;
    racks.reset();
    racks.getSlot (fx::RackType::master, 0).effectType = fx::EffectType::delay;
    racks.getSlot (fx::RackType::master, 0).parameters = fx::getDefaultEffectParameters (fx::EffectType::delay);
    sfz::writeGlobalFxOpcodes (read.document, racks);
    fx::FxState groupRacks;
    groupRacks.reset();
    groupRacks.getSlot (fx::RackType::group, 1).effectType = fx::EffectType::chorus;
    groupRacks.getSlot (fx::RackType::group, 1).parameters = fx::getDefaultEffectParameters (fx::EffectType::chorus);
    for (auto& section : read.document.sections)
        if (section.type == sfz::SfzSectionType::Group)
            sfz::writeGroupFxOpcodes (section, groupRacks);
    sfzFile.replaceWithText (sfz::serialiseSfz (read.document, {}));
    return sfzFile;
}

/** A copy of the bytes with 1 to 8 random changes: mostly single bits, sometimes a whole byte set to an
    extreme, which hits sizes and counts. */
inline std::string damagedCopy (const std::string& bytes, std::mt19937& random)
{
    auto damaged = bytes;
    const auto flips = 1 + (int)(random() % 8);

    for (int f = 0; f < flips && !damaged.empty(); ++f)
    {
        const auto at = random() % damaged.size();
        if (random() % 4 == 0)
            damaged[at] = (char)((random() % 2) ? 0xff : 0x00);
        else
            damaged[at] = (char)(damaged[at] ^ (1 << (random() % 8)));
    }

    return damaged;
}
} // namespace orvella::test
