#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::engine
{
/** The folder where imported instruments keep the samples they extract: a random child of a base
    folder, shared by every engine of the process that asks for the same base folder, and deleted
    with its content when the last holder lets go. Any thread may ask for one. */
class TemporarySampleSession
{
public:
    static std::shared_ptr<TemporarySampleSession> forBaseFolder (const juce::File& baseFolder);

    ~TemporarySampleSession();

    /** Not created here: whoever writes the first temporary sample creates it. */
    const juce::File folder;

    explicit TemporarySampleSession (juce::File sessionFolder)
        : folder (std::move (sessionFolder))
    {
    }
    TemporarySampleSession (const TemporarySampleSession&) = delete;
    TemporarySampleSession& operator= (const TemporarySampleSession&) = delete;
};
} // namespace orvella::engine
