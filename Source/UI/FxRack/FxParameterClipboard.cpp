#include "UI/FxRack/FxParameterClipboard.h"

namespace orvella::ui
{
namespace
{
std::array<FxParameterClipboard::Entry, fx::numEffectTypes>& entries()
{
    static std::array<FxParameterClipboard::Entry, fx::numEffectTypes> store{};
    return store;
}

bool isEffect (fx::EffectType type)
{
    return (int)type >= 1 && (int)type < fx::numEffectTypes;
}
} // namespace

void FxParameterClipboard::copy (fx::EffectType type, const fx::EffectParameterValues& values)
{
    if (isEffect (type))
        entries()[(size_t)type] = { values, true };
}

FxParameterClipboard::Entry FxParameterClipboard::get (fx::EffectType type)
{
    return isEffect (type) ? entries()[(size_t)type] : Entry{};
}

void FxParameterClipboard::clear()
{
    entries().fill ({});
}
} // namespace orvella::ui
