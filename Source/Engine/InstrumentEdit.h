#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupPlaybackState.h"
#include "Model/PlaybackInstrument.h"

#include <functional>
#include <memory>

namespace orvella::engine
{
/** Changes the document in place; false when it refuses. */
using EditStep = std::function<bool()>;

/** Makes the current document playable and publishes it: mode, error text (may be null),
    whether the previous instrument's samples may be reused, and that previous instrument. */
using ApplyStep =
    std::function<bool (InstrumentPlaybackMode, juce::String*, bool, std::shared_ptr<const PlaybackInstrument>)>;

/** Runs an edit as a transaction on the document: the edit step, then the apply step. When the
    edit step refuses, the document is put back exactly and failureMessage is reported. When the
    apply step refuses, the document is put back, the apply step runs once more on it (with the
    previous instrument) so that the unchanged instrument is published again, and the first apply
    run's message is reported. Message thread; touches nothing but its arguments. */
bool runInstrumentEdit (sfz::SfzDocument& document, const std::shared_ptr<const GroupPlaybackState>& state,
                        std::shared_ptr<const PlaybackInstrument> previousInstrument, juce::String* error,
                        const juce::String& failureMessage, bool reusePrevious, const EditStep& edit,
                        const ApplyStep& apply);
} // namespace orvella::engine
