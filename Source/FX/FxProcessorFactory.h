#pragma once

#include "FX/FxProcessor.h"

#include <memory>

namespace orvella::fx
{
/** The text of the exception for an effect type that has no processor. */
inline constexpr const char* unknownEffectMessage = "Unknown SFZ effect";

/** A new, unprepared processor of the given effect; none for EffectType::none. Throws
    std::runtime_error (unknownEffectMessage) for a number that is no effect type. Off the audio
    thread (the preparation worker). */
std::unique_ptr<FxProcessor> createFxProcessor (EffectType type);
} // namespace orvella::fx
