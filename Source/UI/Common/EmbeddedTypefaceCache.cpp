#include "UI/Common/EmbeddedTypefaceCache.h"

namespace orvella::ui
{
namespace
{
juce::CriticalSection& creationLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

std::atomic<EmbeddedTypefaceCache*> EmbeddedTypefaceCache::instance{ nullptr };

EmbeddedTypefaceCache::~EmbeddedTypefaceCache()
{
    {
        const juce::ScopedLock sl (lock);
        typefaces.clear();
    }
    auto* expected = this;
    instance.compare_exchange_strong (expected, nullptr);
}

EmbeddedTypefaceCache* EmbeddedTypefaceCache::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock sl (creationLock());
    if (auto* existing = instance.load())
        return existing;

    auto* created = new EmbeddedTypefaceCache();
    instance.exchange (created);
    return created;
}

juce::Typeface::Ptr EmbeddedTypefaceCache::getTypeface (const void* data, size_t size)
{
    auto* cache = getInstance();
    const juce::ScopedLock sl (cache->lock);

    auto& typeface = cache->typefaces[data];
    if (typeface == nullptr)
        typeface = juce::Typeface::createSystemTypefaceFor (data, size);
    return typeface;
}

size_t EmbeddedTypefaceCache::getNumTypefaces() const
{
    const juce::ScopedLock sl (lock);
    return typefaces.size();
}
} // namespace orvella::ui
