#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvella::ui
{
/** How a page asks for a file: one launcher per page, replaced by a recorder in tests. Callbacks come
    later on the message thread; the caller guards itself with a SafePointer. */
class FileChooserLauncher
{
public:
    enum class Mode
    {
        open,
        save
    };

    virtual ~FileChooserLauncher() = default;

    /** Asks for one file; onChosen gets it, or an empty File when the user cancels. Save mode does not ask
        about overwriting: the caller asks for the name it will really write. */
    virtual void chooseFile (Mode, const juce::String& title, const juce::String& patterns,
                             std::function<void (const juce::File&)> onChosen) = 0;

    /** Asks whether an existing file may be replaced. */
    virtual void confirmOverwrite (const juce::File&, std::function<void (bool)> onAnswer) = 0;
};

/** The desktop's file chooser and an alert window. */
std::unique_ptr<FileChooserLauncher> makeDesktopFileChooserLauncher();

/** "*.scl;*.SCL": each extension in lower and upper case, since Linux file names are case-sensitive. */
juce::String bothCasesPattern (const juce::String& extension);
} // namespace orvella::ui
