#include "FX/FxProcessorFactory.h"

#include "FX/Processors/ChorusFxProcessor.h"
#include "FX/Processors/CompressorFxProcessor.h"
#include "FX/Processors/DelayFxProcessor.h"
#include "FX/Processors/EqualiserFxProcessor.h"
#include "FX/Processors/PassThroughFxProcessor.h"
#include "FX/Processors/PhaserFxProcessor.h"
#include "FX/Processors/ReverbFxProcessor.h"

#include <stdexcept>

namespace orvella::fx
{
std::unique_ptr<FxProcessor> createFxProcessor (EffectType type)
{
    switch (type)
    {
        case EffectType::none: return {};
        case EffectType::reverb: return std::make_unique<ReverbFxProcessor>();
        case EffectType::delay: return std::make_unique<DelayFxProcessor>();
        case EffectType::equaliser: return std::make_unique<EqualiserFxProcessor>();
        case EffectType::phaser: return std::make_unique<PhaserFxProcessor>();
        case EffectType::chorus: return std::make_unique<ChorusFxProcessor>();
        case EffectType::compressor: return std::make_unique<CompressorFxProcessor>();
        case EffectType::amplifier: return std::make_unique<PassThroughFxProcessor>();
    }

    throw std::runtime_error (unknownEffectMessage);
}
} // namespace orvella::fx
