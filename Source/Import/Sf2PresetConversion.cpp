#include "Import/Sf2PresetConversion.h"

#include "Import/ImportOpcodeSetters.h"
#include "Import/Sf2ZoneBands.h"
#include "Import/Sf3Samples.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace orvella::engine
{
namespace
{
namespace op = sf2_op;

// Guards against files whose tables are built to make a conversion run or allocate without end; real
// presets stay far below each.
constexpr size_t maxZoneVisits = 1u << 16;
constexpr size_t maxRegions = 1u << 18;
// Splitting zones into bands, in values compared (see sf2ZoneBands).
constexpr size_t maxBandWork = (size_t)1 << 26;
constexpr std::uint64_t decodedValuesPerFileSample = 4, decodedValuesAllowance = 1u << 20;
// No Ogg Vorbis sample of the file decodes to more than this many frames per byte, nor to more than
// the most a sample may hold.
constexpr std::int64_t decodedFramesPerByte = 1024, mostDecodedFrames = 1 << 28;
constexpr std::uint16_t typeRight = 2, typeLeft = 4;

/** The generators [begin, end) and the modulators [modulatorBegin, modulatorEnd) of one zone. */
struct Zone
{
    size_t begin = 0;
    size_t end = 0;
    size_t modulatorBegin = 0;
    size_t modulatorEnd = 0;
};

std::vector<Zone> zonesOf (const std::vector<Sf2Bag>& bags, size_t generatorCount, size_t modulatorCount,
                           int firstBag, int nextBag)
{
    const auto bagCount = (int)std::min<size_t> (bags.size(), (size_t)std::numeric_limits<int>::max());
    const auto first = juce::jlimit (0, bagCount, firstBag);
    const auto next = juce::jlimit (first, bagCount, nextBag);

    std::vector<Zone> zones;
    zones.reserve ((size_t)(next - first));

    for (auto b = first; b < next && b + 1 < bagCount; ++b)
    {
        const auto begin = std::min<size_t> (bags[(size_t)b].firstGenerator, generatorCount);
        const auto end = juce::jlimit (begin, generatorCount, (size_t)bags[(size_t)b + 1].firstGenerator);
        const auto modulatorBegin = std::min<size_t> (bags[(size_t)b].firstModulator, modulatorCount);
        const auto modulatorEnd =
            juce::jlimit (modulatorBegin, modulatorCount, (size_t)bags[(size_t)b + 1].firstModulator);
        zones.push_back ({ begin, end, modulatorBegin, modulatorEnd });
    }

    return zones;
}

const Sf2Generator* lastInZone (const std::vector<Sf2Generator>& generators, const Zone* zone, std::uint16_t oper)
{
    if (zone == nullptr)
        return nullptr;

    for (auto i = zone->end; i > zone->begin; --i)
        if (generators[i - 1].op == oper)
            return &generators[i - 1];

    return nullptr;
}

/** The global zone: the first zone when it lacks the generator that every other zone needs. */
const Zone* globalZoneOf (const std::vector<Zone>& zones, const std::vector<Sf2Generator>& generators,
                          std::uint16_t requiredOperator)
{
    if (zones.empty() || lastInZone (generators, &zones.front(), requiredOperator) != nullptr)
        return nullptr;

    return &zones.front();
}

std::int64_t clampPosition (std::int64_t value)
{
    return std::clamp<std::int64_t> (value, 0, 0xffffffffLL);
}

int clampKey (int value)
{
    return juce::jlimit (0, 127, value);
}

class PresetConverter
{
public:
    PresetConverter (const Sf2ImportResult& fileIn, int presetIndexIn, Sf2ConversionResult& resultIn)
        : file (fileIn)
        , presetIndex (presetIndexIn)
        , result (resultIn)
        , instrument (resultIn.instrument)
    {
    }

    void run()
    {
        const auto& preset = file.presetHeaders[(size_t)presetIndex];
        const auto& next = file.presetHeaders[(size_t)presetIndex + 1];

        instrument.name = preset.name.trim().isNotEmpty() ? preset.name.trim() : sf2_texts::defaultInstrumentName;
        instrument.document.setSourcePath (file.sourcePath);
        drums = preset.bank == 128;
        instrument.kind = drums ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone;
        instrument.structure.kind = instrument.kind;
        presetName = preset.name.trim();

        instrument.document.addSection (sfz::SfzSectionType::Control, 0).setOpcode ("default_path", "Samples/");
        writeSf2GlobalSound (instrument.document.addSection (sfz::SfzSectionType::Global, 0));
        // The standard reading plays it: the opcodes written are the format's.
        instrument.document.dialect = sfz::SfzDialect::Standard;

        presetZones = zonesOf (file.presetBags, file.presetGenerators.size(), file.presetModulators.size(),
                               preset.firstBag, next.firstBag);
        presetGlobal = globalZoneOf (presetZones, file.presetGenerators, op::instrument);

        if (drums && !collectPresetSamples())
            return;

        for (const auto& zone : presetZones)
        {
            const auto instrumentIndex = usableInstrumentOf (zone);

            if (instrumentIndex >= 0 && !convertInstrumentZones (zone, instrumentIndex))
                return;
        }

        if (undecodable)
            result.warnings << sf2_texts::undecodableSamplesWarning;

        if (instrument.samples.empty())
            result.error = sf2_texts::presetWithoutRegions;
    }

private:
    struct Resolved
    {
        int keyLow = 0, keyHigh = 127, velocityLow = 1, velocityHigh = 127;
        int rootKey = -1;
        Sf2ZoneSound sound; // coarse and fine tune among its generators
        std::int64_t startOffset = 0, endOffset = 0, loopStartOffset = 0, loopEndOffset = 0;
        bool loops = false;
        bool loopsUntilRelease = false; // sample mode 3
    };

    /** The instrument a preset zone plays, or -1 when the zone is passed over. */
    int usableInstrumentOf (const Zone& zone) const
    {
        const auto* generator = lastInZone (file.presetGenerators, &zone, op::instrument);

        if (generator == nullptr || generator->amount < 0)
            return -1;

        const auto index = (size_t)generator->amount;

        if (index + 1 >= file.instrumentHeaders.size() ||
            file.instrumentHeaders[index].name.trim().equalsIgnoreCase ("EOI"))
            return -1;

        return (int)index;
    }

    std::vector<Zone> instrumentZonesOf (int index) const
    {
        return zonesOf (file.instrumentBags, file.instrumentGenerators.size(), file.instrumentModulators.size(),
                        file.instrumentHeaders[(size_t)index].firstBag,
                        file.instrumentHeaders[(size_t)index + 1].firstBag);
    }

    bool isUsableSample (int index) const
    {
        if (index < 0 || (size_t)index >= file.sampleHeaders.size())
            return false;

        const auto& header = file.sampleHeaders[(size_t)index];
        return !header.name.trim().equalsIgnoreCase ("EOS") && header.start < header.end && header.sampleRate != 0;
    }

    /** The type without the ROM and Ogg Vorbis bits: mono, left, right or linked. */
    int sampleTypeOf (int index) const
    {
        return file.sampleHeaders[(size_t)index].sampleType & ~(0x8000 | sf3VorbisSampleType);
    }

    /** The sample a zone names (its last sampleID), or -1. */
    int sampleOf (const Zone& zone) const
    {
        const auto* generator = lastInZone (file.instrumentGenerators, &zone, op::sampleId);
        return generator != nullptr ? (int)generator->amount : -1;
    }

    bool isValidStereoPair (int index) const
    {
        if (index < 0 || (size_t)index >= file.sampleHeaders.size())
            return false;

        const auto type = sampleTypeOf (index);
        const int link = file.sampleHeaders[(size_t)index].sampleLink;

        if ((type != typeRight && type != typeLeft) || !isUsableSample (link))
            return false;

        const auto linkType = sampleTypeOf (link);
        return file.sampleHeaders[(size_t)link].sampleLink == index &&
               ((type == typeLeft && linkType == typeRight) || (type == typeRight && linkType == typeLeft));
    }

    /** Whether the zone's sample becomes two channels: a left channel with the stereo flag whose link
        is a usable right channel. */
    bool playsPair (int sample, bool stereoFlag) const
    {
        const int link = file.sampleHeaders[(size_t)sample].sampleLink;
        return stereoFlag && sampleTypeOf (sample) == typeLeft && isUsableSample (link) && sampleTypeOf (link) == typeRight;
    }

    /** Adds to one of the counts that bound a conversion (zones visited, regions written: bands can
        multiply a zone's regions, the work of splitting zones into bands); past its limit the preset is too
        large. */
    bool count (size_t& counter, size_t more, size_t limit)
    {
        counter += more;

        if (counter <= limit)
            return true;

        result.error = sf2_texts::presetTooLarge;
        return false;
    }

    /** Drums only: the usable samples of every instrument the preset plays. */
    bool collectPresetSamples()
    {
        for (const auto& zone : presetZones)
        {
            const auto instrumentIndex = usableInstrumentOf (zone);

            if (instrumentIndex < 0)
                continue;

            const auto zones = instrumentZonesOf (instrumentIndex);

            if (!count (zoneVisits, zones.size(), maxZoneVisits))
                return false;

            for (const auto& instrumentZone : zones)
                if (const auto sample = sampleOf (instrumentZone); isUsableSample (sample))
                    presetSamples.insert (sample);
        }

        return true;
    }

    bool stereoFlagOf (int sample, const std::set<int>& instrumentSamples) const
    {
        const auto type = sampleTypeOf (sample);

        if (type != typeRight && type != typeLeft)
            return false;

        const int link = file.sampleHeaders[(size_t)sample].sampleLink;

        if (instrumentSamples.count (link) > 0)
            return true;

        if (drums && isValidStereoPair (sample))
            return type == typeLeft || presetSamples.count (link) > 0;

        return false;
    }

    bool convertInstrumentZones (const Zone& presetZone, int instrumentIndex)
    {
        const auto zones = instrumentZonesOf (instrumentIndex);

        if (!count (zoneVisits, zones.size(), maxZoneVisits))
            return false;

        const auto* instrumentGlobal = globalZoneOf (zones, file.instrumentGenerators, op::sampleId);
        const auto instrumentName = file.instrumentHeaders[(size_t)instrumentIndex].name.trim();
        const auto displayName = instrumentName.isNotEmpty() ? instrumentName : presetName;

        std::set<int> instrumentSamples;

        for (const auto& zone : zones)
            if (lastInZone (file.instrumentGenerators, &zone, op::sampleId) != nullptr)
                instrumentSamples.insert (sampleOf (zone));

        for (const auto& zone : zones)
        {
            if (lastInZone (file.instrumentGenerators, &zone, op::sampleId) == nullptr)
                continue;

            const auto sample = sampleOf (zone);

            if (!isUsableSample (sample))
                continue;

            const auto stereo = stereoFlagOf (sample, instrumentSamples);

            if (stereo && sampleTypeOf (sample) == typeRight && isValidStereoPair (sample))
                continue;

            const auto values = resolve (presetZone, zone, instrumentGlobal);

            if (values.keyHigh < values.keyLow || values.velocityHigh < values.velocityLow)
                continue;

            // A right zone not in the instrument mirrors the left one.
            std::optional<Sf2ZoneSound> partnerSound;
            if (playsPair (sample, stereo))
            {
                const int link = file.sampleHeaders[(size_t)sample].sampleLink;
                for (const auto& partner : zones)
                    if (lastInZone (file.instrumentGenerators, &partner, op::sampleId) != nullptr &&
                        sampleOf (partner) == link)
                    {
                        partnerSound = resolve (presetZone, partner, instrumentGlobal).sound;
                        break;
                    }
            }

            // A kit's zone over several keys is a region per key: each key is a note of its own, with its
            // own settings, as a drum file gives every sound its key.
            std::vector<Sf2Band> bands;
            for (int key = values.keyLow; key <= values.keyHigh; key = drums ? key + 1 : values.keyHigh + 1)
            {
                const Sf2Band whole{ key, drums ? key : values.keyHigh, values.velocityLow, values.velocityHigh };
                const auto split = sf2ZoneBands (values.sound, whole,
                                                 [this] (size_t work) { return count (bandWork, work, maxBandWork); });
                if (!split)
                    return false;
                bands.insert (bands.end(), split->begin(), split->end());
            }

            if (!count (regionCount, bands.size(), maxRegions))
                return false;

            for (const auto& band : bands)
            {
                // A pair sounds where its two zones are panned.
                std::optional<Sf2StereoPans> pans;
                if (playsPair (sample, stereo))
                {
                    const auto left = (int)std::round (sf2ValueAt (values.sound, Sf2Value::pan, band.centre()));
                    pans = Sf2StereoPans{ left, -left };
                    if (partnerSound)
                        pans->right = (int)std::round (sf2ValueAt (*partnerSound, Sf2Value::pan, band.centre()));
                }

                if (!writeRegion (sample, stereo, values, band, displayName, pans ? &*pans : nullptr))
                    return false;
            }
        }

        return true;
    }

    Resolved resolve (const Zone& presetZone, const Zone& zone, const Zone* instrumentGlobal) const
    {
        const auto& pg = file.presetGenerators;
        const auto& ig = file.instrumentGenerators;

        auto presetLast = [&] (std::uint16_t oper)
        {
            const auto* g = lastInZone (pg, &presetZone, oper);
            return g != nullptr ? g : lastInZone (pg, presetGlobal, oper);
        };

        auto instrumentLast = [&] (std::uint16_t oper)
        {
            const auto* g = lastInZone (ig, &zone, oper);
            return g != nullptr ? g : lastInZone (ig, instrumentGlobal, oper);
        };

        auto bothLast = [&] (std::uint16_t oper)
        {
            const auto* g = instrumentLast (oper);
            return g != nullptr ? g : presetLast (oper);
        };

        auto amountOf = [&] (std::uint16_t oper, int fallback)
        {
            const auto* g = bothLast (oper);
            return g != nullptr ? (int)g->amount : fallback;
        };

        Resolved r;

        if (const auto* g = presetLast (op::keyRange))
        {
            r.keyLow = clampKey (g->rangeLow);
            r.keyHigh = clampKey (g->rangeHigh);
        }

        if (const auto* g = instrumentLast (op::keyRange))
        {
            r.keyLow = std::max (r.keyLow, clampKey (g->rangeLow));
            r.keyHigh = std::min (r.keyHigh, clampKey (g->rangeHigh));
        }

        if (const auto* g = presetLast (op::velRange))
        {
            r.velocityLow = juce::jlimit (1, 127, (int)g->rangeLow);
            r.velocityHigh = std::min (127, (int)g->rangeHigh);
        }

        if (const auto* g = instrumentLast (op::velRange))
        {
            r.velocityLow = std::max (r.velocityLow, juce::jlimit (1, 127, (int)g->rangeLow));
            r.velocityHigh = std::min (r.velocityHigh, std::min (127, (int)g->rangeHigh));
        }

        if (const auto key = amountOf (op::keynum, -1); key >= 0)
            r.keyLow = r.keyHigh = std::min (key, 127);

        if (const auto velocity = amountOf (op::velocity, -1); velocity >= 0)
            r.velocityLow = r.velocityHigh = juce::jlimit (1, 127, velocity);

        r.rootKey = amountOf (op::overridingRootKey, -1);

        // The sound: the instrument's value of each generator plus the preset's.
        auto& g = r.sound.generators;
        for (int oper = 0; oper < op::count; ++oper)
        {
            const auto* own = instrumentLast ((std::uint16_t)oper);
            g[(size_t)oper] = own != nullptr ? own->amount : sf2GeneratorDefault (oper);
            if (sf2PresetGeneratorAdds (oper))
                if (const auto* offset = presetLast ((std::uint16_t)oper))
                    g[(size_t)oper] += offset->amount;
        }
        r.sound.modulators = modulatorsOf (presetZone, zone, instrumentGlobal);
        r.startOffset = (std::int64_t)amountOf (op::startCoarseOffset, 0) * 32768 + amountOf (op::startOffset, 0);
        r.endOffset = (std::int64_t)amountOf (op::endCoarseOffset, 0) * 32768 + amountOf (op::endOffset, 0);
        r.loopStartOffset =
            (std::int64_t)amountOf (op::startLoopCoarseOffset, 0) * 32768 + amountOf (op::startLoopOffset, 0);
        r.loopEndOffset = (std::int64_t)amountOf (op::endLoopCoarseOffset, 0) * 32768 + amountOf (op::endLoopOffset, 0);

        if (const auto* modes = bothLast (op::sampleModes))
        {
            r.loops = (modes->rangeLow & 1) != 0;
            r.loopsUntilRelease = (modes->rangeLow & 3) == 3;
        }

        return r;
    }

    /** The modulators in force: the defaults, replaced by the instrument's identical ones (its zone's
        over its global zone's) and added to by the preset's (likewise). Within one zone only the first
        of identical modulators counts. */
    std::vector<Sf2Modulator> modulatorsOf (const Zone& presetZone, const Zone& zone, const Zone* instrumentGlobal) const
    {
        const auto levelOf = [] (const std::vector<Sf2Modulator>& table, const Zone* global, const Zone& local)
        {
            std::vector<Sf2Modulator> level;
            const auto addZone = [&] (const Zone* z, bool replaces)
            {
                if (z == nullptr)
                    return;
                std::vector<Sf2Modulator> seen;
                for (auto i = z->modulatorBegin; i < z->modulatorEnd; ++i)
                {
                    const auto& m = table[i];
                    // FluidSynth drops a modulator of sources it does not read, and linked ones.
                    if (!isUsableSf2Modulator (m) ||
                        std::any_of (seen.begin(), seen.end(), [&] (const auto& o) { return sameSf2Modulator (o, m); }))
                        continue;
                    seen.push_back (m);
                    auto known = std::find_if (level.begin(), level.end(),
                                               [&] (const auto& o) { return sameSf2Modulator (o, m); });
                    if (known != level.end() && replaces)
                        *known = m;
                    else
                        level.push_back (m);
                }
            };
            addZone (global, false);
            addZone (&local, true);
            return level;
        };

        auto modulators = sf2DefaultModulators();
        for (const auto& m : levelOf (file.instrumentModulators, instrumentGlobal, zone))
        {
            auto known = std::find_if (modulators.begin(), modulators.end(),
                                       [&] (const auto& o) { return sameSf2Modulator (o, m); });
            if (known != modulators.end())
                *known = m;
            else
                modulators.push_back (m);
        }
        for (const auto& m : levelOf (file.presetModulators, presetGlobal, presetZone))
        {
            auto known = std::find_if (modulators.begin(), modulators.end(),
                                       [&] (const auto& o) { return sameSf2Modulator (o, m); });
            if (known != modulators.end())
                known->amount = (std::int16_t)juce::jlimit (-32768, 32767, known->amount + m.amount);
            else
                modulators.push_back (m);
        }
        return modulators;
    }

    /** The frames a sample header names, with its positions in them: the file's 16-bit data, or an Ogg
        Vorbis sample (SoundFont 3) decoded once, whose header gives its bytes in the chunk and its loop
        from its first frame. No frames where it does not decode. */
    struct SampleFrames
    {
        std::shared_ptr<const Pcm16Frames> frames;
        std::int64_t start = 0, end = 0, loopStart = 0, loopEnd = 0;
    };

    const SampleFrames& framesOfSample (int index)
    {
        if (const auto known = sampleFrames.find (index); known != sampleFrames.end())
            return known->second;

        const auto& header = file.sampleHeaders[(size_t)index];
        SampleFrames found;

        if ((header.sampleType & sf3VorbisSampleType) == 0)
        {
            found = { file.sampleData, header.start, header.end, header.loopStart, header.loopEnd };
        }
        else
        {
            const auto bytes = std::max<std::int64_t> (0, (std::int64_t)header.end - (std::int64_t)header.start);
            auto decoded = decodeSf3Sample (file.sampleData, header.start, header.end,
                                            std::min (mostDecodedFrames, bytes * decodedFramesPerByte));
            undecodable = undecodable || decoded == nullptr;

            if (decoded != nullptr)
            {
                decodedFrames += (std::uint64_t)decoded->getNumFrames();
                const auto length = decoded->getNumFrames();
                found = { std::move (decoded), 0, length, header.loopStart, header.loopEnd };
            }
        }

        return sampleFrames.emplace (index, std::move (found)).first->second;
    }

    /** Frames [start, end) of a source, cut to what it holds. */
    static Pcm16Run runOf (const SampleFrames& source, std::int64_t start, std::int64_t end)
    {
        const auto total = source.frames != nullptr ? source.frames->getNumFrames() : 0;
        const auto first = std::min (start, total);
        const auto last = std::min (std::max (end, first), total);
        return { source.frames, first, (int)std::min<std::int64_t> (last - first, std::numeric_limits<int>::max()) };
    }

    /** The file name of the zone's sample range, made the first time; empty when the range is empty or
        the budget is spent (the error is then set). */
    juce::String sampleFileFor (int sample, bool stereoFlag, const Resolved& values, std::int64_t start,
                                std::int64_t end, int loopStart)
    {
        // A right channel that still has the stereo flag here is keyed under its partner, as its pair is.
        const auto keyIndex = stereoFlag && sampleTypeOf (sample) == typeRight
                                  ? (int)file.sampleHeaders[(size_t)sample].sampleLink
                                  : sample;
        const auto key = juce::String (keyIndex) + ":" + juce::String (start) + ":" + juce::String (end);

        if (const auto known = fileNamesByKey.find (key); known != fileNamesByKey.end())
            return known->second;

        const auto run = runOf (framesOfSample (sample), start, end);

        if (run.length <= 0 || end - start > std::numeric_limits<int>::max())
            return {};

        const auto& header = file.sampleHeaders[(size_t)sample];
        const int link = header.sampleLink;
        const auto twoChannels = playsPair (sample, stereoFlag);
        const auto channels = twoChannels ? 2 : 1;

        decodedValues += (std::uint64_t)run.length * (std::uint64_t)channels;
        const auto chunkFrames = file.sampleData != nullptr ? (std::uint64_t)file.sampleData->getNumFrames() : 0;
        const auto fileFrames = std::max (chunkFrames, decodedFrames);

        if (decodedValues > decodedValuesPerFileSample * fileFrames + decodedValuesAllowance)
        {
            result.error = sf2_texts::presetTooLarge;
            return {};
        }

        Sf2ImportedSample imported;
        imported.name = header.name;
        imported.fileName = uniqueFileName (makeSf2SafeSampleName (header.name));
        imported.sampleRate =
            (int)std::min<std::uint32_t> (header.sampleRate, (std::uint32_t)std::numeric_limits<int>::max());
        imported.recordedKey = header.recordedKey >= 128 ? 60 : header.recordedKey;
        imported.pitchCorrection = header.pitchCorrection;
        imported.frames.left = run;
        imported.frames.sampleRate = imported.sampleRate;
        imported.loopStart = loopStart;

        if (twoChannels)
        {
            // The right channel plays beside the left; frames it lacks are silent.
            const auto& partner = framesOfSample (link);
            auto right = runOf (partner, clampPosition (partner.start + values.startOffset),
                                clampPosition (partner.end + values.endOffset));
            right.length = std::min (right.length, run.length);
            imported.frames.right = right.frames != nullptr ? right : Pcm16Run{ run.frames, 0, 0 };
        }

        fileNamesByKey.emplace (key, imported.fileName);
        instrument.samples.push_back (std::move (imported));
        return instrument.samples.back().fileName;
    }

    juce::String uniqueFileName (const juce::String& base)
    {
        auto candidate = base + ".wav";

        for (int n = 2; usedFileNames.count (candidate) > 0; ++n)
            candidate = base + "_" + juce::String (n) + ".wav";

        usedFileNames.insert (candidate);
        return candidate;
    }

    bool writeRegion (int sample, bool stereoFlag, const Resolved& values, const Sf2Band& band,
                      const juce::String& displayName, const Sf2StereoPans* pans)
    {
        const auto& header = file.sampleHeaders[(size_t)sample];
        const auto& source = framesOfSample (sample);

        if (source.frames == nullptr)
            return true; // a sample that does not decode plays nothing

        const auto start = clampPosition (source.start + values.startOffset);
        const auto end = clampPosition (source.end + values.endOffset);
        const auto loopStart = clampPosition (source.loopStart + values.loopStartOffset);
        const auto loopEnd = clampPosition (source.loopEnd + values.loopEndOffset);
        const auto loops = values.loops && loopEnd > loopStart + 1 && loopStart >= start;

        const auto keptFrame =
            loops ? (int)std::min<std::int64_t> (loopStart - start, std::numeric_limits<int>::max()) : -1;
        const auto fileName = sampleFileFor (sample, stereoFlag, values, start, end, keptFrame);

        if (result.error.isNotEmpty())
            return false;

        if (fileName.isEmpty())
            return true; // nothing of the file's data lies in the range

        auto& document = instrument.document;

        if (displayName.isNotEmpty() && groupLabelsAdded.insert (displayName.toLowerCase()).second)
            document.addSection (sfz::SfzSectionType::Group, 0).setOpcode ("group_label", displayName);

        const auto root = values.rootKey >= 0 ? values.rootKey : (int)header.recordedKey;
        const auto tune = (int)std::round (sf2ZoneTune (values.sound, band)) + header.pitchCorrection;

        auto& region = document.addSection (sfz::SfzSectionType::Region, 0);
        region.setOpcode ("sample", fileName);
        region.setOpcode ("region_label", header.name);

        if (displayName.isNotEmpty())
            region.setOpcode ("group_label", displayName);

        setIntegerUnlessDefault (region, "lokey", band.keyLow, 0);
        setIntegerUnlessDefault (region, "hikey", band.keyHigh, 127);
        setIntegerUnlessDefault (region, "lovel", band.velocityLow, 1);
        setIntegerUnlessDefault (region, "hivel", band.velocityHigh, 127);
        setIntegerUnlessDefault (region, "pitch_keycenter", std::min (root, 127), 60);
        setIntegerUnlessDefault (region, "tune", tune, 0);

        if (loops)
        {
            region.setOpcode ("loop_mode", values.loopsUntilRelease ? "loop_sustain" : "loop_continuous");
            region.setOpcode ("loop_start", juce::String (loopStart - start));
            region.setOpcode ("loop_end", juce::String (loopEnd - start - 1));
        }

        writeSf2ZoneSound (region, values.sound, band, pans);

        addToStructure (header, band, clampKey (root), tune, displayName);
        return true;
    }

    void addToStructure (const Sf2SampleHeader& header, const Sf2Band& values, int centreKey, int tune,
                         const juce::String& displayName)
    {
        auto& structure = instrument.structure;
        const auto regionIndex = (int)structure.regions.size();

        RegionEditState state;
        state.regionIndex = regionIndex;
        state.centerKey = centreKey;
        state.name = header.name.isNotEmpty() ? header.name : "Region " + juce::String (regionIndex + 1);
        state.keyLow = values.keyLow;
        state.keyHigh = values.keyHigh;
        state.velocityLow = juce::jlimit (1, 127, values.velocityLow);
        state.velocityHigh = juce::jlimit (1, 127, values.velocityHigh);
        state.tune = tune;
        structure.regions.push_back (state);

        if (!drums)
        {
            // Upper-cased names are equal exactly when equalsIgnoreCase says so.
            const auto [known, added] = groupOfName.try_emplace (displayName.toUpperCase(), structure.groups.size());

            if (added)
            {
                InstrumentStructure::GroupEntry group;
                group.name = displayName;
                group.label = displayName;
                structure.groups.push_back (std::move (group));
            }

            structure.groups[known->second].regions.push_back (regionIndex);
            return;
        }

        const auto note = values.keyLow; // a kit's regions each play one key
        auto entry = std::find_if (structure.notes.begin(), structure.notes.end(),
                                   [note] (const auto& n) { return n.note == note; });

        if (entry == structure.notes.end())
        {
            structure.notes.emplace_back (note);
            entry = structure.notes.end() - 1;
        }

        entry->centerNote = centreKey;
        entry->keyLow = std::min (entry->keyLow, values.keyLow);
        entry->keyHigh = std::max (entry->keyHigh, values.keyHigh);
        entry->velocityLow = std::min (entry->velocityLow, state.velocityLow);
        entry->velocityHigh = std::max (entry->velocityHigh, state.velocityHigh);

        if (entry->layers.empty())
        {
            InstrumentStructure::LayerEntry layer;
            layer.name = "Layer 1";
            layer.label = displayName; // the layer's key
            layer.groupName = displayName;
            entry->layers.push_back (std::move (layer));
        }

        entry->layers.front().regions.push_back (regionIndex);
        entry->regions.push_back (regionIndex);
    }

    const Sf2ImportResult& file;
    const int presetIndex;
    Sf2ConversionResult& result;
    ImportedInstrument& instrument;

    bool drums = false;
    juce::String presetName;
    std::vector<Zone> presetZones;
    const Zone* presetGlobal = nullptr;
    std::set<int> presetSamples;
    std::map<juce::String, juce::String> fileNamesByKey;
    std::set<juce::String> usedFileNames;
    std::set<juce::String> groupLabelsAdded;
    std::unordered_map<juce::String, size_t> groupOfName; // structure group of each upper-cased name
    size_t zoneVisits = 0;
    size_t regionCount = 0;
    size_t bandWork = 0;
    std::uint64_t decodedValues = 0;
    std::uint64_t decodedFrames = 0; // of the Ogg Vorbis samples decoded so far
    std::map<int, SampleFrames> sampleFrames;
    bool undecodable = false;
};
} // namespace

int sf2PresetCount (const Sf2ImportResult& file) noexcept
{
    return file.presetHeaders.empty() ? 0 : (int)std::min<size_t> (file.presetHeaders.size() - 1, 0x7fffffff);
}

juce::String makeSf2SafeSampleName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return "Sample";

    juce::String safe;

    for (auto p = trimmed.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
            safe += c;
        else if (c == ' ')
            safe += '_';
    }

    return safe.isNotEmpty() ? safe : juce::String ("Sample");
}

Sf2PresetList listSf2Presets (const juce::File& fileToRead)
{
    const auto file = readSf2File (fileToRead, false);

    Sf2PresetList list;
    list.warnings = file.warnings;

    if (file.error.isNotEmpty())
    {
        list.error = file.error;
        return list;
    }

    for (int i = 0; i < sf2PresetCount (file); ++i)
    {
        const auto& header = file.presetHeaders[(size_t)i];

        if (!header.name.trim().equalsIgnoreCase ("EOP"))
            list.presets.push_back ({ i, header.name, header.bank, header.program });
    }

    if (list.presets.empty())
        list.error = sf2_texts::noImportablePresets;

    return list;
}

Sf2ConversionResult buildSf2PresetInstrument (const Sf2ImportResult& file, int presetIndex)
{
    Sf2ConversionResult result;

    if (presetIndex < 0 || presetIndex >= sf2PresetCount (file))
    {
        result.error = sf2_texts::presetOutOfRange;
        return result;
    }

    if (file.presetHeaders[(size_t)presetIndex].name.trim().equalsIgnoreCase ("EOP"))
    {
        result.error = sf2_texts::presetNotImportable;
        return result;
    }

    PresetConverter (file, presetIndex, result).run();
    return result;
}

Sf2ConversionResult importSf2PresetAsSfz (const juce::File& fileToRead, int presetIndex)
{
    const auto file = readSf2File (fileToRead, true);

    if (file.error.isNotEmpty())
    {
        Sf2ConversionResult failed;
        failed.error = file.error;
        failed.warnings = file.warnings;
        return failed;
    }

    auto result = buildSf2PresetInstrument (file, presetIndex);
    result.warnings = file.warnings + result.warnings;
    return result;
}
} // namespace orvella::engine
