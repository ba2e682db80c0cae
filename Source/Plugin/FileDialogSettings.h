#pragma once

#include <juce_core/juce_core.h>

namespace orvella
{
/** Which chooser a remembered folder belongs to. */
enum class FileDialogPurpose
{
    open = 0,
    save,
    exportFile,
    library,
    locateSamples
};

/** The "FileDialogSettings" section: the folder each kind of chooser last went to, shared by every instance.
    Message thread. */
struct FileDialogSettings
{
    static constexpr const char* sectionName = "FileDialogSettings";

    /** Stores the file's folder (the file itself when it is a folder); an empty file stores nothing but the
        section is written all the same. The result is the settings store's. */
    static bool rememberFolder (FileDialogPurpose, const juce::File&);
    /** The remembered folder while it exists, else the Desktop, else the home folder (a Linux user may have
        no Desktop folder). */
    static juce::File getFolder (FileDialogPurpose);
    static juce::File fileInRememberedFolder (FileDialogPurpose, const juce::String& name);
    static const char* attributeName (FileDialogPurpose) noexcept;
    /** The Desktop while it exists, else the home folder. */
    static juce::File fallbackFolder();
};
} // namespace orvella
