#include "Engine/InstrumentEdit.h"

namespace orvella::engine
{
bool runInstrumentEdit (sfz::SfzDocument& document, const std::shared_ptr<const GroupPlaybackState>& state,
                        std::shared_ptr<const PlaybackInstrument> previousInstrument, juce::String* errorText,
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
        if (errorText != nullptr)
            *errorText = failureMessage;
        return false;
    }

    const auto mode = state != nullptr ? state->mode : InstrumentPlaybackMode::Tone;

    if (apply (mode, errorText, reusePrevious, reusePrevious ? previousInstrument : nullptr))
        return true;

    restore();
    juce::String scratch;
    apply (mode, &scratch, reusePrevious, std::move (previousInstrument));
    return false;
}
} // namespace orvella::engine
