#pragma once

#include "Model/MicrotuningScale.h"
#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Tuning/FileChooserLauncher.h"
#include "UI/Tuning/MicrotuningScaleKeyCell.h"

#include <array>
#include <functional>
#include <memory>

namespace orvella::ui
{
/** The microtuning page: reference key, built-in tunings, key map, twelve cents keys, Reset, and Scala
    import (.scl, .kbm) and export (.scl). It keeps its own copy of the instrument's scale; every user
    action builds a new scale, shows it and hands it to onScaleChanged. Message thread only. */
class MicrotuningScaleEditor : public SFZPanel
{
public:
    enum class ImportKind
    {
        SCL = 0,
        KBM = 1
    };

    MicrotuningScaleEditor();
    ~MicrotuningScaleEditor() override;

    std::function<void (const MicrotuningScale&)> onScaleChanged;
    /** Import and export results and errors. */
    std::function<void (const juce::String&)> onMessage;

    void setMicrotuningScale (const MicrotuningScale&, bool notify);
    const MicrotuningScale& getMicrotuningScale() const { return scale; }

    /** Replaces the file chooser launcher (tests install a recorder). */
    void setFileChooserLauncher (std::unique_ptr<FileChooserLauncher>);

    void openScaleFileChooser (ImportKind);
    void importScaleFile (const juce::File&, ImportKind);
    void exportSclFile();

    const juce::String& getScaleLabel() const { return scaleLabel; }
    const juce::String& getMapLabel() const { return mapLabel; }
    juce::ComboBox& getKeyChooser() { return keyChooser; }
    juce::ComboBox& getTuningChooser() { return tuningChooser; }
    juce::ComboBox& getMapChooser() { return mapChooser; }
    SfzHeaderCommandButton& getResetButton() { return resetButton; }
    SfzHeaderCommandButton& getImportSclButton() { return importSclButton; }
    SfzHeaderCommandButton& getImportKbmButton() { return importKbmButton; }
    SfzHeaderCommandButton& getExportSclButton() { return exportSclButton; }
    MicrotuningScaleKeyCell& getKeyCell (int pitchClass) { return *keyCells[(size_t)pitchClass]; }
    juce::Rectangle<int> getKeyboardArea() const { return keyboardArea; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void initialiseControls();
    void syncChoosersFromLabels();
    void showScaleInKeyCells();
    MicrotuningScale scaleFromKeyCells (int key) const;
    void applyKeyCellValues();
    int keyFromChooser() const;
    void keyChanged();
    void tuningChanged();
    void mapChanged();
    void resetClicked();
    void writeExport (const juce::File&);

    bool updating = false;
    int currentKey = 60;
    MicrotuningScale scale;
    juce::String scaleLabel{ "Equal" };
    juce::String mapLabel{ "Default" };
    juce::Label keyLabel, sclLabel, kbmLabel;
    juce::ComboBox keyChooser, tuningChooser, mapChooser;
    SfzHeaderCommandButton resetButton{ "Reset" };
    SfzHeaderCommandButton importSclButton{ "Import SCL" };
    SfzHeaderCommandButton importKbmButton{ "Import KBM" };
    SfzHeaderCommandButton exportSclButton{ "Export SCL" };
    AccentComboBoxLookAndFeel lookAndFeel;
    juce::Rectangle<int> keyboardArea;
    std::unique_ptr<FileChooserLauncher> launcher;
    std::array<std::unique_ptr<MicrotuningScaleKeyCell>, 12> keyCells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrotuningScaleEditor)
};

/** Steps consecutive keys through the scale's degrees from its key (the offsets as twelve degrees when
    it has none), into the per-note table. */
void applySequentialMap (MicrotuningScale&);

/** The page's texts. */
namespace tuning_texts
{
inline const juce::String exportFailed = "Could not export SCL.";
inline const juce::String importedScl = "Imported SCL: ";
inline const juce::String importedKbm = "Imported KBM: ";
inline const juce::String exportedScl = "Exported SCL: ";
} // namespace tuning_texts
} // namespace orvella::ui
