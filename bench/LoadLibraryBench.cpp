// orvella_bench load_library DIR: loads every SFZ file below DIR through the engine, one after the
// other as a user switching instruments does, in each sample loading mode (each mode in a process
// of its own), with the files already in the page cache. Prints per mode the instruments loaded,
// the total and slowest load time and the peak resident memory of the process.
//
//   orvella_bench load_library --make-piano DIR   writes an instrument shaped like a sampled grand
//       piano (360 stereo FLAC files of about 200 KB over 90 keys and 4 velocity layers) as
//       DIR/piano.sfz and a ten-note phrase to play it with as DIR/phrase.mid
//   orvella_bench load_library --make-large DIR   writes an instrument of about 1 GB of WAV samples
//       as DIR/large.sfz

#include "BenchAudio.h"
#include "BenchRegistry.h"

#include "Engine/SamplerEngine.h"
#include "Library/LibraryKeys.h"
#include "Samples/SharedSamplePool.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

using namespace orvella;
using namespace orvella::engine;

namespace
{
constexpr const char* modeVariable = "ORVELLA_LOAD_LIBRARY_MODE";

double mebibytesOfStatus (const std::string& key)
{
    return (double)bench::procValue ("/proc/self/status", key) / 1024.0;
}

/** Every SFZ file below the folder, package entries included, as the library lists them. */
juce::Array<juce::File> instrumentsBelow (const juce::File& folder)
{
    library_settings::LibrarySettings settings;
    settings.path = folder;
    juce::Array<juce::File> files;
    for (const auto& path : library_settings::findLibraryFiles (settings, "*.sfz"))
        files.add (juce::File (path));
    files.sort();
    return files;
}

/** Reads every file below the folder once, so the loads find them in the page cache. */
void warmPageCache (const juce::File& folder)
{
    std::vector<char> buffer (1 << 20);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::FileInputStream in (entry.getFile());
        while (in.openedOk() && in.read (buffer.data(), (int)buffer.size()) > 0)
        {
        }
    }
}

void loadInOneMode (const juce::File& folder, const juce::String& modeName)
{
    const auto mode = modeName == "slowDisk" ? slowDisk : modeName == "fullLoad" ? fullLoad : fastDisk;
    const auto instruments = instrumentsBelow (folder);
    warmPageCache (folder);

    auto& pool = *SharedSamplePool::getInstance();
    pool.registerUser();
    pool.setIdleCacheEnabled (false); // a replaced instrument's samples go at once

    SamplerEngine engine;
    juce::String error;
    if (!engine.setSampleLoadingMode (profileForMode (mode), &error))
    {
        std::cerr << error << std::endl;
        return;
    }

    malloc_trim (0);
    const auto residentBefore = mebibytesOfStatus ("VmRSS:");
    int loaded = 0, regions = 0;
    double total = 0.0, slowest = 0.0;
    for (const auto& file : instruments)
    {
        const auto playbackMode = SamplerEngine::readModeComment (file).value_or (InstrumentPlaybackMode::Tone);
        const auto start = std::chrono::steady_clock::now();
        const auto ok = engine.loadSfzFile (file, playbackMode, &error, nullptr, {}, {});
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        total += seconds;
        slowest = std::max (slowest, seconds);
        if (!ok)
        {
            std::cerr << "could not load " << file.getFullPathName() << ": " << error << std::endl;
            continue;
        }
        ++loaded;
        if (const auto instrument = engine.getPlaybackInstrument())
            regions += (int)instrument->regions.size();
    }

    const auto prefix = "load_library." + modeName.toStdString();
    bench::report (prefix + ".instruments", loaded, "instruments");
    bench::report (prefix + ".regions", regions, "regions");
    bench::report (prefix + ".time", total, "s");
    bench::report (prefix + ".slowest", slowest, "s");
    bench::report (prefix + ".resident_before", residentBefore, "MiB");
    bench::report (prefix + ".peak_resident", mebibytesOfStatus ("VmHWM:"), "MiB");

    engine.clear();
    pool.unregisterUser();
}

/** Each mode runs in a process of its own, so that the peak memory is that mode's alone. */
void loadInEachMode (const juce::File& folder)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const auto* mode : { "fastDisk", "slowDisk", "fullLoad" })
    {
        juce::ChildProcess child;
        const juce::StringArray command{ "/usr/bin/env", juce::String (modeVariable) + "=" + mode, self,
                                         "load_library", folder.getFullPathName() };
        if (!child.start (command))
        {
            std::cerr << "could not start " << self << std::endl;
            return;
        }
        std::cout << child.readAllProcessOutput() << std::flush;
        child.waitForProcessToFinish (600000);
    }
}

// ---- generated instruments ------------------------------------------------------------------

using bench::makeTone;
using bench::writeAudio;

void makePiano (const juce::File& folder)
{
    folder.getChildFile ("Samples").createDirectory();
    juce::String text ("<control> default_path=Samples/\n<global> ampeg_release=0.5\n");
    for (int key = 0; key < 90; ++key)
    {
        const auto note = 21 + key;
        const auto hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        text << "<group> lokey=" << note << " hikey=" << note << " pitch_keycenter=" << note << "\n";
        for (int layer = 0; layer < 4; ++layer)
        {
            const auto name = "p" + juce::String (note) + "_v" + juce::String (layer + 1) + ".flac";
            const auto file = folder.getChildFile ("Samples").getChildFile (name);
            if (!file.existsAsFile())
                writeAudio (file, makeTone (hz, 1.85, 0.2f + 0.2f * (float)layer, (std::uint32_t)(note * 4 + layer)),
                            true);
            text << "<region> sample=" << name << " lovel=" << layer * 32 + 1 << " hivel=" << layer * 32 + 32 << "\n";
        }
    }
    folder.getChildFile ("piano.sfz").replaceWithText (text);

    // Ten notes over four seconds, each held a while.
    juce::MidiMessageSequence song;
    const int notes[] = { 48, 55, 60, 64, 67, 72, 76, 79, 84, 36 };
    for (int i = 0; i < 10; ++i)
    {
        const auto start = 0.4 * i;
        song.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8)(40 + i * 8)), start);
        song.addEvent (juce::MidiMessage::noteOff (1, notes[i]), start + 1.2);
    }
    const auto phrase = folder.getChildFile ("phrase.mid");
    bench::writeSong (song, phrase);
    std::cout << "wrote " << folder.getChildFile ("piano.sfz").getFullPathName() << " and "
              << phrase.getFullPathName() << std::endl;
}

void makeLarge (const juce::File& folder)
{
    // 512 stereo 16-bit files of 2 MiB: 1 GiB of audio.
    folder.getChildFile ("Samples").createDirectory();
    constexpr int files = 512;
    const auto seconds = 2.0 * 1048576.0 / (44100.0 * 4.0);
    juce::String text ("<control> default_path=Samples/\n");
    for (int i = 0; i < files; ++i)
    {
        const auto note = i % 128;
        const auto name = "l" + juce::String (i).paddedLeft ('0', 3) + ".wav";
        const auto file = folder.getChildFile ("Samples").getChildFile (name);
        if (!file.existsAsFile())
            writeAudio (file, makeTone (440.0 * std::pow (2.0, (note - 69) / 12.0), seconds, 0.3f, (std::uint32_t)i),
                        false);
        text << "<region> sample=" << name << " key=" << note << " lovel=" << (i / 128) * 32 + 1
             << " hivel=" << (i / 128) * 32 + 32 << "\n";
    }
    folder.getChildFile ("large.sfz").replaceWithText (text);
    std::cout << "wrote " << folder.getChildFile ("large.sfz").getFullPathName() << std::endl;
}
} // namespace

ORVELLA_BENCH (load_library)
{
    const auto& args = bench::arguments();
    if (args.size() == 2 && (args[0] == "--make-piano" || args[0] == "--make-large"))
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        folder.createDirectory();
        if (args[0] == "--make-piano")
            makePiano (folder);
        else
            makeLarge (folder);
        return;
    }
    if (args.size() != 1)
    {
        std::cerr << "usage: orvella_bench load_library DIR | --make-piano DIR | --make-large DIR" << std::endl;
        return;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    if (!folder.isDirectory())
    {
        std::cerr << "no folder " << folder.getFullPathName() << std::endl;
        return;
    }
    const juce::String mode (std::getenv (modeVariable));
    if (mode.isEmpty())
        loadInEachMode (folder);
    else
        loadInOneMode (folder, mode);
}
