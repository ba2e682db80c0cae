#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Opening an instrument file of any kind, by menu, picker, library click or drop.

void OrvellaAudioProcessorEditor::openSfzFile() {}

void OrvellaAudioProcessorEditor::openImportFile (ImportFormat) {}

void OrvellaAudioProcessorEditor::loadInstrumentFile (const juce::File&) {}

void OrvellaAudioProcessorEditor::locateMissingSamples() {}

void OrvellaAudioProcessorEditor::handleSfzLoadFinished (const juce::String&, InstrumentPlaybackMode, bool,
                                                         const juce::String&, const juce::String&)
{
}

void OrvellaAudioProcessorEditor::promptForMissingSamples (const juce::String&, InstrumentPlaybackMode) {}

bool OrvellaAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void OrvellaAudioProcessorEditor::filesDropped (const juce::StringArray&, int, int) {}
} // namespace orvella::ui
