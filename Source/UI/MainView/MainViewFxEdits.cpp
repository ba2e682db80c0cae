#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"

#include <algorithm>

namespace orvella::ui
{
// Portamento and scale edits of the selection, and where the group settings panel's edits go.

void MainView::initialiseFxAndTuningCallbacks()
{
    effectsController.connect();
    groupSettingsPanel.onSettingsChanged = [this] { handleGroupSettingsChanged(); };
    groupSettingsPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    { editorPanel.setPortamentoState (state); };
    groupSettingsPanel.onPortamentoEditorToggled = [this] (bool shown) { showPortamentoPage (shown); };
    editorPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    {
        groupSettingsPanel.setPortamentoControlState (state);
        handleGroupSettingsChanged();
    };
    groupSettingsPanel.onDrumCcChanged = [this] (const GroupPanelState& state, GroupSettingsPanel::DrumCcChange change)
    { applyDrumLayerTriggerChange (state, change); };

    microtuningEditor.onScaleChanged = [this] (const MicrotuningScale& scale)
    {
        viewState.instrumentStructure.scale = scale;
        if (!applyingState && listener != nullptr)
            listener->microtuningScaleChanged (viewState.instrumentStructure.scale);
    };
    // What a scale file import or export came to: a refused file that showed nothing would look ignored.
    microtuningEditor.onMessage = [this] (const juce::String& message) { showToast (message, false); };
}

void MainView::showPortamentoPage (bool shown)
{
    if (shown)
    {
        setMainPage (0);
        setFxPage (0);
    }
    editorPanel.setPortamentoPageShown (shown);
}

} // namespace orvella::ui
