#include "Model/DefaultSettingsFile.h"

#include "FX/EffectParameters.h"
#include "Library/RegularFileAccess.h"
#include "Library/SettingsFolders.h"
#include "Model/FxRackOpcodes.h"
#include "Model/PortamentoCurve.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace orvella
{
namespace
{
using Envelope = GroupRuntimeSettings::Envelope;
using Matrix = GroupRuntimeSettings::Matrix;

constexpr const char* rootTag = "DefaultSettings";
constexpr int fileVersion = 2;

// ---- reading values -------------------------------------------------------------------------

/** atoi's reading (white space, sign, leading digits, 0 when none), saturating instead of
    overflowing on absurd digit runs. */
int parseInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > (long long)std::numeric_limits<int>::max() + 1)
            break;
    }

    value = negative ? -value : value;
    return (int)std::clamp (value, (long long)std::numeric_limits<int>::min(),
                            (long long)std::numeric_limits<int>::max());
}

std::optional<int> readInt (const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute (name))
        return std::nullopt;
    return parseInt (e.getStringAttribute (name));
}

/** A missing attribute and one that reads as NaN or infinity are both absent: NaN would pass
    every clamp below and reach the records. */
std::optional<double> readDouble (const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute (name))
        return std::nullopt;

    const double value = e.getStringAttribute (name).getDoubleValue();
    if (!std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<bool> readBool (const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute (name))
        return std::nullopt;
    return e.getBoolAttribute (name);
}

void readClampedInt (const juce::XmlElement& e, const char* name, int& field, int low, int high)
{
    if (auto v = readInt (e, name))
        field = std::clamp (*v, low, high);
}

/** A stored number read as it is, also one outside the named values. */
template <typename Enum> void readPlainEnum (const juce::XmlElement& e, const char* name, Enum& field)
{
    if (auto v = readInt (e, name))
        field = fromStored<Enum> (*v);
}

template <typename Enum> void setStored (juce::XmlElement& e, const char* name, Enum value)
{
    e.setAttribute (name, (int)toStored (value));
}

void readClampedDouble (const juce::XmlElement& e, const char* name, double& field, double low, double high)
{
    if (auto v = readDouble (e, name))
        field = std::clamp (*v, low, high);
}

void readPlainDouble (const juce::XmlElement& e, const char* name, double& field)
{
    if (auto v = readDouble (e, name))
        field = *v;
}

void readClampedFloat (const juce::XmlElement& e, const char* name, float& field, double low, double high)
{
    if (auto v = readDouble (e, name))
        field = (float)std::clamp (*v, low, high);
}

void readBoolField (const juce::XmlElement& e, const char* name, bool& field)
{
    if (auto v = readBool (e, name))
        field = *v;
}

// ---- elements -------------------------------------------------------------------------------

const juce::XmlElement* findChild (const juce::XmlElement* parent, const char* tag)
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child : parent->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

template <typename Fn> void forEachChild (const juce::XmlElement* parent, const char* tag, Fn&& fn)
{
    if (parent == nullptr)
        return;

    for (auto* child : parent->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            fn (*child);
}

/** The child's "index" when present and inside 0..count-1. */
std::optional<int> readIndex (const juce::XmlElement& e, int count)
{
    auto index = readInt (e, "index");
    if (!index || *index < 0 || *index >= count)
        return std::nullopt;
    return index;
}

juce::XmlElement& appendChild (juce::XmlElement& parent, const juce::String& tag)
{
    return *parent.createNewChildElement (tag);
}

void setBool (juce::XmlElement& e, const char* name, bool value)
{
    e.setAttribute (name, value ? 1 : 0);
}

const char* rackName (int rack)
{
    return rack == 0 ? "send" : (rack == 1 ? "group" : "master");
}

const char* modeName (int mode)
{
    return mode == 1 ? "drums" : "tone";
}

void readPortamentoRule (const juce::XmlElement& e, const GroupRuntimeSettings& start, GroupRuntimeSettings& s)
{
    const auto mode = readInt (e, "portamentoMode");

    if (auto type = readInt (e, "portamentoType"))
    {
        s.portamentoType = *type == 1 ? PortamentoType::Repitch : PortamentoType::Retrigger;
        s.portamentoMode =
            mode.value_or (toStored (start.portamentoMode)) == 1 ? PortamentoMode::Scaled : PortamentoMode::Fixed;
    }
    else
    {
        // Older writers kept the type in "portamentoMode".
        s.portamentoType =
            mode.value_or (toStored (start.portamentoType)) == 1 ? PortamentoType::Repitch : PortamentoType::Retrigger;
    }
}

bool anyRouteUsed (const Matrix& m)
{
    return std::any_of (m.begin(), m.end(), [] (const auto& r) { return r.source != ModulationSource::None; });
}
} // namespace

// ---- GroupRuntimeSettings -----------------------------------------------------------------------

GroupRuntimeSettings GroupRuntimeSettings::readXml (const juce::XmlElement* element, const GroupRuntimeSettings& start)
{
    GroupRuntimeSettings s = start;
    if (element == nullptr)
        return s;

    const auto& e = *element;

    readPlainEnum (e, "trigger", s.trigger);
    readClampedInt (e, "keyLow", s.keyLow, 0, 127);
    readClampedInt (e, "keyHigh", s.keyHigh, std::min (s.keyLow, 127), 127);
    readClampedInt (e, "velocityLow", s.velocityLow, 1, 127);
    readClampedInt (e, "velocityHigh", s.velocityHigh, std::min (s.velocityLow, 127), 127);
    readClampedFloat (e, "ccCrossfadePercent", s.crossfade.percent, 0.0, 100.0);
    if (auto curve = readInt (e, "ccCrossfadeCurve"))
        s.crossfade.curve = *curve != 0 ? CrossfadeCurve::Power : CrossfadeCurve::Gain;
    readClampedInt (e, "transpose", s.transpose, -24, 24);
    if (auto ms = readDouble (e, "portamentoMs"))
        s.portamentoMs = (float)std::clamp (*ms, 0.0, 500.0);
    s.portamentoVelocityMode =
        fromStored<PortamentoVelocityMode> (std::clamp (readInt (e, "portamentoVelocityMode").value_or (0), 0, 2));
    s.portamentoReferenceManual = readBool (e, "portamentoReferenceManual").value_or (false);
    s.portamentoReferenceMs = std::clamp (readDouble (e, "portamentoReferenceMs").value_or (0.0), 0.0, 60000.0);
    readClampedFloat (e, "portamentoCurve", s.portamentoCurve, -100.0, 100.0);
    if (auto limit = readInt (e, "portamentoLimit"))
        s.portamentoLimit = normalisePortamentoLimit (*limit);
    readPlainEnum (e, "repeat", s.repeat);
    readClampedInt (e, "polyphony", s.polyphony, 1, 128);
    readClampedInt (e, "exclusiveGroup", s.exclusiveGroup, 0, 1024);
    readPlainDouble (e, "volumeDb", s.volumeDb);
    readClampedDouble (e, "pan", s.pan, -100.0, 100.0);
    readPlainDouble (e, "tuneCents", s.tuneCents);
    readClampedInt (e, "pitchKeytrackCentsPerKey", s.pitchKeytrackCentsPerKey, 0, 200);
    readBoolField (e, "sustainPedalEnabled", s.sustainPedalEnabled);
    readClampedDouble (e, "pitchEnvelopeDepthCents", s.pitchEnvelopeDepthCents, -12000.0, 12000.0);
    readClampedDouble (e, "bendUp", s.bendUp, 0.0, 12.0);
    readClampedDouble (e, "bendDown", s.bendDown, 0.0, 12.0);
    for (int i = 0; i < 4; ++i)
        readClampedFloat (e, ("send" + juce::String (i + 1)).toRawUTF8(), s.sends[(size_t)i], 0.0, 1.0);
    readBoolField (e, "ampEnvelopeOverride", s.ampEnvelopeOverride);
    readBoolField (e, "filterEnvelopeOverride", s.filterEnvelopeOverride);

    readPortamentoRule (e, start, s);

    s.ampEnvelope = DefaultSettingsFile::readEnvelopeXml (findChild (&e, "AmpEnvelope"), s.ampEnvelope);
    s.pitchEnvelope = DefaultSettingsFile::readEnvelopeXml (findChild (&e, "PitchEnvelope"), s.pitchEnvelope);

    if (const auto* first = findChild (&e, "FilterEnvelope"))
    {
        if (first->hasAttribute ("index"))
        {
            forEachChild (&e, "FilterEnvelope",
                          [&] (const juce::XmlElement& child)
                          {
                              if (auto index = readIndex (child, 2))
                                  s.filterEnvelopes[(size_t)*index] = DefaultSettingsFile::readEnvelopeXml (
                                      findChild (&child, "Shape"), s.filterEnvelopes[(size_t)*index]);
                          });
        }
        else
        {
            // Older files kept one filter envelope on the element itself.
            const auto shared = DefaultSettingsFile::readEnvelopeXml (first, s.filterEnvelopes[0]);
            s.filterEnvelopes = { shared, shared };
        }
    }

    forEachChild (findChild (&e, "Filters"), "Filter",
                  [&] (const juce::XmlElement& child)
                  {
                      if (auto index = readIndex (child, 2))
                      {
                          auto& f = s.filters[(size_t)*index];
                          readPlainEnum (child, "type", f.type);
                          readClampedDouble (child, "cutoff", f.cutoff, 20.0, 20000.0);
                          readClampedDouble (child, "resonance", f.resonance, 0.0, 40.0);
                          readClampedDouble (child, "depth", f.depth, -12000.0, 12000.0);
                      }
                  });

    forEachChild (findChild (&e, "Lfos"), "Lfo",
                  [&] (const juce::XmlElement& child)
                  {
                      if (auto index = readIndex (child, 5))
                      {
                          auto& lfo = s.lfos[(size_t)*index];
                          const int w = readInt (child, "waveform").value_or (toStored (lfo.waveform));
                          if (w == 3)
                              lfo.waveform = LfoWaveform::Square;
                          else if (w >= 0 && w <= 8)
                              lfo.waveform = fromStored<LfoWaveform> (w);
                          readBoolField (child, "bipolar", lfo.bipolar);
                          readBoolField (child, "freeRunning", lfo.freeRunning);
                          readClampedFloat (child, "frequency", lfo.frequency, 0.01, 20.0);
                          readClampedFloat (child, "delay", lfo.delay, 0.0, 10.0);
                          readClampedFloat (child, "attack", lfo.attack, 0.0, 10.0);
                      }
                  });

    forEachChild (findChild (&e, "Keytracks"), "Keytrack",
                  [&] (const juce::XmlElement& child)
                  {
                      if (auto index = readIndex (child, 3))
                          readClampedInt (child, "root", s.keytrackRoots[(size_t)*index], 0, 127);
                  });

    s.ampMatrix = DefaultSettingsFile::readMatrixXml (e, "amp");
    s.filter1Matrix = DefaultSettingsFile::readMatrixXml (e, "filter1");
    s.filter2Matrix = DefaultSettingsFile::readMatrixXml (e, "filter2");
    if (!anyRouteUsed (s.filter1Matrix) && !anyRouteUsed (s.filter2Matrix))
        s.filter1Matrix = DefaultSettingsFile::readMatrixXml (e, "filter");
    s.pitchMatrix = DefaultSettingsFile::readMatrixXml (e, "pitch");

    const auto depth = readDouble (e, "portamentoVelocityTimeDepth");
    if (depth)
        s.portamentoVelocityTimeDepth = std::clamp (*depth, -1.0, 1.0);

    // Older files kept the velocity depth of the glide time as a pitch-matrix route.
    for (auto& route : s.pitchMatrix)
    {
        if (route.source != ModulationSource::Velocity || route.destination != ModulationDestination::PortamentoTime)
            continue;

        if (!depth)
            s.portamentoVelocityTimeDepth = std::clamp (route.depth, -1.0, 1.0);
        route = {};
    }

    return s;
}

void GroupRuntimeSettings::writeXml (juce::XmlElement& parent, const juce::String& tagName,
                                     const GroupRuntimeSettings& s)
{
    auto& e = appendChild (parent, tagName);

    setStored (e, "trigger", s.trigger);
    e.setAttribute ("keyLow", s.keyLow);
    e.setAttribute ("keyHigh", s.keyHigh);
    e.setAttribute ("velocityLow", s.velocityLow);
    e.setAttribute ("velocityHigh", s.velocityHigh);
    e.setAttribute ("ccCrossfadePercent", (double)s.crossfade.percent);
    setStored (e, "ccCrossfadeCurve", s.crossfade.curve);
    e.setAttribute ("transpose", s.transpose);
    e.setAttribute ("portamentoMs", s.portamentoMs);
    setStored (e, "portamentoType", s.portamentoType);
    setStored (e, "portamentoVelocityMode", s.portamentoVelocityMode);
    setBool (e, "portamentoReferenceManual", s.portamentoReferenceManual);
    e.setAttribute ("portamentoReferenceMs", s.portamentoReferenceMs);
    setStored (e, "portamentoMode", s.portamentoMode);
    e.setAttribute ("portamentoCurve", (double)s.portamentoCurve);
    e.setAttribute ("portamentoVelocityTimeDepth", s.portamentoVelocityTimeDepth);
    e.setAttribute ("portamentoLimit", s.portamentoLimit);
    setStored (e, "repeat", s.repeat);
    e.setAttribute ("polyphony", s.polyphony);
    e.setAttribute ("exclusiveGroup", s.exclusiveGroup);
    e.setAttribute ("volumeDb", s.volumeDb);
    e.setAttribute ("pan", s.pan);
    e.setAttribute ("tuneCents", s.tuneCents);
    e.setAttribute ("pitchKeytrackCentsPerKey", s.pitchKeytrackCentsPerKey);
    setBool (e, "sustainPedalEnabled", s.sustainPedalEnabled);
    e.setAttribute ("pitchEnvelopeDepthCents", s.pitchEnvelopeDepthCents);
    e.setAttribute ("bendUp", s.bendUp);
    e.setAttribute ("bendDown", s.bendDown);
    for (int i = 0; i < 4; ++i)
        e.setAttribute ("send" + juce::String (i + 1), (double)juce::jlimit (0.0f, 1.0f, s.sends[(size_t)i]));
    setBool (e, "ampEnvelopeOverride", s.ampEnvelopeOverride);
    setBool (e, "filterEnvelopeOverride", s.filterEnvelopeOverride);

    DefaultSettingsFile::writeEnvelopeXml (e, "AmpEnvelope", s.ampEnvelope);
    DefaultSettingsFile::writeEnvelopeXml (e, "PitchEnvelope", s.pitchEnvelope);

    for (int i = 0; i < 2; ++i)
    {
        auto& fe = appendChild (e, "FilterEnvelope");
        fe.setAttribute ("index", i);
        DefaultSettingsFile::writeEnvelopeXml (fe, "Shape", s.filterEnvelopes[(size_t)i]);
    }

    auto& filters = appendChild (e, "Filters");
    for (int i = 0; i < 2; ++i)
    {
        const auto& f = s.filters[(size_t)i];
        auto& fe = appendChild (filters, "Filter");
        fe.setAttribute ("index", i);
        setStored (fe, "type", f.type);
        fe.setAttribute ("cutoff", f.cutoff);
        fe.setAttribute ("resonance", f.resonance);
        fe.setAttribute ("depth", f.depth);
    }

    auto& lfos = appendChild (e, "Lfos");
    for (int i = 0; i < 5; ++i)
    {
        const auto& lfo = s.lfos[(size_t)i];
        auto& le = appendChild (lfos, "Lfo");
        le.setAttribute ("index", i);
        setStored (le, "waveform", lfo.waveform);
        setBool (le, "bipolar", lfo.bipolar);
        setBool (le, "freeRunning", lfo.freeRunning);
        le.setAttribute ("frequency", (double)lfo.frequency);
        le.setAttribute ("delay", (double)lfo.delay);
        le.setAttribute ("attack", (double)lfo.attack);
    }

    auto& keytracks = appendChild (e, "Keytracks");
    for (int i = 0; i < 3; ++i)
    {
        auto& ke = appendChild (keytracks, "Keytrack");
        ke.setAttribute ("index", i);
        ke.setAttribute ("root", s.keytrackRoots[(size_t)i]);
    }

    DefaultSettingsFile::writeMatrixXml (e, "amp", s.ampMatrix);
    DefaultSettingsFile::writeMatrixXml (e, "filter1", s.filter1Matrix);
    DefaultSettingsFile::writeMatrixXml (e, "filter2", s.filter2Matrix);
    DefaultSettingsFile::writeMatrixXml (e, "pitch", s.pitchMatrix);
}

// ---- parts of the file --------------------------------------------------------------------------

Envelope DefaultSettingsFile::readEnvelopeXml (const juce::XmlElement* element, const Envelope& start)
{
    Envelope env = start;
    if (element == nullptr)
        return env;

    const auto& e = *element;
    readClampedDouble (e, "delay", env.delay, 0.0, 10.0);
    readPlainDouble (e, "attack", env.attack);
    readClampedDouble (e, "attackShape", env.attackShape, -9.0, 9.0);
    readPlainDouble (e, "hold", env.hold);
    readPlainDouble (e, "decay1", env.decay1);
    readClampedDouble (e, "decay1Shape", env.decay1Shape, -9.0, 9.0);
    readPlainDouble (e, "sustain1", env.sustain1);
    readPlainDouble (e, "decay2", env.decay2);
    readClampedDouble (e, "decay2Shape", env.decay2Shape, -9.0, 9.0);
    readPlainDouble (e, "sustain2", env.sustain2);
    readPlainDouble (e, "release", env.release);
    readClampedDouble (e, "releaseShape", env.releaseShape, -9.0, 9.0);
    return env;
}

juce::XmlElement& DefaultSettingsFile::writeEnvelopeXml (juce::XmlElement& parent, const juce::String& tagName,
                                                         const Envelope& env)
{
    auto& e = appendChild (parent, tagName);
    e.setAttribute ("delay", env.delay);
    e.setAttribute ("attack", env.attack);
    e.setAttribute ("attackShape", env.attackShape);
    e.setAttribute ("hold", env.hold);
    e.setAttribute ("decay1", env.decay1);
    e.setAttribute ("decay1Shape", env.decay1Shape);
    e.setAttribute ("sustain1", env.sustain1);
    e.setAttribute ("decay2", env.decay2);
    e.setAttribute ("decay2Shape", env.decay2Shape);
    e.setAttribute ("sustain2", env.sustain2);
    e.setAttribute ("release", env.release);
    e.setAttribute ("releaseShape", env.releaseShape);
    return e;
}

Matrix DefaultSettingsFile::readMatrixXml (const juce::XmlElement& parent, const juce::String& name)
{
    Matrix routes{};

    const juce::XmlElement* matrix = nullptr;
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Matrix") && child->hasAttribute ("name") &&
            child->getStringAttribute ("name") == name)
        {
            matrix = child;
            break;
        }

    forEachChild (matrix, "Route",
                  [&] (const juce::XmlElement& route)
                  {
                      if (auto index = readIndex (route, 6))
                      {
                          auto& r = routes[(size_t)*index];
                          readPlainEnum (route, "source", r.source);
                          readPlainEnum (route, "destination", r.destination);
                          readPlainDouble (route, "depth", r.depth);
                      }
                  });

    return routes;
}

juce::XmlElement& DefaultSettingsFile::writeMatrixXml (juce::XmlElement& parent, const juce::String& name,
                                                       const Matrix& routes)
{
    auto& m = appendChild (parent, "Matrix");
    m.setAttribute ("name", name);

    for (int i = 0; i < (int)routes.size(); ++i)
    {
        auto& r = appendChild (m, "Route");
        r.setAttribute ("index", i);
        setStored (r, "source", routes[(size_t)i].source);
        setStored (r, "destination", routes[(size_t)i].destination);
        r.setAttribute ("depth", routes[(size_t)i].depth);
    }

    return m;
}

std::map<int, ModeDefaults::SendLevels> DefaultSettingsFile::readDrumNoteSends (const juce::XmlElement* element)
{
    std::map<int, ModeDefaults::SendLevels> table;

    forEachChild (element, "Note",
                  [&] (const juce::XmlElement& note)
                  {
                      const auto midi = readInt (note, "midi");
                      if (!midi || *midi < 0 || *midi > 127)
                          return;

                      ModeDefaults::SendLevels levels{};
                      for (int i = 0; i < 4; ++i)
                          levels[(size_t)i] = (float)std::clamp (
                              readDouble (note, ("send" + juce::String (i + 1)).toRawUTF8()).value_or (0.0), 0.0, 1.0);
                      table[*midi] = levels;
                  });

    return table;
}

juce::XmlElement* DefaultSettingsFile::writeDrumNoteSends (juce::XmlElement& parent,
                                                           const std::map<int, ModeDefaults::SendLevels>& sends)
{
    if (sends.empty())
        return nullptr;

    auto& e = appendChild (parent, "DrumNoteSends");
    for (const auto& [midi, levels] : sends)
    {
        if (midi < 0 || midi > 127)
            continue;

        auto& note = appendChild (e, "Note");
        note.setAttribute ("midi", midi);
        for (int i = 0; i < 4; ++i)
            note.setAttribute ("send" + juce::String (i + 1), (double)juce::jlimit (0.0f, 1.0f, levels[(size_t)i]));
    }

    return &e;
}

fx::FxState DefaultSettingsFile::readFxSlots (const juce::XmlElement* element)
{
    fx::FxState state;
    state.reset();

    forEachChild (element, "Slot",
                  [&] (const juce::XmlElement& slotElement)
                  {
                      const auto rackText = slotElement.getStringAttribute ("rack");
                      const auto rack = rackText.equalsIgnoreCase ("send")    ? fx::RackType::send
                                        : rackText.equalsIgnoreCase ("group") ? fx::RackType::group
                                                                              : fx::RackType::master;

                      const auto index = readIndex (slotElement, fx::numSlotsPerRack);
                      if (!index)
                          return;

                      auto& slot = state.getSlot (rack, *index);
                      slot.effectType = sfz::effectTypeFromName (slotElement.getStringAttribute ("effect"));
                      slot.enabled = readBool (slotElement, "enabled").value_or (true);
                      slot.amount = (float)std::clamp (readDouble (slotElement, "amount").value_or (0.0), 0.0, 1.0);
                      slot.parameters = fx::getDefaultEffectParameters (slot.effectType);

                      const auto table = fx::getEffectParameterDescriptors (slot.effectType);
                      for (int p = 0; p < table.size && p < fx::numEffectParameters; ++p)
                      {
                          const auto name = juce::String ("param_") + table[p].identifier;
                          if (auto value = readDouble (slotElement, name.toRawUTF8()))
                              if (std::isfinite ((float)*value)) // beyond float range would become infinite
                                  slot.parameters[(size_t)p] = (float)*value;
                      }
                  });

    return state;
}

juce::XmlElement& DefaultSettingsFile::writeFxSlots (juce::XmlElement& parent, const fx::FxState& state)
{
    auto& fxElement = appendChild (parent, "Fx");

    for (int rack = 0; rack < fx::numRackTypes; ++rack)
        for (int i = 0; i < fx::numSlotsPerRack; ++i)
        {
            const auto& slot = state.getSlot ((fx::RackType)rack, i);
            auto& e = appendChild (fxElement, "Slot");
            e.setAttribute ("rack", rackName (rack));
            e.setAttribute ("index", i);
            e.setAttribute ("effect", sfz::effectTypeName (slot.effectType));
            setBool (e, "enabled", slot.enabled);
            e.setAttribute ("amount", (double)juce::jlimit (0.0f, 1.0f, slot.amount));

            const auto table = fx::getEffectParameterDescriptors (slot.effectType);
            for (int p = 0; p < table.size && p < fx::numEffectParameters; ++p)
                e.setAttribute (juce::String ("param_") + table[p].identifier, (double)slot.parameters[(size_t)p]);
        }

    return fxElement;
}

// ---- the file -----------------------------------------------------------------------------------

juce::File DefaultSettingsFile::getFile()
{
    return library_settings::getSettingsChildFile (fileName);
}

std::unique_ptr<juce::XmlElement> DefaultSettingsFile::locate()
{
    const auto file = getFile();

    auto root = juce::parseXML (library::readRegularFileAsString (file));
    if (root == nullptr || !root->getTagName().equalsIgnoreCase (rootTag))
        return nullptr;

    return root;
}

juce::XmlElement* DefaultSettingsFile::findModeElement (juce::XmlElement& root, int mode)
{
    return const_cast<juce::XmlElement*> (findModeElement (static_cast<const juce::XmlElement&> (root), mode));
}

const juce::XmlElement* DefaultSettingsFile::findModeElement (const juce::XmlElement& root, int mode)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Mode") && child->hasAttribute ("name") &&
            child->getStringAttribute ("name").equalsIgnoreCase (modeName (mode)))
            return child;

    return nullptr;
}

ModeDefaults DefaultSettingsFile::builtInDefaults (InstrumentPlaybackMode mode)
{
    return ModeDefaults ((int)mode);
}

ModeDefaults DefaultSettingsFile::readModeElement (const juce::XmlElement& element, InstrumentPlaybackMode mode)
{
    auto defaults = builtInDefaults (mode);
    defaults.globalSettings = GroupRuntimeSettings::readXml (findChild (&element, "Global"), defaults.globalSettings);
    defaults.groupSettings = GroupRuntimeSettings::readXml (findChild (&element, "Group"), defaults.groupSettings);
    defaults.fxState = readFxSlots (findChild (&element, "Fx"));
    defaults.drumNoteSends = readDrumNoteSends (findChild (&element, "DrumNoteSends"));
    return defaults;
}

std::optional<ModeDefaults> DefaultSettingsFile::loadStored (InstrumentPlaybackMode mode)
{
    const auto root = locate();
    if (root == nullptr)
        return std::nullopt;

    if (const auto* modeElement = findModeElement (*root, (int)mode))
        return readModeElement (*modeElement, mode);

    if (mode == InstrumentPlaybackMode::Tone &&
        (findChild (root.get(), "Global") != nullptr || findChild (root.get(), "Group") != nullptr))
        return readModeElement (*root, mode);

    return std::nullopt;
}

ModeDefaults DefaultSettingsFile::load (InstrumentPlaybackMode mode)
{
    if (auto stored = loadStored (mode))
        return *stored;

    return builtInDefaults (mode);
}

bool DefaultSettingsFile::save (InstrumentPlaybackMode mode, const ModeDefaults& defaults)
{
    auto root = locate();
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTag);

    root->setAttribute ("version", fileVersion);

    if (auto* old = findModeElement (*root, (int)mode))
        root->removeChildElement (old, true);

    auto& modeElement = appendChild (*root, "Mode");
    modeElement.setAttribute ("name", modeName ((int)mode));
    GroupRuntimeSettings::writeXml (modeElement, "Global", defaults.globalSettings);
    GroupRuntimeSettings::writeXml (modeElement, "Group", defaults.groupSettings);
    writeDrumNoteSends (modeElement, defaults.drumNoteSends);
    writeFxSlots (modeElement, defaults.fxState);

    return root->writeTo (getFile());
}
} // namespace orvella
