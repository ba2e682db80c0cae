#include "Editing/SfzStandardSave.h"

#include "Document/SfzRegionOpcodeContext.h"
#include "Document/SfzStandardScopes.h"
#include "Document/SfzValueParsers.h"
#include "Document/SfzWriter.h"
#include "Editing/SfzSampleExport.h"
#include "Editing/SfzTextPatch.h"
#include "Model/FxRackOpcodes.h"

#include <optional>

namespace orvella::sfz
{
namespace
{
using engine::GroupPlaybackState;

/** The settings as the document gives them, under the records (and the editor's marks) of the state now: the
    builder then writes the same for everything the user left alone. */
GroupPlaybackState readSettingsUnder (const GroupPlaybackState& now, const GroupPlaybackState& read)
{
    auto base = now;
    base.global = read.global;
    for (auto& record : base.groups)
        for (const auto& was : read.groups)
            if (was.name == record.name)
            {
                record.settings = was.settings;
                break;
            }
    for (auto& record : base.notes)
        for (const auto& was : read.notes)
            if (was.note == record.note)
            {
                record.settings = was.settings;
                break;
            }
    return base;
}

struct Built
{
    SfzDocument document;
    std::vector<int> regionOrder;
};

Built build (const StandardSaveInput& input, const GroupPlaybackState* state, const fx::FxState& fxState,
             const std::map<juce::String, fx::FxState>* groupFxStates)
{
    Built built;
    juce::String title;
    buildDocumentForSave (input.document, &input.instrument, state, fxState, built.document, title, built.regionOrder,
                          groupFxStates, input.writeStructure);
    return built;
}

bool sameValue (const juce::String& a, const juce::String& b);

bool sameOpcodes (const SfzSection& a, const SfzSection& b)
{
    if (a.type != b.type || a.opcodes.size() != b.opcodes.size())
        return false;
    OpcodeMap mapA, mapB;
    collectSectionOpcodes (mapA, a);
    collectSectionOpcodes (mapB, b);
    return std::equal (mapA.begin(), mapA.end(), mapB.begin(), mapB.end(), [] (const auto& x, const auto& y)
                       { return x.first == y.first && sameValue (x.second, y.second); });
}

bool sameDocuments (const SfzDocument& a, const SfzDocument& b)
{
    if (a.sections.size() != b.sections.size())
        return false;
    for (size_t i = 0; i < a.sections.size(); ++i)
        if (!sameOpcodes (a.sections[i], b.sections[i]))
            return false;
    return true;
}

/** Which header a region's value comes from. */
enum class Level
{
    global,
    master,
    group,
    region
};

struct Played
{
    juce::String value;
    Level level = Level::region;
};

/** What each region section of a document plays, and from which of its headers: its opcodes over its
    group's, master's and global's. */
std::vector<std::map<juce::String, Played>> effectiveOpcodes (const SfzDocument& document)
{
    std::vector<std::map<juce::String, Played>> regions;
    forEachStandardRegion (document,
                           [&regions] (const StandardScopes& scopes, const StandardRegionPlace&)
                           {
                               std::map<juce::String, Played> merged;
                               const std::pair<const OpcodeMap*, Level> levels[] = { { &scopes.global, Level::global },
                                                                                     { &scopes.master, Level::master },
                                                                                     { &scopes.group, Level::group },
                                                                                     { &scopes.region, Level::region } };
                               for (const auto& [map, level] : levels)
                                   for (const auto& [name, value] : *map)
                                       merged[name] = { value, level };
                               regions.push_back (std::move (merged));
                           });
    return regions;
}

/** Equal texts, or numbers that differ only by what a round trip through the editor's controls leaves. */
bool sameValue (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;
    if (!a.containsOnly ("0123456789.-+eE") || !b.containsOnly ("0123456789.-+eE"))
        return false;
    const auto x = parseDouble (a), y = parseDouble (b);
    if (!x.has_value() || !y.has_value())
        return false;
    return std::abs (*x - *y) <= 1.0e-5 * std::max ({ 1.0, std::abs (*x), std::abs (*y) });
}

const SfzSection* firstOfType (const SfzDocument& document, int type)
{
    for (const auto& section : document.sections)
        if (section.type == type)
            return &section;
    return nullptr;
}

bool isLevel (int type)
{
    return type == SfzSectionType::Global || type == SfzSectionType::Master || type == SfzSectionType::Group ||
           type == SfzSectionType::Region;
}

/** Where a region stands in the edited document: the sections whose opcodes it inherits. */
struct Chain
{
    int global = -1, master = -1, group = -1, region = -1;
};

/** What one region is to play for one name after the edit: a value, or nothing; and the header of the
    rebuilt document it comes from, which says where it belongs in the file. */
struct Change
{
    std::optional<juce::String> value;
    Level level = Level::region;
};

/** Per playback region, where its region section stands in the document. */
std::vector<Chain> chainsOf (const SfzDocument& document, const std::vector<int>& regionSections, size_t regionCount)
{
    std::vector<Chain> byOrdinal;
    Chain current;
    for (size_t s = 0; s < document.sections.size(); ++s)
    {
        switch (document.sections[s].type)
        {
            case SfzSectionType::Global:
                current = { (int)s, -1, -1, -1 };
                break;
            case SfzSectionType::Master:
                current.master = (int)s;
                current.group = -1;
                break;
            case SfzSectionType::Group:
                current.group = (int)s;
                break;
            case SfzSectionType::Region:
                byOrdinal.push_back (current);
                byOrdinal.back().region = (int)s;
                break;
            default:
                break;
        }
    }

    std::vector<Chain> chains (regionCount);
    for (size_t i = 0; i < regionCount && i < regionSections.size(); ++i)
        if (regionSections[i] >= 0 && regionSections[i] < (int)byOrdinal.size())
            chains[i] = byOrdinal[(size_t)regionSections[i]];
    return chains;
}

/** The settings' changes laid over the document: each at the header that holds it in the rebuilt document
    (the global one for the racks and the bend, a group for a group's edit) when that header reaches just the
    regions it changes, else on the regions; then every region is checked to play what it is to play. */
class Overlay
{
public:
    Overlay (SfzDocument& documentIn, const std::vector<int>& regionSectionsIn, size_t regionCount)
        : document (documentIn)
        , regionSections (regionSectionsIn)
        , chains (chainsOf (documentIn, regionSectionsIn, regionCount))
    {
        for (size_t i = 0; i < chains.size(); ++i)
            if (chains[i].group >= 0)
                regionsOfGroup[chains[i].group].push_back (i);
    }

    void apply (const std::map<juce::String, std::map<size_t, Change>>& changes)
    {
        for (const auto& [name, change] : changes)
            place (name, change);

        // Whatever the placing got wrong for a region is put right on the region itself.
        const auto after = played();
        for (const auto& [name, change] : changes)
            for (const auto& [i, wanted] : change)
            {
                if (chains[i].region < 0)
                    continue;
                const auto now = after[i].find (name);
                const auto has = now != after[i].end();
                if (wanted.value.has_value() && (!has || !sameValue (now->second.value, *wanted.value)))
                    at (chains[i].region).setOpcode (name, *wanted.value);
                else if (!wanted.value.has_value() && has)
                    remove (name, { i });
            }
    }

private:
    SfzSection& at (int index) { return document.sections[(size_t)index]; }

    /** Per playback region, what it plays now. */
    std::vector<std::map<juce::String, Played>> played() const
    {
        const auto byOrdinal = effectiveOpcodes (document);
        std::vector<std::map<juce::String, Played>> out (chains.size());
        for (size_t i = 0; i < chains.size() && i < regionSections.size(); ++i)
            if (regionSections[i] >= 0 && regionSections[i] < (int)byOrdinal.size())
                out[i] = byOrdinal[(size_t)regionSections[i]];
        return out;
    }

    int providerOf (const juce::String& name, const Chain& chain)
    {
        for (const auto level : { chain.region, chain.group, chain.master, chain.global })
            if (level >= 0 && at (level).hasOpcode (name))
                return level;
        return -1;
    }

    void place (const juce::String& name, const std::map<size_t, Change>& change)
    {
        std::map<std::pair<juce::String, Level>, std::vector<size_t>> sets;
        std::vector<size_t> removed;
        for (const auto& [i, wanted] : change)
            if (chains[i].region >= 0)
            {
                if (wanted.value.has_value())
                    sets[{ *wanted.value, wanted.level }].push_back (i);
                else
                    removed.push_back (i);
            }

        for (const auto& [what, regions] : sets)
            set (name, what.first, what.second, regions);
        if (!removed.empty())
            remove (name, removed);
    }

    void set (const juce::String& name, const juce::String& value, Level level, const std::vector<size_t>& regions)
    {
        const auto global = chains[regions.front()].global;
        const auto underOneGlobal = std::all_of (regions.begin(), regions.end(), [&] (size_t i) { return chains[i].global == global; });
        if (level == Level::global && global >= 0 && underOneGlobal)
        {
            at (global).setOpcode (name, value);
            for (const auto i : regions)
                for (const auto below : { chains[i].master, chains[i].group, chains[i].region })
                    if (below >= 0)
                        at (below).removeOpcode (name);
            return;
        }

        std::map<int, std::vector<size_t>> byGroup;
        for (const auto i : regions)
            byGroup[chains[i].group].push_back (i);

        for (const auto& [group, members] : byGroup)
        {
            const auto whole = level != Level::region && group >= 0 && members.size() == regionsOfGroup[group].size();
            for (const auto i : members)
            {
                auto& region = at (chains[i].region);
                if (whole)
                    region.removeOpcode (name);
                else
                    region.setOpcode (name, value);
            }
            if (whole)
                at (group).setOpcode (name, value);
        }
    }

    void remove (const juce::String& name, const std::vector<size_t>& regions)
    {
        std::vector<bool> removing (chains.size(), false);
        for (const auto i : regions)
        {
            removing[i] = true;
            at (chains[i].region).removeOpcode (name);
        }

        // A header above still holds it: it leaves that header, and the regions that keep it get it themselves.
        for (int pass = 0; pass < 4; ++pass)
        {
            std::vector<int> providers;
            for (const auto i : regions)
                if (const auto level = providerOf (name, chains[i]); level >= 0)
                    if (std::find (providers.begin(), providers.end(), level) == providers.end())
                        providers.push_back (level);
            if (providers.empty())
                return;

            for (const auto level : providers)
            {
                const auto kept = at (level).getOpcode (name);
                for (size_t i = 0; i < chains.size(); ++i)
                    if (!removing[i] && chains[i].region >= 0 && providerOf (name, chains[i]) == level)
                        at (chains[i].region).setOpcode (name, kept);
                at (level).removeOpcode (name);
            }
        }
    }

    SfzDocument& document;
    const std::vector<int>& regionSections;
    std::vector<Chain> chains;
    std::map<int, std::vector<size_t>> regionsOfGroup;
};

void applyControlChanges (SfzDocument& document, const SfzSection* before, const SfzSection* after)
{
    OpcodeMap was, now;
    if (before != nullptr)
        collectSectionOpcodes (was, *before);
    if (after != nullptr)
        collectSectionOpcodes (now, *after);
    if (std::equal (was.begin(), was.end(), now.begin(), now.end(),
                    [] (const auto& x, const auto& y) { return x.first == y.first && sameValue (x.second, y.second); }))
        return;

    SfzSection* control = nullptr;
    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Control)
        {
            control = &section;
            break;
        }
    if (control == nullptr)
        control = &document.insertSection (0, SfzSectionType::Control, 0);

    for (const auto& [name, value] : now)
        if (const auto found = was.find (name); found == was.end() || !sameValue (found->second, value))
            control->setOpcode (name, value);
    for (const auto& [name, value] : was)
        if (now.count (name) == 0)
            control->removeOpcode (name);
}

/** Lays the settings the user changed over the document: false when the two builds do not line up. */
bool overlaySettings (const StandardSaveInput& input, SfzDocument& edited)
{
    if (input.state == nullptr)
        return true;

    const auto& instrument = input.instrument;
    const auto readFx = readGlobalFxState (input.document);
    // The racks the document gives, under every key the racks of now have: a rack left empty writes the
    // same as one the file never had.
    auto readGroupFx = readGroupFxStates (input.document, instrument.structure);
    if (input.groupFxStates != nullptr)
        for (const auto& [key, racks] : *input.groupFxStates)
            if (readGroupFx.count (key) == 0)
            {
                fx::FxState empty;
                empty.reset();
                readGroupFx.emplace (key, empty);
            }
    const auto base = input.readState != nullptr ? readSettingsUnder (*input.state, *input.readState) : *input.state;

    const auto before = build (input, &base, readFx, &readGroupFx);
    const auto after = build (input, input.state, input.fxState, input.groupFxStates);
    if (sameDocuments (before.document, after.document))
        return true;
    if (before.regionOrder != after.regionOrder)
        return false;

    applyControlChanges (edited, firstOfType (before.document, SfzSectionType::Control),
                         firstOfType (after.document, SfzSectionType::Control));

    const auto was = effectiveOpcodes (before.document);
    const auto now = effectiveOpcodes (after.document);
    if (was.size() != now.size() || was.size() != before.regionOrder.size())
        return false;

    // name -> (playback region -> what it is to play)
    std::map<juce::String, std::map<size_t, Change>> changes;
    bool anyGlobal = false;
    for (size_t k = 0; k < was.size(); ++k)
    {
        const auto i = before.regionOrder[k];
        if (i < 0 || i >= (int)instrument.regions.size())
            continue;
        for (const auto& [name, played] : now[k])
            if (const auto found = was[k].find (name); found == was[k].end() || !sameValue (found->second.value, played.value))
            {
                changes[name][(size_t)i] = { played.value, played.level };
                anyGlobal = anyGlobal || played.level == Level::global;
            }
        for (const auto& [name, played] : was[k])
            if (now[k].count (name) == 0)
                changes[name][(size_t)i] = { std::nullopt, played.level };
    }
    if (changes.empty())
        return true;

    // What belongs to the whole instrument (the racks, the bend) goes to a <global>: a file without one gets
    // one ahead of its first header.
    if (anyGlobal && firstOfType (edited, SfzSectionType::Global) == nullptr)
    {
        size_t first = 0;
        while (first < edited.sections.size() && !isLevel (edited.sections[first].type))
            ++first;
        edited.insertSection ((int)first, SfzSectionType::Global, 0);
    }

    Overlay (edited, input.regionSections, instrument.regions.size()).apply (changes);
    return true;
}

/** For each region section of the document, in order, the playback region it is. */
std::vector<int> regionOrderOf (const std::vector<int>& regionSections, const SfzDocument& document)
{
    int regionCount = 0;
    for (const auto& section : document.sections)
        regionCount += section.type == SfzSectionType::Region ? 1 : 0;

    std::vector<int> order ((size_t)regionCount, -1);
    for (size_t i = 0; i < regionSections.size(); ++i)
        if (regionSections[i] >= 0 && regionSections[i] < regionCount)
            order[(size_t)regionSections[i]] = (int)i;
    return order;
}
} // namespace

bool writeStandardSaveText (const StandardSaveInput& input, const juce::File& destination, StandardSamplePaths paths,
                            juce::String& text, juce::String* error)
{
    if (error != nullptr)
        error->clear();

    auto edited = input.document;
    if (!overlaySettings (input, edited))
        return false;

    const auto order = regionOrderOf (input.regionSections, edited);
    switch (paths)
    {
        case StandardSamplePaths::exportCopies:
            if (!copySamplesBeside (edited, input.instrument, order, destination, error))
                return false;
            // The copies are named from the destination itself.
            for (auto& section : edited.sections)
                if (section.type == SfzSectionType::Control)
                    section.removeOpcode ("default_path");
            break;
        case StandardSamplePaths::save:
            if (hasTemporarySamples (input.instrument, order))
            {
                if (error != nullptr)
                    *error = SfzSampleExportMessages::temporarySamples;
                return false;
            }
            keepReachingSamplePaths (edited, input.instrument, order, destination, false);
            break;
        case StandardSamplePaths::state:
            keepReachingSamplePaths (edited, input.instrument, order, destination, true);
            break;
    }

    const auto drums = input.state != nullptr && input.state->mode == InstrumentPlaybackMode::Drums;
    const juce::String marker (drums ? dialect_lines::standardDrums : dialect_lines::standardTone);

    if (input.document.origin != nullptr)
        if (const auto patched = patchSourceText (*input.document.origin, edited, { destination, marker }))
        {
            text = *patched;
            return true;
        }

    // The changes could not be placed in the file's text: every opcode still goes out, in order.
    text = serialiseSfz (edited, marker.fromFirstOccurrenceOf ("// ", false, false));
    return true;
}
} // namespace orvella::sfz
