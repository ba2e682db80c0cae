#pragma once

// Running orvella-render from the tests: the program, the MIDI files it plays, the WAV files it writes.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace orvella::test
{
struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output; // standard output and error together
};

inline ProgramRun runProgram (const juce::StringArray& command, int timeoutMs = 120000)
{
    ProgramRun run;
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    run.finished = process.waitForProcessToFinish (timeoutMs);
    run.exitCode = run.finished ? (int)process.getExitCode() : -1;
    return run;
}

inline bool succeeds (const ProgramRun& run)
{
    return run.finished && run.exitCode == 0;
}

struct SongNote
{
    double on, off;
    int key;
    int velocity = 100;
};

/** One track at 120 beats a minute, 960 ticks a beat; notes of one key may overlap. */
inline void writeSong (const juce::File& file, const std::vector<SongNote>& notes)
{
    constexpr double ticksPerSecond = 1920.0;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& note : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8)note.velocity), note.on * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOff (1, note.key), note.off * ticksPerSecond);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    midi.writeTo (stream);
}

struct WavContents
{
    bool opened = false;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
    std::vector<float> mono; // the channels' mean
};

inline WavContents readWav (const juce::File& file)
{
    WavContents contents;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return contents;
    contents.opened = true;
    contents.bitsPerSample = reader->bitsPerSample;
    contents.floatingPoint = reader->usesFloatingPointData;
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    contents.mono.assign ((size_t)audio.getNumSamples(), 0.0f);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            contents.mono[(size_t)i] += audio.getSample (c, i) / (float)audio.getNumChannels();
    return contents;
}
} // namespace orvella::test
