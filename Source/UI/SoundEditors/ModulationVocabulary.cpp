#include "ModulationVocabulary.h"

#include <array>

namespace orvella::ui
{
namespace
{
// Source kinds as bits, so each destination lists the kinds that may drive it.
enum Kind : unsigned
{
    velocityKind = 1u << 0,
    controllerKind = 1u << 1,
    sectionLfoKind = 1u << 2, // LFO 1, 2, 3
    lfo4Kind = 1u << 3,
    lfo5Kind = 1u << 4,
    keyKind = 1u << 5
};

constexpr unsigned allKinds = velocityKind | controllerKind | sectionLfoKind | lfo4Kind | lfo5Kind | keyKind;
constexpr unsigned continuous = controllerKind | sectionLfoKind | lfo4Kind | lfo5Kind;
constexpr unsigned stage = velocityKind | controllerKind;
constexpr unsigned ownLfo = controllerKind | lfo4Kind | lfo5Kind;
constexpr unsigned lfo4 = controllerKind | sectionLfoKind | lfo5Kind;
constexpr unsigned lfo5 = controllerKind | sectionLfoKind | lfo4Kind;

struct Destination
{
    int id;
    const char* text;
    unsigned kinds;
    bool envelopeStage; // prefixed with the filter's name in the filter section
    int onlyForFilter;  // -1 for both filters
};

constexpr std::array ampDestinations{
    Destination{ 1, "Volume", allKinds, false, -1 },    Destination{ 2, "Pan", continuous | keyKind, false, -1 },
    Destination{ 3, "Attack", stage, false, -1 },       Destination{ 4, "Hold", stage, false, -1 },
    Destination{ 5, "D1", stage, false, -1 },           Destination{ 6, "S1", stage, false, -1 },
    Destination{ 11, "D2", stage, false, -1 },          Destination{ 12, "S2", stage, false, -1 },
    Destination{ 7, "Release", stage, false, -1 },      Destination{ 9, "LFO 1 Depth", ownLfo, false, -1 },
    Destination{ 10, "LFO 1 Rate", ownLfo, false, -1 }, Destination{ 13, "LFO 4 Depth", lfo4, false, -1 },
    Destination{ 14, "LFO 4 Rate", lfo4, false, -1 },   Destination{ 15, "LFO 5 Depth", lfo5, false, -1 },
    Destination{ 16, "LFO 5 Rate", lfo5, false, -1 },
};

constexpr std::array filterDestinations{
    Destination{ 1, "F1 Cutoff", allKinds, false, 0 },
    Destination{ 2, "F1 Reso", continuous, false, 0 },
    Destination{ 3, "F1 Depth", stage, false, 0 },
    Destination{ 4, "F2 Cutoff", allKinds, false, 1 },
    Destination{ 5, "F2 Reso", continuous, false, 1 },
    Destination{ 6, "F2 Depth", stage, false, 1 },
    Destination{ 7, "Attack", stage, true, -1 },
    Destination{ 8, "Hold", stage, true, -1 },
    Destination{ 9, "D1", stage, true, -1 },
    Destination{ 10, "S1", stage, true, -1 },
    Destination{ 14, "D2", stage, true, -1 },
    Destination{ 15, "S2", stage, true, -1 },
    Destination{ 11, "Release", stage, true, -1 },
    Destination{ 12, "LFO 2 Depth", ownLfo, false, -1 },
    Destination{ 13, "LFO 2 Rate", ownLfo, false, -1 },
    Destination{ 16, "LFO 4 Depth", lfo4, false, -1 },
    Destination{ 17, "LFO 4 Rate", lfo4, false, -1 },
    Destination{ 18, "LFO 5 Depth", lfo5, false, -1 },
    Destination{ 19, "LFO 5 Rate", lfo5, false, -1 },
};

constexpr int portamentoTime = 16;

constexpr std::array pitchDestinations{
    Destination{ 1, "Pitch", allKinds, false, -1 },
    Destination{ portamentoTime, "Portamento Time", continuous, false, -1 },
    Destination{ 4, "EG Depth", stage, false, -1 },
    Destination{ 5, "Attack", stage, false, -1 },
    Destination{ 6, "Hold", stage, false, -1 },
    Destination{ 7, "D1", stage, false, -1 },
    Destination{ 8, "S1", stage, false, -1 },
    Destination{ 10, "D2", stage, false, -1 },
    Destination{ 11, "S2", stage, false, -1 },
    Destination{ 9, "Release", stage, false, -1 },
    Destination{ 2, "LFO 3 Depth", ownLfo, false, -1 },
    Destination{ 3, "LFO 3 Rate", ownLfo, false, -1 },
    Destination{ 12, "LFO 4 Depth", lfo4, false, -1 },
    Destination{ 13, "LFO 4 Rate", lfo4, false, -1 },
    Destination{ 14, "LFO 5 Depth", lfo5, false, -1 },
    Destination{ 15, "LFO 5 Rate", lfo5, false, -1 },
};

template <typename Visit> void forEachDestination (ModulationDestinationGroup group, Visit&& visit)
{
    const auto run = [&] (const auto& table)
    {
        for (const auto& destination : table)
            visit (destination);
    };
    switch (group)
    {
        case ModulationDestinationGroup::amp:
            run (ampDestinations);
            break;
        case ModulationDestinationGroup::filter:
            run (filterDestinations);
            break;
        case ModulationDestinationGroup::pitch:
            run (pitchDestinations);
            break;
    }
}

const Destination* findDestination (ModulationDestinationGroup group, int id) noexcept
{
    const Destination* found = nullptr;
    forEachDestination (group,
                        [&] (const Destination& destination)
                        {
                            if (destination.id == id)
                                found = &destination;
                        });
    return found;
}

constexpr int id (ModulationSource source) noexcept
{
    return static_cast<int> (source);
}

unsigned kindOfSource (int sourceId) noexcept
{
    switch (sourceId)
    {
        case id (ModulationSource::Velocity):
            return velocityKind;
        case id (ModulationSource::ModWheel):
        case id (ModulationSource::ChannelAftertouch):
        case id (ModulationSource::PitchBend):
        case id (ModulationSource::Sustain):
        case id (ModulationSource::PolyAftertouch):
            return controllerKind;
        case id (ModulationSource::Lfo1):
        case id (ModulationSource::Lfo2):
        case id (ModulationSource::Lfo3):
            return sectionLfoKind;
        case id (ModulationSource::Lfo4):
            return lfo4Kind;
        case id (ModulationSource::Lfo5):
            return lfo5Kind;
        case id (ModulationSource::KeyAmp):
        case id (ModulationSource::KeyFilter):
        case id (ModulationSource::KeyPitch):
            return keyKind;
        default:
            break;
    }
    if (sourceId >= modulation_ids::firstController && sourceId <= modulation_ids::lastController)
        return controllerKind;
    return 0u;
}

int clampFilterIndex (int filterIndex) noexcept
{
    return filterIndex < 1 ? 0 : 1;
}
} // namespace

juce::String modulationSourceText (int sourceId)
{
    switch (sourceId)
    {
        case id (ModulationSource::None):
            return "None";
        case id (ModulationSource::Lfo1):
            return "LFO 1";
        case id (ModulationSource::Lfo2):
            return "LFO 2";
        case id (ModulationSource::Lfo3):
            return "LFO 3";
        case id (ModulationSource::Velocity):
            return "Velocity";
        case id (ModulationSource::ModWheel):
            return "ModWheel";
        case id (ModulationSource::Lfo4):
            return "LFO 4";
        case id (ModulationSource::Lfo5):
            return "LFO 5";
        case id (ModulationSource::KeyAmp):
        case id (ModulationSource::KeyFilter):
        case id (ModulationSource::KeyPitch):
            return "Key " + juce::String (sourceId - id (ModulationSource::KeyAmp) + 1);
        case id (ModulationSource::ChannelAftertouch):
            return "AT Channel";
        case id (ModulationSource::PitchBend):
            return "Pitch Bend";
        case id (ModulationSource::Sustain):
            return "Sustain";
        case id (ModulationSource::PolyAftertouch):
            return "AT Poly";
        default:
            break;
    }
    if (sourceId >= modulation_ids::firstController && sourceId <= modulation_ids::lastController)
        return "CC " + juce::String (sourceId - id (ModulationSource::Controller0));
    return {};
}

int lfoIndexOfSource (int sourceId) noexcept
{
    switch (sourceId)
    {
        case id (ModulationSource::Lfo1):
            return 0;
        case id (ModulationSource::Lfo2):
            return 1;
        case id (ModulationSource::Lfo3):
            return 2;
        case id (ModulationSource::Lfo4):
            return 3;
        case id (ModulationSource::Lfo5):
            return 4;
        default:
            return -1;
    }
}

bool isDestinationSupported (ModulationDestinationGroup group, int sourceId, int destinationId) noexcept
{
    if (destinationId == modulation_ids::noDestination)
        return true;
    const auto kind = kindOfSource (sourceId);
    const auto* destination = findDestination (group, destinationId);
    return kind != 0u && destination != nullptr && (destination->kinds & kind) != 0u;
}

bool isDestinationListed (ModulationDestinationGroup group, int filterIndex, int destinationId) noexcept
{
    if (group != ModulationDestinationGroup::filter)
        return true;
    const auto* destination = findDestination (group, destinationId);
    return destination == nullptr || destination->onlyForFilter < 0 ||
           destination->onlyForFilter == clampFilterIndex (filterIndex);
}

bool sourceCanModulateLfo (int sourceId, int lfoIndex) noexcept
{
    if (kindOfSource (sourceId) == controllerKind)
        return true;
    const auto own = lfoIndexOfSource (sourceId);
    return own >= 0 && own != lfoIndex;
}

int ownLfoSource (ModulationDestinationGroup group) noexcept
{
    return id (ModulationSource::Lfo1) + (int)group;
}
int ownKeySource (ModulationDestinationGroup group) noexcept
{
    return id (ModulationSource::KeyAmp) + (int)group;
}

std::vector<ModulationMenuEntry> sourceMenuEntries (ModulationDestinationGroup group, bool lfoAndKeySources)
{
    using S = ModulationSource;
    std::vector<int> ids{ id (S::None), id (S::Velocity), id (S::ModWheel), id (S::ChannelAftertouch),
                          id (S::PolyAftertouch) };
    if (lfoAndKeySources)
        ids.insert (ids.end(), { ownLfoSource (group), id (S::Lfo4), id (S::Lfo5), ownKeySource (group) });
    ids.insert (ids.end(), { id (S::PitchBend), id (S::Sustain) });

    std::vector<ModulationMenuEntry> entries;
    for (const auto id : ids)
        entries.push_back ({ id, modulationSourceText (id), true });
    return entries;
}

std::vector<ControllerRange> controllerRanges()
{
    std::vector<ControllerRange> ranges;
    for (int first = 1; first <= 127; first += 10)
    {
        const auto last = juce::jmin (first + 9, 127);
        ControllerRange range{ juce::String (first) + "-" + juce::String (last), {} };
        for (int n = first; n <= last; ++n)
            range.items.push_back ({ modulation_ids::firstController - 1 + n,
                                     modulationSourceText (modulation_ids::firstController - 1 + n), true });
        ranges.push_back (std::move (range));
    }
    return ranges;
}

std::vector<ModulationMenuEntry> destinationMenuEntries (ModulationDestinationGroup group, int sourceId,
                                                         int filterIndex)
{
    if (sourceId == 0)
        sourceId = modulation_ids::noSource;
    const juce::String prefix = clampFilterIndex (filterIndex) == 0 ? "F1 " : "F2 ";

    std::vector<ModulationMenuEntry> entries{ { modulation_ids::noDestination, "None", true } };
    forEachDestination (group,
                        [&] (const Destination& destination)
                        {
                            if (!isDestinationListed (group, filterIndex, destination.id))
                                return;
                            if (group == ModulationDestinationGroup::pitch && destination.id == portamentoTime &&
                                sourceId == modulation_ids::velocity)
                                return;
                            const juce::String text (destination.text);
                            entries.push_back ({ destination.id, destination.envelopeStage ? prefix + text : text,
                                                 isDestinationSupported (group, sourceId, destination.id) });
                        });
    return entries;
}

int keptDestination (ModulationDestinationGroup group, int sourceId, int filterIndex, int rememberedId) noexcept
{
    if (sourceId == 0)
        sourceId = modulation_ids::noSource;
    if (rememberedId == modulation_ids::noDestination || findDestination (group, rememberedId) == nullptr)
        return modulation_ids::noDestination;
    const bool hiddenPortamento = group == ModulationDestinationGroup::pitch && rememberedId == portamentoTime &&
                                  sourceId == modulation_ids::velocity;
    if (hiddenPortamento || !isDestinationListed (group, filterIndex, rememberedId) ||
        !isDestinationSupported (group, sourceId, rememberedId))
        return modulation_ids::noDestination;
    return rememberedId;
}

void fillSourceBox (juce::ComboBox& box, ModulationDestinationGroup group, bool lfoAndKeySources)
{
    box.clear (juce::dontSendNotification);
    auto* root = box.getRootMenu();
    for (const auto& entry : sourceMenuEntries (group, lfoAndKeySources))
        box.addItem (entry.text, entry.id);

    juce::PopupMenu controllers;
    for (const auto& range : controllerRanges())
    {
        juce::PopupMenu sub;
        for (const auto& item : range.items)
            sub.addItem (item.id, item.text);
        controllers.addSubMenu (range.title, sub);
    }
    root->addSubMenu ("CC", controllers);
    box.setSelectedId (modulation_ids::noSource, juce::dontSendNotification);
}

void fillDestinationBox (juce::ComboBox& box, ModulationDestinationGroup group, int sourceId, int filterIndex)
{
    const auto selected = box.getSelectedId();
    const auto remembered = selected == 0 ? modulation_ids::noDestination : selected;
    box.clear (juce::dontSendNotification);
    for (const auto& entry : destinationMenuEntries (group, sourceId, filterIndex))
    {
        box.addItem (entry.text, entry.id);
        box.setItemEnabled (entry.id, entry.enabled);
    }
    box.setSelectedId (keptDestination (group, sourceId, filterIndex, remembered), juce::dontSendNotification);
}
} // namespace orvella::ui
