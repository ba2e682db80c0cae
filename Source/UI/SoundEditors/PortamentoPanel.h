#pragma once

#include "Model/PortamentoControlState.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/SFZKnob.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/SoundEditors/PortamentoCurveEditor.h"
#include "UI/SoundEditors/PortamentoVisualiser.h"

#include <functional>

namespace orvella::ui
{
/** The portamento page: glide type, velocity source, mode, time, limit, curve and velocity depth of the
    selected group, with three explaining graphs and the curve editor. setState loads silently; each user
    edit raises onStateChange with the whole state, unless the page is switched off. */
class PortamentoPanel : public AccessibleGroup
{
public:
    std::function<void (const PortamentoControlState&)> onStateChange;

    PortamentoPanel();

    void setState (const PortamentoControlState&);
    const PortamentoControlState& getState() const { return state; }
    void setControlsEnabled (bool);

    SFZKnob timeKnob, curveKnob, limitKnob, velocityTimeKnob;
    PortamentoCurveEditor curveEditor;
    PortamentoVisualiser typeGraph{ PortamentoVisualiser::typeGraph }, modeGraph{ PortamentoVisualiser::modeGraph },
        limitGraph{ PortamentoVisualiser::limitGraph };
    AccessibleGroup typeSection, modeSection, limitSection, curveSection;
    SfzHeaderCommandButton retriggerButton{ "Re-Trigger" }, repitchButton{ "Re-Pitch" }, lastButton{ "Last" },
        firstButton{ "First" }, perNoteButton{ "Per Note" }, fixedButton{ "Fixed" }, scaledButton{ "Scaled" },
        autoButton{ "Auto" }, manualButton{ "Manual" };
    EnvelopeParameterControl referenceField{ juce::String() };
    juce::Label referenceLabel, titleLabel, typeCaption, velocityCaption, modeCaption, limitCaption, curveCaption;

    void resized() override;

private:
    void notifyStateChange();
    void refreshReferenceControl();
    void updateReferenceControls();
    void choose (const std::function<void()>& setField);
    void layoutTypeSection (int knobSize);
    void layoutReferenceRow();

    PortamentoControlState state;
    bool suppressCallbacks = false;
    bool controlsEnabled = true;
};
} // namespace orvella::ui
