// orvella_bench sf2_bank [DIR] [--also RENDERER]: a large SoundFont's cost, side by side with FluidSynth.
// Writes (once) a General MIDI shaped bank of about 460 MB into DIR (a temporary folder by default):
// 128 presets of 24 looped zones each, every zone its own 1.7 s sample. Then, in rounds that take the
// players in turn, each plays the bank's piano (preset 0) offline from a MIDI file, as a child process
// whose wall time and peak resident memory are measured (wait4):
//   load:  one short note, so the time is the bank's opening and the preset's load;
//   phrase: a busy 30 s piano phrase (chords and runs, about 40 voices at once).
// Prints the median of each figure per player: orvella-render beside this program, fluidsynth, and
// any other renderer named with --also (an older build, say). The bank is read once before the
// rounds, so every player finds it in the page cache.

#include "BenchAudio.h"
#include "BenchRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <random>

extern char** environ;

namespace
{
constexpr int presets = 128, zonesPerPreset = 24, sampleRate = 44100;
constexpr int framesPerSample = (int)(1.7 * sampleRate);
constexpr int rounds = 3;

void put16 (juce::OutputStream& out, int v)
{
    out.writeShort ((short)v);
}

void put32 (juce::OutputStream& out, std::uint32_t v)
{
    out.writeInt ((int)v);
}

void putName (juce::OutputStream& out, const juce::String& name)
{
    char field[20] = {};
    name.copyToUTF8 (field, 20);
    out.write (field, 20);
}

void chunkHeader (juce::OutputStream& out, const char* id, std::uint32_t size)
{
    out.write (id, 4);
    put32 (out, size);
}

/** A decaying tone with a few partials, looped over its last second. */
void writeZoneSample (juce::OutputStream& out, double hz, std::uint32_t seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> phase (0.0, 6.283);
    const double phases[] = { phase (random), phase (random), phase (random) };
    std::vector<std::int16_t> frames ((size_t)framesPerSample);
    for (int i = 0; i < framesPerSample; ++i)
    {
        const auto t = i / (double)sampleRate;
        const auto envelope = 0.6 * std::exp (-1.5 * t) + 0.1;
        auto value = 0.0;
        for (int p = 0; p < 3; ++p)
            value += std::sin (6.283185307 * hz * (p + 1) * t + phases[p]) / (p + 1);
        frames[(size_t)i] = (std::int16_t)std::lround (juce::jlimit (-1.0, 1.0, envelope * value * 0.5) * 32000.0);
    }
    out.write (frames.data(), frames.size() * 2);
}

/** The bank, written straight to the file: samples first, then the tables that point into them. */
bool writeBank (const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;

    constexpr int samples = presets * zonesPerPreset;
    constexpr int gap = 46; // silent frames after each sample, as the format asks
    const auto smplBytes = (std::uint32_t)samples * (framesPerSample + gap) * 2;
    const std::uint32_t phdr = (presets + 1) * 38, pbag = (presets + 1) * 4, pmod = 10, pgen = (presets + 1) * 4;
    const std::uint32_t inst = (presets + 1) * 22, ibag = (samples + 1) * 4, imod = 10;
    const std::uint32_t igen = (samples * 4 + 1) * 4, shdr = (samples + 1) * 46;
    const auto pdtaBytes = 4 + 9 * 8 + phdr + pbag + pmod + pgen + inst + ibag + imod + igen + shdr;
    const std::uint32_t infoBytes = 4 + 8 + 4 + 8 + 6;
    const auto riffBytes = 4 + (8 + infoBytes) + (8 + 4 + 8 + smplBytes) + (8 + pdtaBytes);

    chunkHeader (out, "RIFF", riffBytes);
    out.write ("sfbk", 4);
    chunkHeader (out, "LIST", infoBytes);
    out.write ("INFO", 4);
    chunkHeader (out, "ifil", 4);
    put16 (out, 2);
    put16 (out, 1);
    chunkHeader (out, "INAM", 6);
    out.write ("Bank\0\0", 6);

    chunkHeader (out, "LIST", 4 + 8 + smplBytes);
    out.write ("sdta", 4);
    chunkHeader (out, "smpl", smplBytes);
    const std::vector<std::int16_t> silence (gap, 0);
    for (int s = 0; s < samples; ++s)
    {
        const auto key = 24 + (s % zonesPerPreset) * 4 + 2;
        writeZoneSample (out, 440.0 * std::pow (2.0, (key - 69) / 12.0), (std::uint32_t)s);
        out.write (silence.data(), silence.size() * 2);
    }

    chunkHeader (out, "LIST", pdtaBytes);
    out.write ("pdta", 4);
    chunkHeader (out, "phdr", phdr);
    for (int p = 0; p <= presets; ++p)
    {
        putName (out, p < presets ? "Program " + juce::String (p) : juce::String ("EOP"));
        put16 (out, p < presets ? p : 0);
        put16 (out, 0);
        put16 (out, p);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, 0);
    }
    chunkHeader (out, "pbag", pbag);
    for (int p = 0; p <= presets; ++p)
    {
        put16 (out, p);
        put16 (out, 0);
    }
    chunkHeader (out, "pmod", pmod);
    out.writeRepeatedByte (0, pmod);
    chunkHeader (out, "pgen", pgen);
    for (int p = 0; p < presets; ++p)
    {
        put16 (out, 41);
        put16 (out, p);
    }
    put32 (out, 0);
    chunkHeader (out, "inst", inst);
    for (int p = 0; p <= presets; ++p)
    {
        putName (out, p < presets ? "Instrument " + juce::String (p) : juce::String ("EOI"));
        put16 (out, p * zonesPerPreset);
    }
    chunkHeader (out, "ibag", ibag);
    for (int s = 0; s <= samples; ++s)
    {
        put16 (out, s * 4);
        put16 (out, 0);
    }
    chunkHeader (out, "imod", imod);
    out.writeRepeatedByte (0, imod);
    chunkHeader (out, "igen", igen);
    for (int s = 0; s < samples; ++s)
    {
        const auto low = (s % zonesPerPreset) * 4 + 24;
        put16 (out, 43);
        out.writeByte ((char)(s % zonesPerPreset == 0 ? 0 : low));
        out.writeByte ((char)(s % zonesPerPreset == zonesPerPreset - 1 ? 127 : low + 3));
        put16 (out, 38); // a release of 0.5 s
        put16 (out, -1200);
        put16 (out, 54);
        put16 (out, 1);
        put16 (out, 53);
        put16 (out, s);
    }
    put32 (out, 0);
    chunkHeader (out, "shdr", shdr);
    for (int s = 0; s <= samples; ++s)
    {
        const auto start = (std::uint32_t)s * (framesPerSample + gap);
        putName (out, s < samples ? "Sample " + juce::String (s) : juce::String ("EOS"));
        put32 (out, s < samples ? start : 0);
        put32 (out, s < samples ? start + framesPerSample : 0);
        put32 (out, s < samples ? start + framesPerSample - sampleRate : 0);
        put32 (out, s < samples ? start + framesPerSample - 10 : 0);
        put32 (out, s < samples ? sampleRate : 0);
        out.writeByte ((char)(s < samples ? 24 + (s % zonesPerPreset) * 4 + 2 : 0));
        out.writeByte (0);
        put16 (out, 0);
        put16 (out, s < samples ? 1 : 0);
    }
    out.flush();
    return !out.getStatus().failed() && out.getPosition() == (juce::int64)riffBytes + 8;
}

/** Chords every half second under a run of eighth notes, for 30 s, with the sustain pedal changed
    every two seconds: about 40 voices sound at once. */
juce::MidiMessageSequence busyPhrase()
{
    juce::MidiMessageSequence track;
    std::mt19937 random (7);
    std::uniform_int_distribution<int> velocity (50, 120), step (-3, 4);
    int runKey = 60;
    for (int i = 0; i < 60; ++i)
    {
        const auto t = i * 0.5;
        const auto root = 36 + (i * 5) % 24;
        for (const auto offset : { 0, 7, 12, 16 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, root + offset, (juce::uint8)velocity (random)), t);
            track.addEvent (juce::MidiMessage::noteOff (1, root + offset), t + 0.9);
        }
        for (int k = 0; k < 4; ++k)
        {
            runKey = juce::jlimit (55, 96, runKey + step (random));
            const auto at = t + k * 0.125;
            track.addEvent (juce::MidiMessage::noteOn (1, runKey, (juce::uint8)velocity (random)), at);
            track.addEvent (juce::MidiMessage::noteOff (1, runKey), at + 0.3);
        }
        if (i % 4 == 0)
        {
            track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), t);
            track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), t + 1.9);
        }
    }
    return track;
}

struct Usage
{
    double seconds = 0.0, peakMiB = 0.0;
    bool ok = false;
};

/** Runs a program to its end and measures it; its output is discarded. */
Usage measure (const juce::StringArray& command)
{
    std::vector<std::string> strings;
    for (const auto& arg : command)
        strings.push_back (arg.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    Usage usage;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        rusage resources{};
        if (wait4 (pid, &status, 0, &resources) == pid)
        {
            usage.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            usage.peakMiB = (double)resources.ru_maxrss / 1024.0;
            usage.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }
    }
    posix_spawn_file_actions_destroy (&actions);
    return usage;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void readOnce (const juce::File& file)
{
    juce::FileInputStream in (file);
    std::vector<char> buffer (1 << 20);
    while (in.openedOk() && in.read (buffer.data(), (int)buffer.size()) > 0)
    {
    }
}
} // namespace

ORVELLA_BENCH (sf2_bank)
{
    juce::File folder, also;
    const auto& args = orvella::bench::arguments();
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--also" && i + 1 < args.size())
            also = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[i]);
    }
    juce::TemporaryFile temporary ("sf2_bank");
    if (folder == juce::File())
        folder = temporary.getFile();
    folder.createDirectory();

    const auto bank = folder.getChildFile ("bank.sf2");
    const auto expectedBytes = (juce::int64)presets * zonesPerPreset * (framesPerSample + 46) * 2;
    if (bank.getSize() < expectedBytes && !writeBank (bank))
    {
        std::cerr << "could not write " << bank.getFullPathName() << std::endl;
        return;
    }
    juce::MidiMessageSequence note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    note.addEvent (juce::MidiMessage::noteOff (1, 60), 0.1);
    orvella::bench::writeSong (note, folder.getChildFile ("note.mid"));
    orvella::bench::writeSong (busyPhrase(), folder.getChildFile ("phrase.mid"));
    readOnce (bank);
    orvella::bench::report ("sf2_bank.bank_size", (double)bank.getSize() / 1048576.0, "MiB");

    struct Player
    {
        std::string name;
        std::function<juce::StringArray (const juce::String& midi, const juce::String& out)> command;
        std::vector<double> loadSeconds, loadPeak, phraseSeconds, phrasePeak;
    };
    std::vector<Player> players;
    const auto renderer = [&bank] (const juce::File& program)
    {
        return [program, &bank] (const juce::String& midi, const juce::String& out)
        {
            return juce::StringArray{
                program.getFullPathName(), bank.getFullPathName(), midi, out, "--preset", "0", "--rate", "48000"
            };
        };
    };
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    players.push_back ({ "orvella", renderer (self.getSiblingFile ("orvella-render")), {}, {}, {}, {} });
    if (also != juce::File())
        players.push_back ({ "also", renderer (also), {}, {}, {}, {} });
    if (juce::File ("/usr/bin/fluidsynth").existsAsFile())
        players.push_back ({ "fluidsynth",
                             [&bank] (const juce::String& midi, const juce::String& out)
                             {
                                 return juce::StringArray{ "/usr/bin/fluidsynth",
                                                           "-ni",
                                                           "-q",
                                                           "-R",
                                                           "0",
                                                           "-C",
                                                           "0",
                                                           "-o",
                                                           "audio.file.format=float",
                                                           "-F",
                                                           out,
                                                           "-r",
                                                           "48000",
                                                           bank.getFullPathName(),
                                                           midi };
                             },
                             {},
                             {},
                             {},
                             {} });

    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    for (int round = 0; round < rounds; ++round)
        for (auto& player : players)
        {
            const auto load = measure (player.command (folder.getChildFile ("note.mid").getFullPathName(), out));
            const auto phrase = measure (player.command (folder.getChildFile ("phrase.mid").getFullPathName(), out));
            if (!load.ok || !phrase.ok)
                std::cerr << player.name << " failed" << std::endl;
            player.loadSeconds.push_back (load.seconds);
            player.loadPeak.push_back (load.peakMiB);
            player.phraseSeconds.push_back (phrase.seconds);
            player.phrasePeak.push_back (phrase.peakMiB);
        }

    for (const auto& player : players)
    {
        const auto prefix = "sf2_bank." + player.name;
        orvella::bench::report (prefix + ".load_time", median (player.loadSeconds), "s");
        orvella::bench::report (prefix + ".load_peak_resident", median (player.loadPeak), "MiB");
        orvella::bench::report (prefix + ".phrase_time", median (player.phraseSeconds), "s");
        orvella::bench::report (prefix + ".phrase_peak_resident", median (player.phrasePeak), "MiB");
    }
}
