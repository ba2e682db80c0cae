#pragma once

#include "Import/ImportRecords.h"
#include "Import/Sf2PresetConversion.h"
#include "Model/CompiledInstrument.h"
#include "Model/GroupPlaybackState.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/LoadProgress.h"
#include "Model/PlaybackInstrument.h"
#include "Model/PreparedImport.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvella::engine
{
/** The compile, sample-loading and settings operations an import runs, passed in so that preparing an
    import touches no engine object. Each is called on the job's thread. */
struct ImportServices
{
    struct LoadedSamples
    {
        std::shared_ptr<PlaybackInstrument> instrument; // empty on failure
        juce::String error;
        juce::String warnings;
    };

    /** document, mode, warnings gathered so far, whether to add the compiler's extra warnings. */
    std::function<CompiledInstrument (const sfz::SfzDocument&, InstrumentPlaybackMode, const juce::String&, bool)>
        compile;

    /** Loads every region's sample, with no previous instrument and no instrument without regions; the
        records are served from memory. Reports its own progress as done / total. */
    std::function<LoadedSamples (const CompiledInstrument&, const LoadProgressFunction&,
                                 std::vector<ImportedSampleRecord>)>
        loadSamples;

    std::function<GroupRuntimeSettings (const sfz::SfzDocument&, InstrumentPlaybackMode, bool)> readGlobalSettings;
    /** The settings of each named group, in the order of the names. */
    std::function<std::vector<GroupRuntimeSettings> (const sfz::SfzDocument&, const PlaybackInstrument&,
                                                     const juce::StringArray&, InstrumentPlaybackMode, bool)>
        readGroupSettings;
    std::function<GroupRuntimeSettings (const sfz::SfzDocument&, const PlaybackInstrument&, int, bool)>
        readNoteSettings;
};

/** A conversion as the import frame sees it. */
struct ImportConversion
{
    ConvertedDocument converted;
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    std::vector<ImportedSampleRecord> samples;
};

/** Runs the common import steps on a finished conversion: progress (0.03, firstStage) is reported by
    the caller's conversion step, then 0.18 "Compiling regions", 0.26 "Preparing samples", the sample
    loader's reports mapped into 0.26..0.96, and 1.0 "Ready". Running out of memory on the way is a
    failure with its own text, not an exception. */
PreparedImport prepareImport (const juce::String& firstStage, const std::function<ImportConversion()>& convert,
                              const ImportServices& services, const LoadProgressFunction& progress);

/** The SoundFont 2 import: converts one preset and prepares it (Drums for a percussion bank). */
PreparedImport prepareSf2Import (const juce::File& file, int presetIndex, const ImportServices& services,
                                 const LoadProgressFunction& progress);

/** Each format's conversion as the import frame takes it; the SoundFont 2 and Korg ones carry their
    samples in memory, the others name files on disk. Any thread. */
ImportConversion convertSf2ForImport (const juce::File& file, int presetIndex);
ImportConversion convertExsForImport (const juce::File& file);
ImportConversion convertKmpForImport (const juce::Array<juce::File>& files);
ImportConversion convertYamahaForImport (const juce::File& file);
ImportConversion convertDecentSamplerForImport (const juce::File& file);
ImportConversion convertKontaktForImport (const juce::File& file);

/** The in-memory records of a converted preset, each under the SoundFont's folder, "Samples", its file name. */
std::vector<ImportedSampleRecord> makeSf2SampleRecords (const ImportedInstrument& instrument);

namespace import_texts
{
inline const juce::String sf2FirstStage = "Importing SF2 preset";
inline const juce::String exsFirstStage = "Reading EXS sample map";
inline const juce::String kmpFirstStage = "Reading KMP sample maps";
inline const juce::String yamahaFirstStage = "Reading Yamaha waveform map";
inline const juce::String decentSamplerFirstStage = "Reading Decent Sampler sample map";
inline const juce::String kontaktFirstStage = "Reading Kontakt sample map";
using load_texts::compiling;
using load_texts::preparingSamples;
inline const juce::String outOfMemory = "Not enough memory to import this instrument.";
} // namespace import_texts
} // namespace orvella::engine
