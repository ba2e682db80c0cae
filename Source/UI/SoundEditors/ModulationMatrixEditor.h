#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "../../Model/GroupSoundSettings.h"
#include "UI/Common/Palette.h"
#include "../Common/AccentComboBoxLookAndFeel.h"
#include "../Common/EnvelopeParameterControl.h"
#include "../Common/SFZPanel.h"
#include "ModulationVocabulary.h"

#include <array>
#include <functional>
#include <memory>

namespace orvella::ui
{
/** Six routes of one section: the group settings' matrix record. */
using ModulationRouteSet = GroupSoundSettings::EditorMatrix;

/** The six rows of a section's modulation matrix (source, depth, destination) with their headings.
    setRoutes loads silently; user edits raise onRoutingChange (choosers) and onRoutesChange (any route
    change). Message thread only. */
class ModulationMatrixEditor : public juce::Component
{
public:
    static constexpr int rowCount = 6;

    struct RowLayout
    {
        bool empty = true;
        juce::Rectangle<int> sourceHeader, depthHeader, destinationHeader;
        std::array<bool, rowCount> visible{};
        std::array<juce::Rectangle<int>, rowCount> source, depth, destination;
    };

    static RowLayout computeLayout (juce::Rectangle<int> bounds, float scale);

    explicit ModulationMatrixEditor (ModulationDestinationGroup);

    /** Its panel is the group readers meet; the cells carry their section, column and row. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    ~ModulationMatrixEditor() override;

    std::function<void()> onRoutingChange;
    std::function<void()> onRoutesChange;

    void setRoutes (const ModulationRouteSet&);
    ModulationRouteSet getRoutes() const;

    /** Held on the editor as SFZLookAndFeel::accentColourId and fieldAccentColourId; the rows take it from
        there, a switched-off row greys its own controls. */
    void setAccentColour (juce::Colour);
    /** Held on the editor as SFZLookAndFeel::controlTextColourId. */
    void setTextColour (juce::Colour);
    void setFilterIndex (int);
    int getFilterIndex() const noexcept { return filterIndex; }
    void setLfoAndKeySourcesEnabled (bool);
    bool areLfoAndKeySourcesEnabled() const noexcept { return lfoAndKeySources; }
    void setMixedDepthFlags (const std::array<bool, rowCount>&);
    void refreshDestinationBoxes();
    void updateRowStates();

    juce::ComboBox& getSourceBox (int row) { return *sourceBoxes[(size_t)row]; }
    juce::ComboBox& getDestinationBox (int row) { return *destinationBoxes[(size_t)row]; }
    EnvelopeParameterControl& getDepthControl (int row) { return *depthControls[(size_t)row]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void mouseDown (const juce::MouseEvent&) override {}

private:
    void styleChoiceBox (juce::ComboBox&, bool active);
    void configureDepthControl (int row);
    void refreshDepthControl (int row);
    void sourceChanged (int row);
    void destinationChanged (int row);
    void depthChanged (int row, float value);

    ModulationDestinationGroup group;
    int filterIndex = 0;
    bool suppressed = false;
    bool lfoAndKeySources = true;
    AccentComboBoxLookAndFeel sourceLookAndFeel, destinationLookAndFeel;
    std::array<std::unique_ptr<TitledComboBox>, rowCount> sourceBoxes, destinationBoxes;
    std::array<std::unique_ptr<EnvelopeParameterControl>, rowCount> depthControls;
    std::array<float, rowCount> depths{ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    std::array<bool, rowCount> mixed{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixEditor)
};

/** The framed box holding one matrix editor. */
class ModulationMatrixPanel : public SFZPanel
{
public:
    ModulationMatrixPanel (juce::Colour accent, ModulationDestinationGroup);
    static std::unique_ptr<ModulationMatrixPanel> create (juce::Colour accent, ModulationDestinationGroup);

    ModulationMatrixEditor& getEditor() noexcept { return editor; }
    void setDimmed (bool);

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    ModulationMatrixEditor editor;
};
} // namespace orvella::ui
