#include "EditorTestRig.h"

#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/OrvellaTitle.h"
#include "UI/Common/SFZKnob.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/UiRounding.h"
#include "UI/FxRack/FxRackPanel.h"
#include "UI/Groups/EditorPanel.h"
#include "UI/SoundEditors/EditorSection.h"
#include "UI/SoundEditors/ModulationMatrixEditor.h"
#include "UI/Groups/GroupSettingsPanel.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui::testing;

// Every text of the window fits its place at the interface sizes a user picks: each label's text, drawn in
// its font, within its bounds; each header button's lines within its own; the title clear of the tabs.

namespace
{
bool shownWithin (const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p == &root)
            return true;
        if (!p->isVisible() || p->getWidth() <= 0 || p->getHeight() <= 0)
            return false;
    }
    return false;
}

template <typename Visit> void forEachShown (juce::Component& root, juce::Component& c, const Visit& visit)
{
    for (auto* child : c.getChildren())
        if (shownWithin (*child, root))
        {
            visit (*child);
            forEachShown (root, *child, visit);
        }
}

/** What does not fit, one line per text; empty when everything does. */
juce::StringArray misfits (juce::Component& root)
{
    juce::StringArray found;
    const auto where = [&root] (juce::Component& c)
    { return root.getLocalArea (c.getParentComponent(), c.getBounds()).toString(); };

    forEachShown (
        root, root,
        [&] (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty())
            {
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                const auto area =
                    label->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                // The group settings' captions stand in one row: none may be squeezed narrower than the
                // others (the Exclusive Group caption was, at every size).
                const auto inRowOfCaptions = label->findParentComponentOfClass<ui::GroupSettingsPanel>() != nullptr;
                const auto squeeze = inRowOfCaptions                         ? 1.0f
                                     : label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale()
                                                                                 : juce::Font::getDefaultMinimumHorizontalScaleFactor();
                const auto lines = std::max (1, (int)((float)area.getHeight() / font.getHeight()));
                const auto width = font.getStringWidthFloat (label->getText()) * squeeze / (float)lines;
                if (width > (float)area.getWidth() + 0.5f || font.getHeight() > (float)area.getHeight() + 1.0f)
                    found.add ("label \"" + label->getText() + "\" needs " + juce::String (width, 1) + " x " +
                               juce::String (font.getHeight(), 1) + " in " + area.toString() + " at " + where (c));
            }
            else if (auto* button = dynamic_cast<ui::SfzHeaderCommandButton*> (&c))
            {
                // The label's ink stays inside the button's text inset: a line cut off at an edge shows there.
                const auto image = uitest::paintComponent (*button);
                const auto ink =
                    uitest::boundsWhere (image.getClippedImage (image.getBounds().reduced (1)), [] (juce::Colour p)
                                         { return p.getAlpha() > 0x80 && p.getBrightness() > 0.6f; });
                const auto inset = ui::scaledLength (3.0f, button->getScale()) - 1;
                const auto room = image.getBounds().reduced (1).withZeroOrigin().reduced (inset);
                if (!ink.isEmpty() && !room.contains (ink))
                    found.add ("button \"" + button->getLabel() + "\" inks " + ink.toString() + " outside " +
                               room.toString() + " at " + where (c));
            }
            else if (auto* title = dynamic_cast<ui::OrvellaTitle*> (&c))
            {
                const auto image = uitest::paintComponent (*title);
                const auto ink = uitest::boundsWhere (image, [] (juce::Colour p) { return p.getAlpha() > 0x40; });
                if (ink.isEmpty() || ink.getRight() >= image.getWidth())
                    found.add ("title cut at " + where (c) + ", ink " + ink.toString());
                // Nothing else of the header may lie over its letters.
                const auto letters = ink + c.getPosition();
                for (auto* sibling : c.getParentComponent()->getChildren())
                    if (sibling != &c && sibling->isVisible() && sibling->getBounds().intersects (letters) &&
                        dynamic_cast<juce::ImageComponent*> (sibling) == nullptr)
                        found.add ("title overlapped by " + sibling->getBounds().toString() + " at " + where (c));
            }
        });
    return found;
}

void expectEverythingFits (EditorTestRig& rig, const juce::String& what)
{
    auto& view = rig.editor->getMainView();
    for (const auto percent : { 67, 100, 160 })
    {
        rig.editor->setInterfaceSizePercent (percent);
        for (const auto tab : { ui::MainView::editorTab, ui::MainView::libraryTab })
        {
            view.setTab (tab);
            uitest::pumpFor (20);
            const auto name = what + "-" + juce::String (percent) + (tab == ui::MainView::libraryTab ? "-library" : "");
            SCOPED_TRACE (name.toStdString());
            uitest::writeSnapshot (uitest::paintComponent (*rig.editor), "EditorTextFit-" + name);
            const auto wrong = misfits (*rig.editor);
            EXPECT_TRUE (wrong.isEmpty()) << wrong.joinIntoString ("\n");
        }
        view.setTab (ui::MainView::editorTab);
    }
    rig.editor->setInterfaceSizePercent (100);
}
} // namespace

TEST (EditorTextFit, NoTextIsClippedOrCoveredAtAnyInterfaceSize)
{
    {
        EditorTestRig rig;
        juce::String error;
        ASSERT_TRUE (rig.openGroupedTone (error)) << error;
        expectEverythingFits (rig, "tone");
    }
    {
        EditorTestRig rig;
        const auto kit = rig.writeTwoLayerKit();
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (kit, InstrumentPlaybackMode::Drums, &error, nullptr)) << error;
        rig.renderBlocks (2);
        rig.editor->refreshInstrumentView();
        auto& view = rig.editor->getMainView();
        view.selectDrumNote (36);
        auto& strip = view.getGroupsPanel().getDrumLayerStrip();
        ASSERT_EQ (strip.getLayerNames().size(), 2);
        uitest::MouseDriver mouse (strip);
        mouse.press (strip.rowBounds (1).getCentre().toFloat());
        mouse.release();
        ASSERT_EQ (view.getCurrentLayer(), 1);
        expectEverythingFits (rig, "drums-layer");
    }
}

namespace
{
/** The font each shown text button and chooser of the editor draws its text in, by name. */
std::map<juce::String, float> textHeights (juce::Component& root)
{
    std::map<juce::String, float> heights;
    forEachShown (root, root,
                  [&] (juce::Component& c)
                  {
                      if (auto* button = dynamic_cast<juce::TextButton*> (&c))
                          heights["button " + button->getButtonText()] =
                              button->getLookAndFeel().getTextButtonFont (*button, button->getHeight()).getHeight();
                      else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                          heights["box " + box->getName() + box->getTitle()] =
                              box->getLookAndFeel().getComboBoxFont (*box).getHeight();
                  });
    return heights;
}

/** The height of the bright ink (text) in a component painted alone. */
int inkHeight (juce::Component& c)
{
    const auto image = uitest::paintComponent (c);
    return uitest::boundsWhere (image, [] (juce::Colour p) { return p.getAlpha() > 0x80 && p.getBrightness() > 0.6f; })
        .getHeight();
}
} // namespace

// At 160 % the Portamento "Show" button and the library's "All Categories" box kept their 100 % text.
TEST (EditorTextFit, TextGrowsWithTheWindow)
{
    EditorTestRig rig;
    juce::String error;
    ASSERT_TRUE (rig.openGroupedTone (error)) << error;
    auto& view = rig.editor->getMainView();
    auto& show = *view.getGroupSettingsPanel().findChildWithID (ui::SFZLookAndFeel::portamentoToggleId);
    auto& categories = view.getCategoryFilterBox();

    std::map<juce::String, float> heights[2];
    int ink[2][2]{};
    for (const auto i : { 0, 1 })
    {
        rig.editor->setInterfaceSizePercent (i == 0 ? 100 : 160);
        view.setTab (ui::MainView::editorTab);
        uitest::pumpFor (20);
        heights[i] = textHeights (*rig.editor);
        ink[i][0] = inkHeight (show);
        view.setTab (ui::MainView::libraryTab);
        uitest::pumpFor (20);
        for (const auto& [name, height] : textHeights (*rig.editor))
            heights[i][name] = height;
        ink[i][1] = inkHeight (categories);
    }

    EXPECT_GT (heights[0].size(), 3u);
    for (const auto& [name, height] : heights[0])
    {
        if (heights[1].count (name) != 0)
        {
            EXPECT_NEAR (heights[1][name] / height, 1.6f, 0.1f) << name;
        }
    }
    EXPECT_GE (ink[1][0], ink[0][0] * 3 / 2) << "Show: " << ink[0][0] << " then " << ink[1][0] << " pixels high";
    EXPECT_GE (ink[1][1], ink[0][1] * 3 / 2) << "All Categories: " << ink[0][1] << " then " << ink[1][1];
}

namespace
{
// Texts a user types that give each field its longest values: times, levels, frequencies, depths, notes,
// positions, at either end of their ranges.
const char* const widestEntries[] = { "888ms", "999ms", "8.8s",  "9.9s",   "88s",    "100s",   "100%",  "-100%",
                                      "-88%",  "88.8%", "20000", "-20000", "8888",   "-8888",  "88.8",  "-88.8",
                                      "888",   "-888",  "127",   "-127",   "-60",    "-144",   "48",    "-48",
                                      "0.01",  "0.001", "C#-1",  "D#8",    "G#9",    "2147483647" };

/** What of a field's texts does not fit its place, after each widest entry was typed into it. */
juce::StringArray fieldMisfits (ui::EnvelopeParameterControl& field, const juce::String& where)
{
    juce::StringArray found;
    const auto check = [&] (const juce::String& typed)
    {
        const auto layout = field.getTextLayout();
        const auto font = field.getTextFont();
        const auto& value = field.getValueText();
        if (font.getStringWidthFloat (value) * ui::EnvelopeParameterControl::minimumValueSqueeze >
            (float)layout.value.getWidth() + 0.5f)
            found.add ("\"" + field.getLabel() + "\" cuts \"" + value + "\" (typed " + typed + ") to " +
                       juce::String (layout.value.getWidth()) + " px at " + where);
        if (field.getLabel().isNotEmpty() &&
            font.getStringWidthFloat (field.getLabel()) > (float)layout.caption.getWidth() + 0.5f)
            found.add ("caption \"" + field.getLabel() + "\" cut to " + juce::String (layout.caption.getWidth()) +
                       " px at " + where);
    };
    check ("nothing");
    juce::Component::SafePointer<juce::Component> safe (&field);
    for (const auto* entry : widestEntries)
    {
        if (safe == nullptr || !field.isEnabled())
            break;
        if (!uitest::typeIntoValueEditor (field, field.getLocalBounds().getCentre().toFloat(), entry))
            break; // a field that types nothing (clicked, not typed)
        if (safe != nullptr)
            check (entry);
    }
    uitest::pumpFor (5);
    return found;
}

/** The same for a knob: its value text below the ring, drawn whole or cut. */
juce::StringArray knobMisfits (ui::SFZKnob& knob, const juce::String& where)
{
    juce::StringArray found;
    const auto check = [&] (const juce::String& typed)
    {
        const auto text = knob.getValueText();
        const auto room = knob.getLayout().valueText;
        if (ui::bodyFont (ui::findUiScale (knob)).getStringWidthFloat (text) > (float)room.getWidth() + 0.5f)
            found.add ("knob \"" + knob.getTitle() + "\" cuts \"" + text + "\" (typed " + typed + ") to " +
                       juce::String (room.getWidth()) + " px at " + where);
    };
    check ("nothing");
    juce::Component::SafePointer<juce::Component> safe (&knob);
    for (const auto* entry : widestEntries)
        if (safe != nullptr && knob.isEnabled() &&
            uitest::typeIntoValueEditor (knob.getSlider(), knob.getLocalBounds().getCentre().toFloat(), entry) &&
            safe != nullptr)
            check (entry);
    uitest::pumpFor (5);
    return found;
}

juce::StringArray valueMisfits (EditorTestRig& rig)
{
    juce::StringArray found;
    std::vector<juce::Component::SafePointer<juce::Component>> controls;
    forEachShown (*rig.editor, *rig.editor,
                  [&] (juce::Component& c)
                  {
                      if (dynamic_cast<ui::EnvelopeParameterControl*> (&c) != nullptr ||
                          dynamic_cast<ui::SFZKnob*> (&c) != nullptr)
                          controls.emplace_back (&c);
                  });
    for (auto& control : controls)
        if (control != nullptr && shownWithin (*control, *rig.editor))
        {
            const auto where =
                rig.editor->getLocalArea (control->getParentComponent(), control->getBounds()).toString();
            if (auto* field = dynamic_cast<ui::EnvelopeParameterControl*> (control.getComponent()))
                found.addArray (fieldMisfits (*field, where));
            else if (auto* knob = dynamic_cast<ui::SFZKnob*> (control.getComponent()))
                found.addArray (knobMisfits (*knob, where));
        }
    return found;
}
} // namespace

// The envelope fields showed "A 200...", "R 869..." at 67 to 160 %: every field holds its longest values.
TEST (EditorTextFit, EveryValueFieldShowsItsLongestValues)
{
    for (const auto mode : { InstrumentPlaybackMode::Tone, InstrumentPlaybackMode::Drums })
    {
        EditorTestRig rig;
        juce::String error;
        const auto file = mode == InstrumentPlaybackMode::Tone ? rig.writeGroupedInstrument ("Tone") : rig.writeTwoLayerKit();
        ASSERT_TRUE (rig.processor.loadSfzFile (file, mode, &error, nullptr)) << error;
        rig.renderBlocks (2);
        rig.editor->refreshInstrumentView();
        // Every matrix row routed, so that its depth field is live and takes what is typed.
        for (const auto kind : { ui::EditorSectionKind::amp, ui::EditorSectionKind::filter, ui::EditorSectionKind::pitch })
        {
            auto& matrix = rig.editor->getMainView().getEditorPanel().getSection (kind)->getMatrixPanel()->getEditor();
            for (int row = 0; row < 6; ++row)
            {
                matrix.getSourceBox (row).setSelectedId (6, juce::sendNotificationSync); // ModWheel
                matrix.getDestinationBox (row).setSelectedId (matrix.getDestinationBox (row).getItemId (1),
                                                             juce::sendNotificationSync);
            }
        }
        for (const auto percent : { 67, 100, 160 })
        {
            SCOPED_TRACE (juce::String (mode == InstrumentPlaybackMode::Tone ? "tone " : "drums ") +
                          juce::String (percent));
            rig.editor->setInterfaceSizePercent (percent);
            uitest::pumpFor (20);
            auto wrong = valueMisfits (rig);

            // The effect slots' fields, with every effect chosen in one slot or another.
            ASSERT_TRUE (rig.invoke (ui::commands::showGroupFx));
            auto* rack = rig.editor->getMainView().getEditorPanel().getFxRack();
            ASSERT_NE (rack, nullptr);
            for (const auto firstType : { 1, 5 })
            {
                for (int slot = 0; slot < 4; ++slot)
                {
                    const auto type = (firstType + slot - 1) % (fx::numEffectTypes - 1) + 1;
                    rack->getSlot (slot).getChooser().setSelectedId (type + 1, juce::sendNotificationSync);
                }
                uitest::pumpFor (20);
                wrong.addArray (valueMisfits (rig));
            }
            ASSERT_TRUE (rig.invoke (ui::commands::showGroupFx));
            EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " misfits:\n" << wrong.joinIntoString ("\n");
        }
        uitest::closeOpenValueEditor();
    }
}
