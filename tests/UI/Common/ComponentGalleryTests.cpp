#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZKnob.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class ComponentGallery : public UiTest
{
};

// A panel holding one of each value control, laid out in design pixels times the scale.
struct Gallery : juce::Component
{
    Gallery()
    {
        panel.setPanelTitle ("Amp");
        panel.setSecondaryTitle ("Envelope");
        addAndMakeVisible (panel);
        cutoff.setLabel ("Cutoff");
        cutoff.setAccentColour (palette::pitchAccent);
        cutoff.setValue (0.62, juce::dontSendNotification);
        pan.setLabel ("Pan");
        pan.getSlider().setRange (-100.0, 100.0, 1.0);
        pan.setBipolar (true);
        pan.setValue (-30.0, juce::dontSendNotification);
        pan.setValueToTextFunction ([] (double v)
                                    { return juce::String (juce::roundToInt (std::abs (v))) + (v < 0 ? " L" : " R"); });
        attack.setValueText ("12 ms");
        low.setValueText ("C2");
        low.setSegment (1);
        high.setValueText ("G8");
        high.setSegment (2);
        polyphony.setValue (16, juce::dontSendNotification);
        polyphony.setAccentColour (palette::plum);
        for (auto* c : std::initializer_list<juce::Component*>{ &cutoff, &pan, &attack, &low, &high, &polyphony })
            panel.addAndMakeVisible (c);
    }

    /** Set once on the gallery, as the main view does; the panel and its controls read it from here. */
    void setScale (float s)
    {
        setUiScale (*this, s);
        setSize (scaledLength (360.0f, s), scaledLength (170.0f, s));
        layOutDescendantsAgain (*this);
        resized();
    }

    void resized() override
    {
        const auto scale = findUiScale (*this);
        panel.setBounds (getLocalBounds());
        const auto top = panel.getTitleHeight() + scaledLength (8.0f, scale);
        const auto px = [scale] (float v) { return scaledLength (v, scale); };
        cutoff.setBounds (px (10), top, px (80), px (100));
        pan.setBounds (px (95), top, px (80), px (100));
        attack.setBounds (px (190), top, px (150), px (28));
        low.setBounds (px (190), top + px (36), px (75), px (28));
        high.setBounds (px (265), top + px (36), px (75), px (28));
        polyphony.setBounds (px (190), top + px (72), px (60), px (28));
    }

    SFZPanel panel{ juce::Colour (0xff141414), juce::Colour (0xff050505), juce::Colour (0xcc464646) };
    SFZKnob cutoff, pan;
    EnvelopeParameterControl attack{ "Attack" }, low{ "Lo" }, high{ "Hi" };
    IntegerDragControl polyphony;
};
} // namespace

TEST_F (ComponentGallery, EveryControlDrawsAtEveryScale)
{
    Gallery gallery;
    for (const auto scale : testScales)
    {
        gallery.setScale (scale);
        writeSnapshot (paintComponent (gallery, 1.0f, palette::viewBackground),
                       "ComponentGallery_scale_" + juce::String (scale, 2));
        for (auto* control : std::initializer_list<juce::Component*>{ &gallery.cutoff, &gallery.pan, &gallery.attack,
                                                                      &gallery.low, &gallery.high, &gallery.polyphony })
        {
            // Text and arcs are drawn at every scale; the snapshots above are for looking at.
            EXPECT_FALSE (inkBounds (paintComponent (*control)).isEmpty()) << scale;
        }
    }
}
