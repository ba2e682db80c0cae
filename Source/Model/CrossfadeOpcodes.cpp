#include "Model/CrossfadeOpcodes.h"
#include "Model/CcRangeOpcodes.h"

#include "Document/SfzValueParsers.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
const char* const zonePrefixes[] = { "xfin_locc", "xfin_hicc", "xfout_locc", "xfout_hicc" };

void writeZone (SfzSection& section, const char* lowPrefix, const char* highPrefix, int controller, int low, int high)
{
    if (controller < 0 || controller > 127)
        return;

    const auto number = juce::String (controller);
    section.setOpcode (lowPrefix + number, juce::String (juce::jlimit (0, 127, juce::jmin (low, high))));
    section.setOpcode (highPrefix + number, juce::String (juce::jlimit (0, 127, juce::jmax (low, high))));
}

/** Rounds half away from zero into 0..127; a value that is not a number gives 0. */
int roundToController (double value)
{
    if (!(value > 0.0))
        return 0;

    return (int)std::round (juce::jmin (value, 127.0));
}

int roundedMidpoint (const CrossfadeRange& range)
{
    return juce::jlimit (0, 127, (int)std::round ((range.zone.low + range.zone.high) / 2.0));
}
} // namespace

CrossfadeRange findCrossfadeRange (const SfzSection& section, const juce::String& lowPrefix,
                                   const juce::String& highPrefix, int wanted)
{
    int remembered = -1;

    for (const auto& opcode : section.opcodes)
    {
        int controller = -1;

        if ((parseCcOpcodeNumber (opcode.name, lowPrefix, controller) ||
             parseCcOpcodeNumber (opcode.name, highPrefix, controller)) &&
            (wanted < 0 || controller == wanted))
            remembered = controller;
    }

    if (remembered < 0)
        return {};

    const auto number = juce::String (remembered);
    const auto low = parseInteger (section.getOpcode (lowPrefix + number));
    const auto high = parseInteger (section.getOpcode (highPrefix + number));

    if (!low || !high)
        return {};

    CrossfadeRange range;
    range.controller = remembered;
    range.zone = { true, juce::jlimit (0, 127, juce::jmin (*low, *high)),
                   juce::jlimit (0, 127, juce::jmax (*low, *high)) };
    return range;
}

bool isCrossfadeOpcode (const juce::String& name)
{
    return name == "xf_cccurve" || name.startsWith ("xfin_locc") || name.startsWith ("xfin_hicc") ||
           name.startsWith ("xfout_locc") || name.startsWith ("xfout_hicc");
}

void readCrossfade (const SfzSection& section, GroupRuntimeSettings& settings)
{
    const auto curve = section.getOpcode ("xf_cccurve").trim();

    if (curve == "gain")
        settings.crossfade.curve = CrossfadeCurve::Gain;
    else if (curve == "power")
        settings.crossfade.curve = CrossfadeCurve::Power;

    const auto c0 = settings.ccNumber;
    const auto hadController = c0 >= 0 && c0 <= 127;
    auto in = findCrossfadeRange (section, "xfin_locc", "xfin_hicc", c0);
    auto out = findCrossfadeRange (section, "xfout_locc", "xfout_hicc", in.zone.enabled ? in.controller : c0);

    if (!in.zone.enabled && !out.zone.enabled)
    {
        if (hadController)
            return;

        out = findCrossfadeRange (section, "xfout_locc", "xfout_hicc", -1);

        if (out.zone.enabled)
            in = findCrossfadeRange (section, "xfin_locc", "xfin_hicc", out.controller);
    }

    const auto controller = in.zone.enabled ? in.controller : out.controller;

    if (controller < 0 || controller > 127)
        return;

    settings.ccNumber = controller;

    if (in.zone.enabled)
    {
        settings.crossfade.fadeIn = in.zone;

        if (!hadController)
            settings.ccLow = roundedMidpoint (in);
    }

    if (out.zone.enabled)
    {
        settings.crossfade.fadeOut = out.zone;

        if (!hadController)
            settings.ccHigh = roundedMidpoint (out);
    }
}

void removeCrossfadeOpcodesFor (SfzSection& section, int controller)
{
    if (controller < 0 || controller > 127)
        return;

    juce::StringArray names;

    for (auto* prefix : zonePrefixes)
        names.add (prefix + juce::String (controller));

    section.removeOpcodes (names);
}

void removeCrossfadeOpcodes (SfzSection& section, int controller)
{
    int previous = -1;

    for (const auto& opcode : section.opcodes)
    {
        for (auto* prefix : zonePrefixes)
        {
            int found = -1;

            if (parseCcOpcodeNumber (opcode.name, prefix, found))
            {
                previous = found;
                break;
            }
        }
    }

    removeCrossfadeOpcodesFor (section, previous);

    if (controller != previous)
        removeCrossfadeOpcodesFor (section, controller);

    section.removeOpcode ("xf_cccurve");
}

void writeCrossfadeCurve (SfzSection& section, CrossfadeCurve curve)
{
    section.setOpcode ("xf_cccurve", curve != CrossfadeCurve::Gain ? "power" : "gain");
}

void writeCrossfadeIn (SfzSection& section, int controller, int low, int high)
{
    writeZone (section, "xfin_locc", "xfin_hicc", controller, low, high);
}

void writeCrossfadeOut (SfzSection& section, int controller, int low, int high)
{
    writeZone (section, "xfout_locc", "xfout_hicc", controller, low, high);
}

std::pair<int, int> crossfadeZone (float centre, float below, float above)
{
    const auto low = roundToController ((double)std::round (centre - below));
    auto high = roundToController ((double)std::round (centre + above));

    if (high <= low)
        high = juce::jmin (low + 1, 127);

    return { low, high };
}

std::pair<int, int> clampedRange (const GroupRuntimeSettings& settings)
{
    return { juce::jlimit (0, 127, juce::jmin (settings.ccLow, settings.ccHigh)),
             juce::jlimit (0, 127, juce::jmax (settings.ccLow, settings.ccHigh)) };
}

float crossfadeWidth (const GroupRuntimeSettings& settings)
{
    const auto [low, high] = clampedRange (settings);
    return (float)(high - low + 1) * juce::jlimit (0.0f, 1.0f, settings.crossfade.percent * 0.01f);
}
} // namespace orvella::sfz
