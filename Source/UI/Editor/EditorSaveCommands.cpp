#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Save, Save As, Export and Export As; a new instrument and the view's refresh from the processor.

void OrvellaAudioProcessorEditor::refreshInstrumentView() {}
} // namespace orvella::ui
