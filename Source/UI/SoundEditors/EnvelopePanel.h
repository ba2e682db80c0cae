#pragma once

#include "../Common/SFZPanel.h"
#include "EnvelopeEditor.h"

namespace orvella::ui
{
/** The framed box around one envelope editor: passes the scale on, dims the editor, shows an optional
    caption and the notice that the selected regions carry envelopes of their own. */
class EnvelopePanel : public SFZPanel
{
public:
    explicit EnvelopePanel (juce::Colour accent);
    ~EnvelopePanel() override;

    EnvelopeEditor& getEditor() noexcept { return editor; }

    void setCaption (const juce::String&);
    const juce::String& getCaption() const noexcept { return caption; }
    void setEnvelopeOverride (bool);
    bool hasEnvelopeOverride() const noexcept { return envelopeOverride; }
    void setDimmed (bool);
    bool isDimmed() const noexcept { return dimmed; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    EnvelopeEditor editor;
    juce::String caption;
    bool envelopeOverride = false;
    bool dimmed = false;
};
} // namespace orvella::ui
