#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>

namespace orvella::ui
{
/** Process-wide cache of the typefaces made from embedded font data, so that every editor and plug-in
    instance in the process shares one typeface per face. Safe from any thread; deleted at shutdown. */
class EmbeddedTypefaceCache : private juce::DeletedAtShutdown
{
public:
    ~EmbeddedTypefaceCache() override;

    /** The cache, created on first use. */
    static EmbeddedTypefaceCache* getInstance();

    /** The typeface of one embedded font, keyed by the address of its data: made on the first request,
        the same object afterwards. */
    static juce::Typeface::Ptr getTypeface (const void* data, size_t size);

    /** How many faces have been made so far (a face is never made twice). */
    size_t getNumTypefaces() const;

private:
    EmbeddedTypefaceCache() = default;

    juce::CriticalSection lock;
    std::map<const void*, juce::Typeface::Ptr> typefaces;

    static std::atomic<EmbeddedTypefaceCache*> instance;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaceCache)
};
} // namespace orvella::ui
