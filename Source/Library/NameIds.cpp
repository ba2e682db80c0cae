#include "Library/NameIds.h"

#include <mutex>
#include <unordered_map>

namespace orvella
{
int nameIdOf (const juce::String& name)
{
    static std::mutex mutex;
    static std::unordered_map<juce::String, int> ids;
    const std::lock_guard<std::mutex> lock (mutex);
    return ids.try_emplace (name, (int)ids.size() + 1).first->second;
}
} // namespace orvella
