#include "Library/FreedesktopTrash.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orvella::desktop
{
namespace
{
juce::String deletionDate()
{
    // Local time without a zone, as the Trash format asks.
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
}

/** Creates the info file exclusively, so that two programs trashing at once never take the same name. */
bool reserveInfoFile (const juce::File& info, const juce::String& text)
{
    const auto fd = ::open (info.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;

    const auto utf8 = text.toStdString();
    const auto written = ::write (fd, utf8.data(), utf8.size());
    ::close (fd);

    if (written != (ssize_t)utf8.size())
    {
        info.deleteFile();
        return false;
    }
    return true;
}

bool copyThenRemove (const juce::File& source, const juce::File& target)
{
    if (!source.copyFileTo (target))
        return false;
    if (target.getSize() != source.getSize() || !source.deleteFile())
    {
        target.deleteFile();
        return false;
    }
    return true;
}
} // namespace

juce::File getTrashFolder()
{
    if (const char* dataHome = std::getenv ("XDG_DATA_HOME");
        dataHome != nullptr && juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String encodeTrashInfoPath (const juce::File& file)
{
    const auto utf8 = file.getFullPathName().toStdString();
    juce::String encoded;

    for (const auto byte : utf8)
    {
        const auto c = (unsigned char)byte;
        if ((c < 0x80 && juce::CharacterFunctions::isLetterOrDigit ((char)c)) || c == '/' || c == '-' || c == '.' ||
            c == '_' || c == '~')
            encoded << (char)c;
        else
            encoded << "%" << juce::String::toHexString ((int)c).paddedLeft ('0', 2).toUpperCase();
    }
    return encoded;
}

TrashResult moveToTrash (const juce::Array<juce::File>& files, const juce::File& trashFolder)
{
    TrashResult result;
    const auto filesFolder = trashFolder.getChildFile ("files");
    const auto infoFolder = trashFolder.getChildFile ("info");

    const auto fail = [&result] (const juce::File& file, const juce::String& reason)
    {
        result.failed.add (file);
        if (result.error.isEmpty())
            result.error = reason;
    };

    if (!filesFolder.createDirectory() || !infoFolder.createDirectory())
    {
        for (const auto& file : files)
            fail (file, "Could not create the Trash folder " + trashFolder.getFullPathName() + ".");
        return result;
    }

    for (const auto& file : files)
    {
        if (!file.existsAsFile())
        {
            fail (file, file.getFullPathName() + " does not exist.");
            continue;
        }

        const auto info =
            "[Trash Info]\nPath=" + encodeTrashInfoPath (file) + "\nDeletionDate=" + deletionDate() + "\n";
        const auto stem = file.getFileNameWithoutExtension();
        const auto extension = file.getFileExtension();

        bool done = false;
        for (int attempt = 1; attempt < 10000 && !done; ++attempt)
        {
            const auto name = attempt == 1 ? file.getFileName() : stem + "." + juce::String (attempt) + extension;
            const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
            const auto target = filesFolder.getChildFile (name);

            if (target.exists() || !reserveInfoFile (infoFile, info))
                continue;

            if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0 ||
                (errno == EXDEV && copyThenRemove (file, target)))
            {
                result.moved.add (file);
            }
            else
            {
                infoFile.deleteFile();
                fail (file, "Could not move " + file.getFullPathName() + " to the Trash.");
            }
            done = true;
        }

        if (!done)
            fail (file, "No free name in the Trash for " + file.getFileName() + ".");
    }

    return result;
}
} // namespace orvella::desktop
