#pragma once

namespace orvella
{
/** The portamento values shared by the group settings panel and the portamento page. */
struct PortamentoControlState
{
    int type = 1; // 1 re-trigger, 2 re-pitch
    int mode = 1; // 1 fixed, 2 scaled
    float timeMs = 0.0f;
    float curve = 0.0f;
    int limit = 127;             // 1..23, 127 no limit
    float velocityToTime = 0.0f; // percent
    int velocitySource = 1;      // 1 last, 2 first, 3 per note
    bool manualReference = false;
    float referenceMs = 0.0f;
};
} // namespace orvella
