#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Save, Save As, Export and Export As; a new instrument and the view's refresh from the processor.

void OrvellaAudioProcessorEditor::refreshInstrumentView() {}
void OrvellaAudioProcessorEditor::newToneInstrument() {}
void OrvellaAudioProcessorEditor::newDrumsInstrument() {}
void OrvellaAudioProcessorEditor::saveSfzFile() {}
void OrvellaAudioProcessorEditor::saveSfzFileAs() {}
void OrvellaAudioProcessorEditor::exportSfzFile() {}
void OrvellaAudioProcessorEditor::exportSfzFileAs() {}
} // namespace orvella::ui
