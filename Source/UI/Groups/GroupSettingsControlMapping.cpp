#include "UI/Groups/GroupSettingsControlMapping.h"

#include "Document/SfzValueParsers.h"
#include "Model/MidiNoteName.h"
#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
float unit (float control) noexcept
{
    return std::isfinite (control) ? std::clamp (control, 0.0f, 1.0f) : 0.0f;
}

int rounded (double value) noexcept
{
    return roundHalfAwayFromZero (value);
}

/** "nan", "inf" and "infinity" with or without a sign: a number that is none. */
bool namesNonFinite (const juce::String& text)
{
    const auto word = text.trimCharactersAtStart ("+-").toLowerCase();
    return word.startsWith ("nan") || word.startsWith ("inf");
}

/** The typed integer (leading sign and digits, 0 without digits), or nothing for empty or non-finite text. */
std::optional<int> typedInteger (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty() || namesNonFinite (text))
        return std::nullopt;
    return parseSaturatingInt (text);
}
} // namespace

float rangeToControl (int value) noexcept
{
    return (float)value / 127.0f;
}

int controlToRange (float control) noexcept
{
    return rounded (std::clamp (unit (control) * 127.0f, 0.0f, 127.0f));
}

float velocityToControl (int velocity) noexcept
{
    return std::clamp ((float)(velocity - 1) / 126.0f, 0.0f, 1.0f);
}

int controlToVelocity (float control) noexcept
{
    return rounded (std::clamp (unit (control) * 126.0f + 1.0f, 1.0f, 127.0f));
}

float transposeToControl (int semitones) noexcept
{
    return (float)(semitones + 24) / 48.0f;
}

int controlToTranspose (float control) noexcept
{
    return std::clamp (rounded (unit (control) * 48.0f - 24.0f), -24, 24);
}

float ccTriggerToControl (int controller) noexcept
{
    return controller < 0 ? 0.0f : (float)(std::min (controller, 127) + 1) / 128.0f;
}

int controlToCcTrigger (float control) noexcept
{
    const auto controller = rounded (unit (control) * 128.0f) - 1;
    return controller < 0 ? -1 : std::min (controller, 127);
}

float crossfadeToControl (float percent) noexcept
{
    return unit (percent * 0.01f);
}

float controlToCrossfade (float control) noexcept
{
    return std::clamp (unit (control) * 100.0f, 0.0f, 100.0f);
}

int curveToChoiceId (int powerCurve) noexcept
{
    return powerCurve != 0 ? 1 : 2;
}

int choiceIdToCurve (int id) noexcept
{
    return id == 2 ? 0 : 1;
}

int choiceIdOrFirst (int id) noexcept
{
    return id < 2 ? 1 : id;
}

PortamentoControlState clampPortamentoControlState (const PortamentoControlState& p) noexcept
{
    const auto finite = [] (float v, float low, float high)
    { return std::isfinite (v) ? std::clamp (v, low, high) : 0.0f; };

    auto s = p;
    s.type = std::clamp (p.type, 1, 2);
    s.mode = std::clamp (p.mode, 1, 2);
    s.timeMs = finite (p.timeMs, 0.0f, 500.0f);
    s.curve = finite (p.curve, -100.0f, 100.0f);
    s.velocityToTime = finite (p.velocityToTime, -100.0f, 100.0f);
    s.limit = p.limit >= 24 ? 127 : (p.limit <= 0 ? 1 : p.limit);
    return s;
}

PortamentoControlState portamentoStateOf (const GroupPanelState& state) noexcept
{
    PortamentoControlState p;
    p.type = state.portamentoTypeChoice;
    p.mode = state.portamentoModeChoice;
    p.timeMs = state.portamentoMs;
    p.curve = state.portamentoCurve;
    p.limit = state.portamentoLimit;
    p.velocityToTime = state.portamentoVelocityTimeDepth;
    p.velocitySource = state.portamentoVelocityChoice;
    p.manualReference = state.portamentoReferenceManual;
    p.referenceMs = state.portamentoReferenceMs;
    return p;
}

void setPortamentoFields (GroupPanelState& state, const PortamentoControlState& p) noexcept
{
    state.portamentoTypeChoice = p.type;
    state.portamentoModeChoice = p.mode;
    state.portamentoMs = p.timeMs;
    state.portamentoCurve = p.curve;
    state.portamentoLimit = p.limit;
    state.portamentoVelocityTimeDepth = p.velocityToTime;
    state.portamentoVelocityChoice = p.velocitySource;
    state.portamentoReferenceManual = p.manualReference;
    state.portamentoReferenceMs = p.referenceMs;
}

juce::String rangeValueText (float control)
{
    return juce::String (rounded (unit (control) * 127.0f));
}

std::optional<float> rangeFromText (const juce::String& text)
{
    if (const auto n = typedInteger (text))
        return (float)std::clamp (*n, 0, 127) / 127.0f;
    return std::nullopt;
}

juce::String velocityValueText (float control)
{
    return juce::String (rounded (unit (control) * 126.0f + 1.0f));
}

std::optional<float> velocityFromText (const juce::String& text)
{
    const auto n = typedInteger (text);
    if (!n)
        return std::nullopt;
    if (*n <= 0)
        return 0.0f;
    if (*n > 127)
        return 1.0f;
    return (float)(*n - 1) / 126.0f;
}

juce::String keyValueText (float control)
{
    return midiNoteName (rounded (unit (control) * 127.0f));
}

std::optional<float> keyFromText (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;

    int note = 0;
    if (const auto named = sfz::parseNoteNumber (text))
        note = *named;
    else if (const auto n = typedInteger (text))
        note = std::max (*n, 0);
    else
        return std::nullopt;
    return (float)std::clamp (note, 0, 127) / 127.0f;
}

juce::String ccTriggerValueText (float control)
{
    const auto controller = rounded (unit (control) * 128.0f) - 1;
    return controller < 0 ? juce::String ("Off") : juce::String (std::min (controller, 127));
}

std::optional<float> ccTriggerFromText (const juce::String& typed)
{
    const auto text = typed.trim().toLowerCase();
    if (text == "off" || text == "-")
        return 0.0f;
    if (const auto n = typedInteger (text))
        return (float)(std::clamp (*n, 0, 127) + 1) / 128.0f;
    return std::nullopt;
}

juce::String transposeValueText (float control)
{
    return juce::String (rounded (unit (control) * 48.0f - 24.0f));
}

std::optional<float> transposeFromText (const juce::String& text)
{
    if (const auto n = typedInteger (text))
        return (float)(std::clamp (*n, -24, 24) + 24) / 48.0f;
    return std::nullopt;
}

juce::String crossfadeValueText (float control)
{
    return juce::String (rounded (unit (control) * 100.0f)) + "%";
}

std::optional<float> crossfadeFromText (const juce::String& typed)
{
    const auto digits = typed.trim().retainCharacters ("0123456789.-");
    if (digits.isEmpty())
        return std::nullopt;
    const auto percent = digits.getDoubleValue();
    if (!std::isfinite (percent))
        return std::nullopt;
    return std::clamp ((float)(percent * 0.01), 0.0f, 1.0f);
}
} // namespace orvella::ui
