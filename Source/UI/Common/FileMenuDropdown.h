#pragma once

#include "UI/Common/DropdownLayouts.h"
#include "UI/Common/SfzDropdownMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace orvella::ui
{
/** The panel below the header's "File" button (message thread): file commands, with "New", "Import" and
    "Convert" opening fly-outs while the mouse rests on them. It only decides what is under the mouse, which
    submenu is open and which command a click invokes (by id, through the editor's command manager); its owner
    shows, places and hides it, and writes the state flags from the commands' states (repainting afterwards).
    Leaving an open submenu starts a 100 ms grace period. */
class FileMenuDropdown : public SfzDropdownMenu
{
public:
    enum Item
    {
        none = 0,
        newMenu = 1,
        newTone = 2,
        newDrums = 3,
        load = 4,
        importMenu = 5,
        importSoundFont = 6,
        importExs = 7,
        importKmp = 8,
        importDecentSampler = 9,
        importNki = 10,
        importX7u = 11,
        importX8u = 12,
        convertMenu = 13,
        convert = 14,
        save = 15,
        saveAs = 16,
        exportInstrument = 17,
        exportAs = 18
    };

    FileMenuDropdown();

    /** The command an item invokes; 0 for the submenu rows and empty space. */
    static juce::CommandID commandForItem (int item) noexcept;

    bool isDrums = false;        // the Convert item reads "To Tone", else "To Drums"
    bool convertEnabled = false; // "Convert" can open its submenu
    bool saveEnabled = true;
    bool exportEnabled = true;

    const FileMenuLayout& getLayout() const noexcept { return layout; }

    static int getIdealWidth (float scale);
    static int getIdealHeight (float scale);

    /** The item under a point, given the submenu open now (the hit test ignores saveEnabled and exportEnabled). */
    int getItemAt (juce::Point<int>) const;
    bool isSubmenuOpen() const override;
    juce::String getConvertText() const { return isDrums ? "To Tone" : "To Drums"; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::RectangleList<int> getShownArea() const override;

private:
    void updateReaderEntries();

    float layoutScale = 1.0f; // the scale the layout was built at, which paint draws at
    FileMenuLayout layout;
};
} // namespace orvella::ui
