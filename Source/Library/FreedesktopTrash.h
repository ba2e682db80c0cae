#pragma once

#include <juce_core/juce_core.h>

namespace orvella::desktop
{
/** What a move to the Trash did, file by file, so the user can be told exactly. */
struct TrashResult
{
    juce::Array<juce::File> moved; // the original paths that are now in the Trash
    juce::Array<juce::File> failed;
    juce::String error; // the first failure's reason, empty when every file moved
};

/** The user's Trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. */
juce::File getTrashFolder();

/** Moves the files to the freedesktop Trash (files/ and info/ are created when missing): each gets a
    free name, its ".trashinfo" with the original path and the deletion time is written first, then the file
    is renamed in (copied and removed when it lives on another file system). A file that is missing or a
    folder is not moved. A failure leaves that file where it was. */
TrashResult moveToTrash (const juce::Array<juce::File>& files, const juce::File& trashFolder = getTrashFolder());

/** The "Path=" value: the absolute path, each byte outside the unreserved set and "/" percent-encoded. */
juce::String encodeTrashInfoPath (const juce::File& file);
} // namespace orvella::desktop
