#pragma once

#include "Library/SettingsFolders.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh application-data folder for the lifetime of the object, so that the settings file and
    every other product file the code touches live in a temporary folder. */
struct PluginTestFolder
{
    PluginTestFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvella-plugin-test-" + juce::Uuid().toString()))
    {
        root.createDirectory();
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

namespace orvella::test
{
/** A mono 24-bit WAV file: `level` for the first `soundingFrames` frames, silence after them. */
inline juce::File writeLevelWav (const juce::File& file, float level, int frames, double rate, int soundingFrames = -1)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), level,
                                       soundingFrames < 0 ? frames : juce::jmin (frames, soundingFrames));

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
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
} // namespace orvella::test
