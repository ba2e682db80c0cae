#pragma once

#include "../../Model/SettingsEnums.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvella::ui
{
/** The section a modulation matrix belongs to. */
enum class ModulationDestinationGroup
{
    amp = 0,
    filter = 1,
    pitch = 2
};

/** The chooser ids: sources are the model's ModulationSource values; destinations are numbered per
    section, with 1000 for none in every section. */
namespace modulation_ids
{
constexpr int noSource = static_cast<int> (ModulationSource::None);
constexpr int velocity = static_cast<int> (ModulationSource::Velocity);
constexpr int firstController = static_cast<int> (ModulationSource::Controller0) + 1;  // CC 1
constexpr int lastController = static_cast<int> (ModulationSource::Controller0) + 127; // CC 127
constexpr int noDestination = 1000;
} // namespace modulation_ids

/** One entry of a chooser: its id, its text and whether it can be picked. */
struct ModulationMenuEntry
{
    int id = 0;
    juce::String text;
    bool enabled = true;
};

/** The menu text of a source id ("None", "LFO 4", "Key 2", "CC 64"); empty for an unknown id. */
juce::String modulationSourceText (int sourceId);

/** The LFO index (0..4) of an LFO source, -1 for every other source. */
int lfoIndexOfSource (int sourceId) noexcept;

/** Which source may drive which destination of a section; 1000 is supported for every source. */
bool isDestinationSupported (ModulationDestinationGroup, int sourceId, int destinationId) noexcept;

/** False only for the other filter's cutoff, resonance and depth entries of the filter section. */
bool isDestinationListed (ModulationDestinationGroup, int filterIndex, int destinationId) noexcept;

/** Controllers always; an LFO only for another LFO's depth and rate; nothing else. */
bool sourceCanModulateLfo (int sourceId, int lfoIndex) noexcept;

/** The section's own LFO source (2, 3, 4) and key source (9, 10, 11). */
int ownLfoSource (ModulationDestinationGroup) noexcept;
int ownKeySource (ModulationDestinationGroup) noexcept;

/** The top level of a source chooser, in menu order, without the controller sub-menu. */
std::vector<ModulationMenuEntry> sourceMenuEntries (ModulationDestinationGroup, bool lfoAndKeySources);

/** The controller sub-menus: thirteen ranges "1-10" .. "121-127" with their "CC N" items. */
struct ControllerRange
{
    juce::String title;
    std::vector<ModulationMenuEntry> items;
};
std::vector<ControllerRange> controllerRanges();

/** The entries of a destination chooser for a source ("None" first); unsupported ones are disabled. */
std::vector<ModulationMenuEntry> destinationMenuEntries (ModulationDestinationGroup, int sourceId, int filterIndex);

/** The destination a refilled chooser keeps: the remembered one when the source supports it and it is
    listed, else 1000. */
int keptDestination (ModulationDestinationGroup, int sourceId, int filterIndex, int rememberedId) noexcept;

/** Rebuilds a source chooser and selects "None", without notification. */
void fillSourceBox (juce::ComboBox&, ModulationDestinationGroup, bool lfoAndKeySources);

/** Rebuilds a destination chooser for the source and keeps its selection where the source allows it,
    without notification. */
void fillDestinationBox (juce::ComboBox&, ModulationDestinationGroup, int sourceId, int filterIndex);
} // namespace orvella::ui
