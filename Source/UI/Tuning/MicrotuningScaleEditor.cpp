#include "UI/Tuning/MicrotuningScaleEditor.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "Model/BuiltInTunings.h"
#include "Model/ScalaFiles.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Tuning/MicrotuningPageLayout.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
const char* const pitchClassNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const juce::Colour accent = palette::pitchAccent;
const juce::Colour labelText = palette::mutedText;

} // namespace

void applySequentialMap (MicrotuningScale& s)
{
    auto& degrees = s.degreeCents;
    if (degrees.size() < 2)
        degrees = degreesFromOffsets (s.pitchClassCents);

    const int steps = std::max (1, (int)degrees.size() - 1);
    const double period = degrees.back();
    for (int n = 0; n < 128; ++n)
    {
        const int k = n - s.key;
        const int octave = (int)std::floor ((double)k / (double)steps);
        const int rest = k - octave * steps;
        s.noteCents[(size_t)n] = octave * period + degrees[(size_t)rest] - 100.0 * k;
    }
    s.perNote = true;
}

MicrotuningScaleEditor::MicrotuningScaleEditor()
    : SFZPanel (palette::editorPanelBackground, palette::glowOutline, palette::glowHighlight)
    , launcher (makeDesktopFileChooserLauncher())
{
    setPanelTitle ("Editor");
    showSecondaryTitle = false;
    enableGradientBackground();
    initialiseControls();
    repaint();
}

MicrotuningScaleEditor::~MicrotuningScaleEditor()
{
    keyChooser.setLookAndFeel (nullptr);
    tuningChooser.setLookAndFeel (nullptr);
    mapChooser.setLookAndFeel (nullptr);
}

void MicrotuningScaleEditor::initialiseControls()
{
    lookAndFeel.setAccentColour (accent);
    for (auto* chooser : { &keyChooser, &tuningChooser, &mapChooser })
        chooser->setLookAndFeel (&lookAndFeel);

    const std::pair<juce::Label*, const char*> labels[] = { { &keyLabel, "Key" },
                                                            { &sclLabel, "SCL" },
                                                            { &kbmLabel, "KBM" } };
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, labelText);
        addAndMakeVisible (*label);
    }

    for (int i = 0; i < 12; ++i)
        keyChooser.addItem (pitchClassNames[i], i + 1);
    keyChooser.setSelectedId (1, juce::dontSendNotification);
    keyChooser.onChange = [this] { keyChanged(); };
    addAndMakeVisible (keyChooser);

    for (const auto& tuning : getBuiltInTunings())
        if (tuning.id > 0 && juce::String (tuning.name).isNotEmpty())
            tuningChooser.addItem (tuning.name, tuning.id);
    tuningChooser.setSelectedId (1, juce::dontSendNotification);
    tuningChooser.onChange = [this] { tuningChanged(); };
    addAndMakeVisible (tuningChooser);

    mapChooser.addItem ("Default 12-key map", 1);
    mapChooser.addItem ("Sequential scale map", 2);
    mapChooser.setSelectedId (1, juce::dontSendNotification);
    mapChooser.onChange = [this] { mapChanged(); };
    addAndMakeVisible (mapChooser);

    resetButton.onClick = [this] { resetClicked(); };
    importSclButton.onClick = [this] { openScaleFileChooser (ImportKind::SCL); };
    importKbmButton.onClick = [this] { openScaleFileChooser (ImportKind::KBM); };
    exportSclButton.onClick = [this] { exportSclFile(); };
    for (auto* button : { &resetButton, &importSclButton, &importKbmButton, &exportSclButton })
        addAndMakeVisible (*button);

    for (int pc = 0; pc < 12; ++pc)
    {
        auto cell = std::make_unique<MicrotuningScaleKeyCell> (pitchClassNames[pc], isBlackPitchClass (pc));
        cell->onValueChange = [this] { applyKeyCellValues(); };
        addAndMakeVisible (*cell);
        keyCells[(size_t)pc] = std::move (cell);
    }
    for (int pc = 0; pc < 12; ++pc)
        if (isBlackPitchClass (pc))
            keyCells[(size_t)pc]->toFront (false);
}

void MicrotuningScaleEditor::setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> newLauncher)
{
    launcher = std::move (newLauncher);
}

int MicrotuningScaleEditor::keyFromChooser() const
{
    return 60 + juce::jlimit (1, 12, keyChooser.getSelectedId()) - 1;
}

void MicrotuningScaleEditor::setMicrotuningScale (const MicrotuningScale& newScale, bool notify)
{
    scale = newScale;
    if (scale.isActive() || !scale.degreeCents.empty())
    {
        if (scaleLabel == "Equal")
        {
            scaleLabel = "Custom";
            mapLabel = scale.perNote ? "Stored" : "Default";
        }
    }
    else
    {
        scaleLabel = "Equal";
        mapLabel = "Default";
    }

    repaint();
    syncChoosersFromLabels();
    {
        const juce::ScopedValueSetter<bool> quiet (updating, true);
        showScaleInKeyCells();
    }
    if (notify && onScaleChanged)
        onScaleChanged (scale);
}

void MicrotuningScaleEditor::syncChoosersFromLabels()
{
    const juce::ScopedValueSetter<bool> quiet (updating, true);

    const int id = scaleLabel == "Equal" ? 1 : findBuiltInTuningIdByName (scaleLabel);
    if (id > 0)
        tuningChooser.setSelectedId (id, juce::dontSendNotification);
    else
        tuningChooser.setText (scaleLabel, juce::dontSendNotification);

    if (mapLabel == "Default")
        mapChooser.setSelectedId (1, juce::dontSendNotification);
    else if (mapLabel == "Sequential")
        mapChooser.setSelectedId (2, juce::dontSendNotification);
    else
        mapChooser.setText (mapLabel, juce::dontSendNotification);
}

void MicrotuningScaleEditor::showScaleInKeyCells()
{
    const int pc = juce::jlimit (0, 127, scale.key) % 12;
    currentKey = 60 + pc;
    keyChooser.setSelectedId (pc + 1, juce::dontSendNotification);

    const bool inForce = scale.enabled && scale.isActive();
    for (int i = 0; i < 12; ++i)
    {
        const int d = (i - pc + 12) % 12;
        const double value = !scale.perNote ? scale.pitchClassCents[(size_t)d]
                                            : (inForce ? scale.noteCents[(size_t)(60 + pc + d)] : 0.0);
        keyCells[(size_t)i]->setValue (value, false);
    }
}

MicrotuningScale MicrotuningScaleEditor::scaleFromKeyCells (int key) const
{
    MicrotuningScale result;
    result.key = key;
    result.degreeCents = scale.degreeCents;
    const int pc = juce::jlimit (0, 127, key) % 12;
    for (int d = 0; d < 12; ++d)
        result.pitchClassCents[(size_t)d] = keyCells[(size_t)((pc + d) % 12)]->getValue();
    result.enabled = result.isActive();
    return result;
}

void MicrotuningScaleEditor::applyKeyCellValues()
{
    if (updating)
        return;
    scale = scaleFromKeyCells (keyFromChooser());
    scaleLabel = "Custom";
    mapLabel = "Default";
    repaint();
    syncChoosersFromLabels();
    if (onScaleChanged)
        onScaleChanged (scale);
}

void MicrotuningScaleEditor::keyChanged()
{
    if (updating)
        return;
    const int newKey = keyFromChooser();
    auto base = scale.isActive() && !scale.perNote ? scaleFromKeyCells (currentKey) : scale;
    base.key = newKey;
    setMicrotuningScale (base, true);
}

void MicrotuningScaleEditor::tuningChanged()
{
    if (updating)
        return;
    const auto tuning = findBuiltInTuning (tuningChooser.getSelectedId());
    if (!tuning.has_value())
        return;

    MicrotuningScale base;
    base.pitchClassCents = tuning->cents;
    base.degreeCents = tuning->degrees;
    base.key = keyFromChooser();
    const bool sequential = !tuning->degrees.empty() && tuning->degrees.size() != 13;
    if (sequential)
        applySequentialMap (base);
    base.enabled = base.isActive();

    scaleLabel = tuning->name;
    mapLabel = sequential ? "Sequential" : "Default";
    setMicrotuningScale (base, true);
}

void MicrotuningScaleEditor::mapChanged()
{
    if (updating)
        return;
    const int id = mapChooser.getSelectedId();
    if (id == 0)
        return;

    auto base = scale.perNote ? scaleFromKeyCells (currentKey) : scale;
    base.perNote = false;
    base.noteCents.fill (0.0);
    if (id == 2)
    {
        applySequentialMap (base);
        mapLabel = "Sequential";
    }
    else
        mapLabel = "Default";
    base.enabled = base.isActive();
    setMicrotuningScale (base, true);
}

void MicrotuningScaleEditor::resetClicked()
{
    MicrotuningScale base;
    base.key = keyFromChooser();
    scaleLabel = "Equal";
    mapLabel = "Default";
    setMicrotuningScale (base, true);
}

void MicrotuningScaleEditor::openScaleFileChooser (ImportKind kind)
{
    if (launcher == nullptr)
        return;
    const bool scl = kind == ImportKind::SCL;
    juce::Component::SafePointer<MicrotuningScaleEditor> safe (this);
    launcher->chooseFile (FileChooserLauncher::Mode::open, scl ? "Import SCL" : "Import KBM",
                          bothCasesPattern (scl ? "scl" : "kbm"),
                          [safe, kind] (const juce::File& file)
                          {
                              if (safe == nullptr || file.getFullPathName().isEmpty() || !file.existsAsFile())
                                  return;
                              safe->importScaleFile (file, kind);
                          });
}

void MicrotuningScaleEditor::importScaleFile (const juce::File& file, ImportKind kind)
{
    const auto result = kind == ImportKind::SCL ? readSclFile (file, scale) : readKbmFile (file, scale);
    if (result.error.isNotEmpty())
    {
        if (onMessage)
            onMessage (result.error);
        return;
    }

    const auto name = file.getFileNameWithoutExtension();
    if (kind == ImportKind::SCL)
    {
        scaleLabel = name;
        mapLabel = "Default";
    }
    else
        mapLabel = name;

    setMicrotuningScale (result.scale, true);
    if (onMessage)
        onMessage ((kind == ImportKind::SCL ? tuning_texts::importedScl : tuning_texts::importedKbm) +
                   file.getFileName());
}

void MicrotuningScaleEditor::exportSclFile()
{
    if (launcher == nullptr)
        return;
    juce::Component::SafePointer<MicrotuningScaleEditor> safe (this);
    launcher->chooseFile (FileChooserLauncher::Mode::save, "Export SCL", bothCasesPattern ("scl"),
                          [safe] (const juce::File& chosen)
                          {
                              if (safe == nullptr || chosen.getFullPathName().isEmpty())
                                  return;

                              // The overwrite question is asked for the name that is written, after ".scl" is added.
                              const auto file =
                                  chosen.hasFileExtension (".scl") ? chosen : chosen.withFileExtension (".scl");
                              if (!file.exists())
                              {
                                  safe->writeExport (file);
                                  return;
                              }
                              if (safe->launcher == nullptr)
                                  return;
                              safe->launcher->confirmOverwrite (file,
                                                                [safe, file] (bool replace)
                                                                {
                                                                    if (safe != nullptr && replace)
                                                                        safe->writeExport (file);
                                                                });
                          });
}

void MicrotuningScaleEditor::writeExport (const juce::File& file)
{
    juce::String error;
    const bool written = writeSclFile (file, scale, &error);
    if (!onMessage)
        return;
    if (written)
        onMessage (tuning_texts::exportedScl + file.getFileName());
    else
        onMessage (error.isNotEmpty() ? error : tuning_texts::exportFailed);
}

void MicrotuningScaleEditor::resized()
{
    const auto s = getScale();
    for (auto* label : { &keyLabel, &sclLabel, &kbmLabel })
        label->setFont (smallFont (s));
    const auto layout = computeMicrotuningPageLayout (getWidth(), getHeight(), s);
    keyLabel.setBounds (layout.keyLabel);
    keyChooser.setBounds (layout.keyChooser);
    resetButton.setBounds (layout.reset);
    keyboardArea = layout.keyboardArea;
    sclLabel.setBounds (layout.sclLabel);
    tuningChooser.setBounds (layout.tuningChooser);
    importSclButton.setBounds (layout.importScl);
    exportSclButton.setBounds (layout.exportScl);
    kbmLabel.setBounds (layout.kbmLabel);
    mapChooser.setBounds (layout.mapChooser);
    importKbmButton.setBounds (layout.importKbm);
    for (int pc = 0; pc < 12; ++pc)
    {
        keyCells[(size_t)pc]->setBounds (layout.keys[(size_t)pc]);
        if (isBlackPitchClass (pc))
            keyCells[(size_t)pc]->toFront (false);
    }
    repaint();
}

void MicrotuningScaleEditor::paint (juce::Graphics& g)
{
    SFZPanel::paint (g);

    const auto font = getTitleFont();
    const auto bold = font.boldened();
    const int h = roundHalfAwayFromZero (font.getHeight());
    const auto s = getScale();
    const int y1 = getTitleHeight() + roundHalfAwayFromZero (8.0 * s) + scaledLength (8.0f, s);
    const int y2 = y1 + roundHalfAwayFromZero (12.0 * s) + h;

    g.setColour (accent);
    auto drawLine = [&] (const juce::String& prefix, const juce::String& label, int y)
    {
        const float w1 = bold.getStringWidthFloat (prefix), w2 = font.getStringWidthFloat (label);
        const int x = roundHalfAwayFromZero (getWidth() / 2 - (w1 + w2) / 2.0f);
        g.setFont (bold);
        g.drawText (prefix, x, y, (int)std::ceil (w1), h, juce::Justification::centredLeft, false);
        g.setFont (font);
        g.drawText (label, roundHalfAwayFromZero (x + w1), y, (int)std::ceil (w2), h, juce::Justification::centredLeft,
                    false);
    };
    drawLine ("Scale: ", scaleLabel, y1);
    drawLine ("Map: ", mapLabel, y2);

    if (keyboardArea.getWidth() > 0 && keyboardArea.getHeight() > 0)
    {
        g.setColour (palette::keyCell::keyboardFrame);
        g.fillRoundedRectangle (keyboardArea.toFloat(), 8.0f);
        drawGlowBorder (g, keyboardArea.toFloat(), palette::glowOutline, palette::glowHighlight, 1.0f, 8.0f);
    }
}
} // namespace orvella::ui
