#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// The main view's edits and the library's requests reach the processor through the editor as their listener
// (the view's commands come through the command manager). The editor owns the view and destroys it first.

void OrvellaAudioProcessorEditor::wireMainViewCallbacks()
{
    mainView->setListener (this);
    mainView->getLibrary().setListener (this);
}

void OrvellaAudioProcessorEditor::fxSlotTypeChanged (const juce::String& key, fx::RackType rack, int slot,
                                                     fx::EffectType type)
{
    editFxSlot (key, rack, slot, [type] (fx::FxRackProcessor& r, int s) { r.setSlotEffectType (s, type); });
}

void OrvellaAudioProcessorEditor::fxSlotAmountChanged (const juce::String& key, fx::RackType rack, int slot,
                                                       float amount)
{
    editFxSlot (key, rack, slot, [amount] (fx::FxRackProcessor& r, int s) { r.setSlotAmount (s, amount); });
}

void OrvellaAudioProcessorEditor::fxSlotEnabledChanged (const juce::String& key, fx::RackType rack, int slot, bool on)
{
    editFxSlot (key, rack, slot, [on] (fx::FxRackProcessor& r, int s) { r.setSlotEnabled (s, on); });
}

void OrvellaAudioProcessorEditor::fxSlotParametersChanged (const juce::String& key, fx::RackType rack, int slot,
                                                           const fx::EffectParameterValues& values)
{
    editFxSlot (key, rack, slot, [&values] (fx::FxRackProcessor& r, int s) { r.setSlotParameters (s, values.data()); });
}

void OrvellaAudioProcessorEditor::outputTrimChanged (double volumeDb, double pan)
{
    audioProcessor.setOutputTrim (volumeDb, pan);
}

void OrvellaAudioProcessorEditor::groupRuntimeSettingsChanged (const juce::String& key,
                                                               const GroupRuntimeSettings& settings)
{
    audioProcessor.setGroupRuntimeSettings (key, settings);
}

void OrvellaAudioProcessorEditor::drumNoteRuntimeSettingsChanged (int note, const GroupRuntimeSettings& settings)
{
    audioProcessor.getEngine().setDrumNoteSettings (juce::jlimit (0, 127, note), settings);
}

void OrvellaAudioProcessorEditor::groupEnabledChanged (const juce::String& key, bool enabled)
{
    audioProcessor.getEngine().setGroupEnabled (key, enabled);
}

void OrvellaAudioProcessorEditor::globalSettingsChanged (const GroupRuntimeSettings& settings)
{
    onGlobalSettingsChosen (settings);
}

void OrvellaAudioProcessorEditor::microtuningScaleChanged (const MicrotuningScale& scale)
{
    onMicrotuningScaleChosen (scale);
}

void OrvellaAudioProcessorEditor::editFxSlot (const juce::String& groupKey, fx::RackType rack, int slot,
                                              const std::function<void (fx::FxRackProcessor&, int)>& edit)
{
    if (slot < 0 || slot > 3)
        return;

    auto& host = audioProcessor.getFxRackHost();
    if (rack == fx::RackType::group && groupKey.isNotEmpty())
    {
        if (auto groupRack = host.getOrCreateGroupRack (groupKey))
            edit (*groupRack, slot);
        return;
    }
    edit (host.getRack ((fx::RackType)juce::jlimit (0, 2, (int)rack)), slot);
}

void OrvellaAudioProcessorEditor::onGlobalSettingsChosen (const GroupRuntimeSettings& settings)
{
    juce::String error;
    if (!audioProcessor.getEngine().setGlobalSettings (settings, &error))
        confirmDialog->showMessage ("Global Settings", "Could not update SFZ global settings.", "OK");
}

void OrvellaAudioProcessorEditor::onMicrotuningScaleChosen (const MicrotuningScale& scale)
{
    juce::String error;
    if (!audioProcessor.getEngine().setMicrotuningScale (scale, &error))
        confirmDialog->showMessage ("Scales", error.isNotEmpty() ? error : juce::String ("Could not update scale."),
                                    "OK");
    // Either way the view shows the scale as the engine holds it.
    mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
}
} // namespace orvella::ui
