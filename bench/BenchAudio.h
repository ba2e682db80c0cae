#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace orvella::bench
{
/** A decaying stereo tone at 44.1 kHz with partials and a little noise, which FLAC packs to about half its size. */
inline juce::AudioBuffer<float> makeTone (double hz, double seconds, float level, std::uint32_t seed)
{
    constexpr double rate = 44100.0;
    const auto frames = (int)(seconds * rate);
    juce::AudioBuffer<float> audio (2, frames);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = i / rate;
        const auto decay = std::exp (-1.5 * t);
        double v = 0.0;
        for (int partial = 1; partial <= 6; ++partial)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * hz * partial * t) / partial;
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, level * (float)(0.4 * v * decay) + 0.02f * level * noise (random));
    }
    return audio;
}

/** Writes 16-bit FLAC or WAV at 44.1 kHz; false on failure. */
inline bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, bool flac)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormat> format;
    if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), 44100.0, (unsigned int)audio.getNumChannels(), 16, {}, flac ? 5 : 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
/** Writes notes timed in seconds as a MIDI file (at its default 120 beats a minute); false on failure. */
inline bool writeSong (const juce::MidiMessageSequence& song, const juce::File& file)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < song.getNumEvents(); ++i)
    {
        const auto& message = song.getEventPointer (i)->message;
        track.addEvent (message.withTimeStamp (message.getTimeStamp() * 960.0)); // 480 a beat: 960 ticks a second
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out);
}
} // namespace orvella::bench
