#include "Import/Sf2PresetConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace orvella::engine
{
// Debian's timgm6mb-soundfont: a full General MIDI set of 16-bit samples.
TEST (Sf2SystemSoundFont, EveryTimGM6mbPresetConvertsIntoPlayableRegions)
{
    const juce::File file ("/usr/share/sounds/sf2/TimGM6mb.sf2");

    if (!file.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";

    const auto list = listSf2Presets (file);
    ASSERT_TRUE (list.error.isEmpty()) << list.error;
    ASSERT_GE (list.presets.size(), 128u);

    const auto sf2 = readSf2File (file, true);
    ASSERT_TRUE (sf2.error.isEmpty()) << sf2.error;

    int drumKits = 0;

    for (const auto& preset : list.presets)
    {
        const auto context = juce::String (preset.bank) + ":" + juce::String (preset.program) + " " + preset.name;
        const auto r = buildSf2PresetInstrument (sf2, preset.index);
        ASSERT_TRUE (r.error.isEmpty()) << context << ": " << r.error;
        EXPECT_EQ (r.instrument.kind, preset.bank == 128 ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone)
            << context;
        drumKits += r.instrument.kind == InstrumentPlaybackMode::Drums ? 1 : 0;

        std::map<juce::String, const Sf2ImportedSample*> samples;
        for (const auto& s : r.instrument.samples)
        {
            samples[s.fileName] = &s;
            const auto audio = s.frames.toFloat();
            ASSERT_GE (audio.getNumSamples(), 2) << context << " " << s.fileName;
            ASSERT_GT (s.sampleRate, 0) << context;

            float peak = 0.0f;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                peak = std::max (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
            EXPECT_GT (peak, 0.0f) << context << " " << s.fileName << " is silent";
            EXPECT_LE (peak, 1.0f) << context;
        }

        size_t regions = 0;
        for (const auto& section : r.instrument.document.sections)
        {
            if (section.type != sfz::SfzSectionType::Region)
                continue;

            ++regions;
            const auto found = samples.find (section.getOpcode ("sample"));
            ASSERT_NE (found, samples.end()) << context;

            if (section.hasOpcode ("loop_end"))
            {
                const auto loopStart = section.getOpcode ("loop_start").getLargeIntValue();
                const auto loopEnd = section.getOpcode ("loop_end").getLargeIntValue();
                EXPECT_LT (loopStart, loopEnd) << context;
                EXPECT_LT (loopEnd, found->second->frames.length()) << context << " loop past the sample";
            }
        }

        EXPECT_GE (regions, 1u) << context;
        EXPECT_EQ (regions, r.instrument.structure.regions.size()) << context;

        if (r.instrument.kind == InstrumentPlaybackMode::Drums)
            EXPECT_FALSE (r.instrument.structure.notes.empty()) << context;
        else
            EXPECT_FALSE (r.instrument.structure.groups.empty()) << context;
    }

    EXPECT_GE (drumKits, 1);
}
} // namespace orvella::engine
