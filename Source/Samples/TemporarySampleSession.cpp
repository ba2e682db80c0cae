#include "Samples/TemporarySampleSession.h"

#include <map>
#include <mutex>

namespace orvella::engine
{
std::shared_ptr<TemporarySampleSession> TemporarySampleSession::forBaseFolder (const juce::File& baseFolder)
{
    static std::mutex lock;
    static std::map<juce::String, std::weak_ptr<TemporarySampleSession>> sessions;

    const std::lock_guard<std::mutex> sl (lock);
    auto& slot = sessions[baseFolder.getFullPathName()];
    // lock() never revives a session whose destruction has begun on another thread.
    if (auto live = slot.lock())
        return live;

    auto session = std::make_shared<TemporarySampleSession> (baseFolder.getChildFile (juce::Uuid().toString()));
    slot = session;
    return session;
}

TemporarySampleSession::~TemporarySampleSession()
{
    if (folder.isDirectory())
        folder.deleteRecursively (false);
}
} // namespace orvella::engine
