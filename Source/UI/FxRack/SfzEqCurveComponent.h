#pragma once

#include "FX/EffectParameters.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Palette.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/FxRack/EqCurveGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvella::ui
{
/** The editor of an equaliser slot: the response of its six bands on a log-frequency grid, a handle per
    band (drag for frequency and gain, wheel for Q, double-click to reset), an OUT box for the output gain
    and, on a right-click, a small band editor with exact fields. It reports every change with all 25
    values; setParameters never does. Message thread only. */
class SfzEqCurveComponent : public juce::Component
{
public:
    /** The pop-up with exact fields for one band (Freq, Gain, Q) or the output (band -1). It lives on the
        top-level component but belongs to the curve. */
    class ParameterEditor : public juce::Component
    {
    public:
        ParameterEditor (SfzEqCurveComponent& owner, int band);
        ~ParameterEditor() override;

        void refreshValues();
        void listenForDismissal();
        void dismiss();
        int getBand() const { return band; }
        /** True once it listens for presses anywhere on the desktop. */
        bool isListening() const { return listening; }
        int getNumFields() const { return numFields; }
        EnvelopeParameterControl& getField (int index) { return *fields[(size_t)index]; }
        void applyAccent (juce::Colour accent);

        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

        /** As a desktop-wide listener: a press outside the editor and outside a value editor dismisses it. */
        void mouseDown (const juce::MouseEvent&) override;

    private:
        EqField fieldKind (int index) const;
        void fieldChanged (int index, float proportion);

        SfzEqCurveComponent& curve;
        int band;
        float scale;
        int numFields;
        std::array<std::unique_ptr<EnvelopeParameterControl>, 3> fields;
        bool listening = false;
    };

    SfzEqCurveComponent();
    ~SfzEqCurveComponent() override;

    std::function<void (const float*)> onParametersChanged;
    std::function<void (juce::Point<int>)> onContextMenuRequested;

    void setParameters (const float* values);
    const fx::EffectParameterValues& getParameters() const { return values; }
    void setAccentColour (juce::Colour);
    juce::Colour getAccentColour() const { return accent; }
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const;

    void resetParameterEditor (std::unique_ptr<ParameterEditor>);
    ParameterEditor* getParameterEditor() const { return editor.get(); }
    void openParameterEditor (int band, juce::Point<float> point);

    int getSelectedBand() const { return selectedBand; }
    bool isReadoutShown() const { return readoutShown; }
    const juce::String& getReadoutText() const { return readoutText; }

    /** A group titled "Equaliser" holding a button per band handle and one for the OUT box: each reads its
        values, and a reader's press opens its exact fields as a right-click does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    /** Laid out at another scale, it closes the band editor, which was sized for the old one. */
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void enablementChanged() override;

private:
    friend class ParameterEditor;

    fx::EqSettings settings() const { return fx::eqSettingsFromParameters (values); }
    void commitParameters();
    void placeReaderItems();
    void openEditorFor (int band);
    void setOutputGain (float gainDb);
    void writeBand (int band, const fx::EqBandSettings&);

    fx::EffectParameterValues values;
    juce::Colour accent = palette::neutralGrey;
    std::unique_ptr<ParameterEditor> editor;
    std::vector<std::unique_ptr<ReaderItem>> readerItems; // the bands, then the OUT box
    int draggedBand = -1;
    int selectedBand = -1;
    bool draggingOutput = false;
    float dragStartY = 0.0f;
    float dragStartGain = 0.0f;
    bool readoutShown = false;
    juce::Point<float> readoutAnchor;
    juce::String readoutText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SfzEqCurveComponent)
};
} // namespace orvella::ui
