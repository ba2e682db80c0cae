#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>

namespace orvella::engine
{
/** Values kept while anything holds them and found again by key, so that what several callers ask for
    alike (a file's mapping, a decoded sample) is made once. Any thread; the making runs outside the
    lock, and a value made meanwhile by another caller wins. */
template <typename T> class SharedWhileHeld
{
public:
    template <typename Make> std::shared_ptr<const T> get (const juce::String& key, Make&& make)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (auto known = find (key))
                return known;
        }

        std::shared_ptr<const T> made = make();
        if (made == nullptr)
            return made;

        const std::lock_guard<std::mutex> guard (lock);
        if (auto known = find (key))
            return known;
        entries[key] = made;
        // Entries of values gone are dropped as new ones come.
        for (auto it = entries.begin(); it != entries.end();)
            it = it->second.expired() ? entries.erase (it) : std::next (it);
        return made;
    }

private:
    std::shared_ptr<const T> find (const juce::String& key) const
    {
        const auto found = entries.find (key);
        return found != entries.end() ? found->second.lock() : nullptr;
    }

    std::mutex lock;
    std::map<juce::String, std::weak_ptr<const T>> entries;
};
} // namespace orvella::engine
