#include "Engine/InstrumentEdit.h"

namespace orvella::engine
{
bool runInstrumentEdit (sfz::SfzDocument& document, const std::shared_ptr<const GroupPlaybackState>& state,
                        std::shared_ptr<const PlaybackInstrument> previousInstrument, juce::String* error,
                        const juce::String& failureMessage, bool reusePrevious, const EditStep& edit,
                        const ApplyStep& apply)
{
    auto backupPath = document.sourcePath;
    auto backupSections = document.sections;

    const auto restore = [&]
    {
        document.sourcePath = std::move (backupPath);
        document.setSections (std::move (backupSections));
    };

    if (!edit())
    {
        restore();
        if (error != nullptr)
            *error = failureMessage;
        return false;
    }

    const auto mode = state != nullptr ? state->mode : InstrumentPlaybackMode::Tone;

    if (apply (mode, error, reusePrevious, reusePrevious ? previousInstrument : nullptr))
        return true;

    restore();
    juce::String scratch;
    apply (mode, &scratch, reusePrevious, std::move (previousInstrument));
    return false;
}
} // namespace orvella::engine
