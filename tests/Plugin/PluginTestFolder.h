#pragma once

#include "Library/SettingsFolders.h"

#include "../UniqueTempFolder.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh application-data folder for the lifetime of the object, so that the settings file and
    every other product file the code touches live in a temporary folder. */
struct PluginTestFolder
{
    PluginTestFolder()
        : root (orvella::test::makeUniqueTempFolder ("orvella-plugin-test"))
    {
        library_settings::setApplicationDataFolderOverride (root);
    }

    ~PluginTestFolder()
    {
        library_settings::setApplicationDataFolderOverride ({});
        root.deleteRecursively();
    }

    juce::File settingsFolder() const { return library_settings::getSettingsFile().getParentDirectory(); }

    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        auto target = root.getChildFile (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithText (text, false, false, "\n");
        return target;
    }

    juce::File root;
};
} // namespace orvella::test

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace orvella::test
{
/** Audio as a 24-bit WAV file. */
inline juce::File writeAudioWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int)audio.getNumChannels(), 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** A mono 24-bit WAV file: `level` for the first `soundingFrames` frames, silence after them. */
inline juce::File writeLevelWav (const juce::File& file, float level, int frames, double rate, int soundingFrames = -1)
{
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), level,
                                       soundingFrames < 0 ? frames : juce::jmin (frames, soundingFrames));
    return writeAudioWav (file, audio, rate);
}

/** An instrument of one group with one region over the whole keyboard. */
inline juce::File writeLevelInstrument (const juce::File& folder, const juce::String& name, float level, double rate,
                                        int frames, int soundingFrames = -1)
{
    writeLevelWav (folder.getChildFile (name + ".wav"), level, frames, rate, soundingFrames);
    const auto sfz = folder.getChildFile (name + ".sfz");
    sfz.replaceWithText ("<group>\n<region> sample=" + name + ".wav lokey=0 hikey=127 pitch_keytrack=0\n");
    return sfz;
}

/** A sine at `level` (peak) and `frequency`, `frames` long, in a mono 24-bit WAV file. */
inline juce::File writeSineWav (const juce::File& file, float level, double frequency, int frames, double rate)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return writeAudioWav (file, audio, rate);
}

/** Rising zero crossings per second of channel samples between two positions; 0 when too few. */
inline double zeroCrossingFrequency (const std::vector<float>& audio, int from, int to, double rate)
{
    int first = -1, last = -1, count = 0;
    for (int i = juce::jmax (1, from); i < juce::jmin (to, (int)audio.size()); ++i)
        if (audio[(size_t)i - 1] < 0.0f && audio[(size_t)i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

/** The first position at or after `from` whose magnitude exceeds the threshold, or -1. */
inline int firstSoundAfter (const std::vector<float>& audio, int from, float threshold = 1.0e-4f)
{
    for (int i = juce::jmax (0, from); i < (int)audio.size(); ++i)
        if (std::abs (audio[(size_t)i]) > threshold)
            return i;
    return -1;
}
} // namespace orvella::test
