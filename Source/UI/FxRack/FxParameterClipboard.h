#pragma once

#include "FX/EffectTypes.h"

namespace orvella::ui
{
/** The Copy/Paste store of FX slot parameters, one entry per effect type, shared by every slot of
    every rack page in the process and never saved. Message thread only. */
class FxParameterClipboard
{
public:
    struct Entry
    {
        fx::EffectParameterValues values{};
        bool hasData = false;
    };

    static void copy (fx::EffectType, const fx::EffectParameterValues&);
    /** The entry of a type; an empty entry for none and unknown types. */
    static Entry get (fx::EffectType);
    static bool hasData (fx::EffectType type) { return get (type).hasData; }
    /** Empties every entry (tests start from an empty clipboard). */
    static void clear();
};
} // namespace orvella::ui
