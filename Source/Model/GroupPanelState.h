#pragma once

#include <array>

namespace orvella
{
/** The values of the group settings panel for one group or drum note: trigger, overlap, polyphony,
    round robin, exclusive group, ranges, crossfades, transpose, portamento and sends. Fields named
    ...Choice hold the item id of one of the panel's choosers. A plain value of the message thread. */
struct GroupPanelState
{
    int triggerChoice = 1; // 1 attack, 2 release, 3 first, 4 legato, 5 one shot
    int overlapChoice = 1;
    int polyphonyChoice = 6; // 1000 + n: a custom count n
    int polyphony = 32;
    int roundRobinChoice = 1; // 2 sequential, 3 random, other off
    int roundRobinPosition = 1;
    int exclusiveGroupChoice = 1;
    int centerKey = 60;
    int keyLow = 0;
    int keyHigh = 127;
    int ccNumber = -1;
    int ccLow = 0;
    int ccHigh = 127;
    float ccCrossfadePercent = 30.0f;
    int ccCrossfadeCurve = 1;
    bool xfinSet = false;
    int xfinLow = 0;
    int xfinHigh = 0;
    bool xfoutSet = false;
    int xfoutLow = 127;
    int xfoutHigh = 127;
    int velocityLow = 1;
    int velocityHigh = 127;
    int transpose = 0;
    int portamentoTypeChoice = 1;
    int portamentoVelocityChoice = 1;
    bool portamentoReferenceManual = false;
    float portamentoReferenceMs = 0.0f;
    float portamentoMs = 0.0f;
    int portamentoModeChoice = 1;
    float portamentoCurve = 0.0f;
    int portamentoLimit = 127;
    std::array<float, 4> sends{};
    float portamentoVelocityTimeDepth = 0.0f; // percent
};
} // namespace orvella
