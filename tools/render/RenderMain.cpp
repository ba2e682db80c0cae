#include "Engine/SampleStore.h"
#include "Library/RegularFileAccess.h"
#include "Library/SettingsFolders.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/UiSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

// Offline renderer: plays an instrument from a MIDI file into a WAV file without a window.
//   orvella-render INSTRUMENT.sfz SONG.mid OUT.wav [--rate 48000] [--block 256] [--bits 32]
//   orvella-render SOUNDFONT.sf2 SONG.mid OUT.wav --preset N (N: position among the file's presets)
//   orvella-render FILE.exs|FILE.kmp|FILE.x7u|FILE.x8u|FILE.dspreset|FILE.dslibrary|FILE.nki SONG.mid OUT.wav (imported
//   as the editor imports them)
namespace
{
constexpr const char* usage =
    "usage: orvella-render INSTRUMENT.sfz SONG.mid OUT.wav [--rate 48000] [--block 256] [--bits 32]\n"
    "       orvella-render SOUNDFONT.sf2|SOUNDFONT.sf3 SONG.mid OUT.wav [--preset 0] [--rate 48000] [--block 256] "
    "[--bits 32]\n"
    "       orvella-render FILE.exs|FILE.kmp|FILE.x7u|FILE.x8u|FILE.dspreset|FILE.dslibrary|FILE.nki SONG.mid OUT.wav "
    "[--rate 48000] [--block 256] "
    "[--bits 32]\n"
    "  --bits 32 writes 32-bit float samples, which keep levels above full scale;\n"
    "  --bits 24 and --bits 16 write integers and clip them.\n"
    "  After the last MIDI event the render goes on until the output has fallen below -90 dBFS,\n"
    "  for at most 30 seconds.\n"
    "  --help prints this text, --version the version.\n";
// A tail ends once it has stayed this quiet for a moment with no voice left; a note held to the end ends
// at the limit.
constexpr double silentDb = -90.0;
constexpr double quietSeconds = 0.1;
constexpr double tailLimitSeconds = 30.0;

struct Options
{
    bool help = false, version = false;
    juce::File instrument, song, output;
    double rate = 48000.0;
    int block = 256;
    int bits = 32;
    int preset = -1; // given only for a SoundFont
};

bool isSoundFont (const juce::File& file)
{
    return file.hasFileExtension ("sf2;sf3");
}

std::optional<Options> parseArguments (const juce::StringArray& args)
{
    Options options;
    if (args.contains ("--version"))
    {
        options.version = true;
        return options;
    }
    if (args.contains ("--help") || args.contains ("-h"))
    {
        options.help = true;
        return options;
    }

    juce::StringArray files;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if ((arg == "--rate" || arg == "--block" || arg == "--preset" || arg == "--bits") && i + 1 < args.size())
        {
            const auto value = args[++i];
            if (value.isEmpty() || value.length() > 9 || !value.containsOnly ("0123456789"))
                return std::nullopt;
            if (arg == "--rate")
                options.rate = value.getDoubleValue();
            else if (arg == "--block")
                options.block = value.getIntValue();
            else if (arg == "--bits")
                options.bits = value.getIntValue();
            else
                options.preset = value.getIntValue();
        }
        else if (arg.startsWith ("--"))
            return std::nullopt;
        else
            files.add (arg);
    }

    if (files.size() != 3 || options.rate < 8000.0 || options.rate > 384000.0 || options.block < 1 ||
        options.block > 65536 || (options.bits != 16 && options.bits != 24 && options.bits != 32))
        return std::nullopt;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.instrument = cwd.getChildFile (files[0]);
    options.song = cwd.getChildFile (files[1]);
    options.output = cwd.getChildFile (files[2]);

    if (isSoundFont (options.instrument))
        options.preset = juce::jmax (0, options.preset);
    else if (options.preset >= 0)
        return std::nullopt;
    return options;
}

orvella::InstrumentPlaybackMode modeOf (const juce::File& sfz)
{
    // A file without a mark opens as Tone, as the editor does when it has no one to ask.
    return orvella::engine::SamplerEngine::readModeComment (sfz).value_or (orvella::InstrumentPlaybackMode::Tone);
}

/** True when some region of the loaded instrument has its sample: a load that kept none renders silence. */
bool playsAnything (const OrvellaAudioProcessor& processor)
{
    const auto instrument = processor.getCurrentInstrument();
    if (instrument == nullptr)
        return false;
    for (const auto& region : instrument->regions)
        if (region.sample != nullptr)
            return true;
    return false;
}

/** Opens the instrument by its extension: the importers for other samplers' formats, else SFZ. */
bool load (OrvellaAudioProcessor& processor, const Options& options, juce::String& error, juce::String& warnings)
{
    const auto& file = options.instrument;

    if (isSoundFont (file))
        return processor.loadSf2Preset (file, options.preset, nullptr, &error, &warnings, {});
    if (file.hasFileExtension ("exs"))
        return processor.loadExsInstrument (file, nullptr, &error, &warnings, {});
    if (file.hasFileExtension ("kmp"))
        return processor.loadKmpFiles ({ file }, nullptr, &error, &warnings, {});
    if (file.hasFileExtension ("x7u;x8u"))
        return processor.loadYamahaInstrument (file, nullptr, &error, &warnings, {});
    if (file.hasFileExtension ("dspreset;dslibrary"))
        return processor.loadDecentSamplerPreset (file, nullptr, &error, &warnings, {});
    if (file.hasFileExtension ("nki"))
        return processor.loadKontaktInstrument (file, nullptr, &error, &warnings, {});

    return processor.loadSfzFile (file, modeOf (file), &error, &warnings);
}

bool readSong (const juce::File& file, juce::MidiMessageSequence& events, juce::String& error)
{
    orvella::library::RegularFileInputStream stream (file);
    juce::MidiFile midi;
    // The song as written: matching note-offs would end a note whenever its key is played again while
    // it sounds, which the instrument decides, not the file's reader.
    if (!stream.openedOk() || !midi.readFrom (stream, false))
    {
        error = "Could not read MIDI file " + file.getFullPathName();
        return false;
    }

    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        events.addSequence (*midi.getTrack (t), 0.0);
    return true;
}

/** Settings of its own, so a render never depends on (or writes into) the user's settings. */
struct RenderSettingsFolder
{
    RenderSettingsFolder()
    {
        if (juce::SystemStats::getEnvironmentVariable (orvella::library_settings::dataFolderEnvironmentVariable, {})
                .isNotEmpty())
            return;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvella-render-" + juce::Uuid().toString());
        folder.createDirectory();
        orvella::library_settings::setApplicationDataFolderOverride (folder);
        // The plug-in's own settings: samples stream as they do live, and the non-realtime
        // processor waits for the pages its voices read.
        orvella::UiSettings::save (orvella::UiSettings());
    }

    ~RenderSettingsFolder()
    {
        if (folder != juce::File())
        {
            orvella::library_settings::setApplicationDataFolderOverride ({});
            folder.deleteRecursively();
        }
    }

    juce::File folder;
};

int render (const Options& options)
{
    juce::MidiMessageSequence song;
    juce::String error;
    if (!readSong (options.song, song, error))
    {
        std::cerr << error << "\n";
        return 2;
    }

    const RenderSettingsFolder settingsFolder;
    auto processor = std::make_unique<OrvellaAudioProcessor>();
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (options.rate, options.block);
    processor->prepareToPlay (options.rate, options.block);

    juce::String warnings;
    const auto loaded = load (*processor, options, error, warnings);
    if (!loaded)
    {
        std::cerr << "Could not load " << options.instrument.getFullPathName() << ": " << error << "\n";
        return 2;
    }
    // Every sample missing or not audio: a failure, not a silent file.
    if (!playsAnything (*processor))
    {
        const auto why = warnings.trim().isNotEmpty() ? warnings.trim() : orvella::engine::SampleStore::noRegionsError;
        std::cerr << "Could not load " << options.instrument.getFullPathName() << ": " << why << "\n";
        return 2;
    }
    if (warnings.isNotEmpty())
        std::cerr << warnings << "\n";

    const auto lastTime = song.getNumEvents() > 0 ? song.getEndTime() : 0.0;
    const auto songSamples = (juce::int64)std::ceil (lastTime * options.rate);
    const auto totalSamples = (juce::int64)std::ceil ((lastTime + tailLimitSeconds) * options.rate);
    const auto silent = juce::Decibels::decibelsToGain ((float)silentDb);
    const auto quietSamples = (juce::int64)std::ceil (quietSeconds * options.rate);
    juce::int64 quietRun = 0;

    // Written beside the target and moved over it at the end, so a failed render leaves an
    // existing file as it was.
    const auto couldNotWrite = "Could not write " + options.output.getFullPathName() + ": ";
    if (!options.output.getParentDirectory().isDirectory())
    {
        std::cerr << couldNotWrite << "the folder " << options.output.getParentDirectory().getFullPathName()
                  << " does not exist\n";
        return 2;
    }
    juce::TemporaryFile temporary (options.output);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (!stream->openedOk())
    {
        std::cerr << couldNotWrite << stream->getStatus().getErrorMessage() << "\n";
        return 2;
    }
    auto* const file = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file, options.rate, 2, options.bits, {}, 0));
    if (writer == nullptr)
    {
        std::cerr << couldNotWrite << "no WAV writer for " << options.bits << "-bit samples\n";
        return 2;
    }
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (2, options.block);
    juce::MidiBuffer midi;
    int next = 0;
    float peak = 0.0f;
    juce::int64 aboveFullScale = 0;
    bool written = true;
    for (juce::int64 start = 0; start < totalSamples && written; start += options.block)
    {
        const auto count = (int)juce::jmin ((juce::int64)options.block, totalSamples - start);
        buffer.setSize (2, count, false, false, true);
        midi.clear();
        const auto blockEnd = (double)(start + count) / options.rate;
        for (; next < song.getNumEvents(); ++next)
        {
            const auto& message = song.getEventPointer (next)->message;
            if (message.getTimeStamp() >= blockEnd)
                break;
            if (message.isMetaEvent())
                continue;
            const auto position =
                (int)juce::jlimit ((juce::int64)0, (juce::int64)count - 1,
                                   (juce::int64)std::llround (message.getTimeStamp() * options.rate) - start);
            midi.addEvent (message, position);
        }

        processor->processBlock (buffer, midi);
        for (int i = 0; i < count; ++i)
        {
            auto loudest = 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto level = std::abs (buffer.getSample (c, i));
                loudest = std::max (loudest, level);
                aboveFullScale += level > 1.0f ? 1 : 0;
            }
            peak = std::max (peak, loudest);
            quietRun = loudest < silent ? quietRun + 1 : 0;
        }
        written = writer->writeFromAudioSampleBuffer (buffer, 0, count) && !file->getStatus().failed();

        if (start + count >= songSamples && quietRun >= quietSamples &&
            processor->getEngine().getActiveVoiceCount() == 0)
            break;
    }

    // The header holds the final length; the stream's status tells whether every byte reached the disk.
    if (written)
    {
        written = writer->flush();
        file->flush();
        written = written && !file->getStatus().failed();
    }
    const auto status = file->getStatus();
    writer.reset();
    processor->releaseResources();
    processor.reset();

    juce::String failure;
    if (!written)
        failure = status.failed() ? status.getErrorMessage() : juce::String ("the samples could not be written");
    else if (!temporary.overwriteTargetFileWithTemporary())
        failure = "the file could not be replaced";
    if (failure.isNotEmpty())
    {
        std::cerr << couldNotWrite << failure << "\n";
        return 2;
    }

    std::cout << "Peak level: " << juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) << " dBFS ("
              << juce::String (peak, 4) << ")\n";
    if (aboveFullScale > 0 && options.bits < 32)
        std::cerr << "Warning: " << aboveFullScale << " samples above full scale were clipped in the " << options.bits
                  << "-bit file; --bits 32 keeps them.\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto options = parseArguments (args);
    if (!options)
    {
        std::cerr << usage;
        return 1;
    }
    if (options->help)
    {
        std::cout << usage;
        return 0;
    }
    if (options->version)
    {
        std::cout << "orvella-render " << ORVELLA_VERSION_STRING << "\n";
        return 0;
    }

    return render (*options);
}
