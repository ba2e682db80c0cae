#include "Library/LegacyFolderMove.h"

#include <cstdio>

namespace orvella::library_settings
{
namespace
{
const char* const makerFolderName = "Kelvane Audio";
const char* const locationFileNames[] = { "location.xml", "user-location.xml" };
const char* const movingSuffix = ".moving";

bool sameContent (const juce::File& a, const juce::File& b)
{
    return a.existsAsFile() && b.existsAsFile() && a.getSize() == b.getSize() && a.hasIdenticalContentTo (b);
}

juce::Array<juce::File> entriesOf (const juce::File& folder, int whatToLookFor)
{
    return folder.findChildFiles (whatToLookFor, false, "*", juce::File::FollowSymlinks::no);
}

// Removes the folder and the empty folders below it; a folder with anything in it stays.
void removeEmptyFolders (const juce::File& folder)
{
    if (!folder.isDirectory() || folder.isSymbolicLink())
        return;

    for (const auto& child : entriesOf (folder, juce::File::findDirectories))
        removeEmptyFolders (child);

    if (entriesOf (folder, juce::File::findFilesAndDirectories).isEmpty())
        folder.deleteFile();
}

bool renamed (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

class Mover
{
public:
    explicit Mover (LegacyFolderMoveReport& reportToFill)
        : report (reportToFill)
    {
    }

    void move (const juce::File& from, const juce::File& to)
    {
        if (from.isSymbolicLink() || from.existsAsFile())
            moveFile (from, to);
        else if (from.isDirectory())
            moveFolder (from, to);
    }

private:
    void moveFile (const juce::File& from, const juce::File& to)
    {
        const auto partial = to.getSiblingFile (to.getFileName() + movingSuffix);
        partial.deleteFile(); // left by a copy cut short

        if (to.exists() || to.isSymbolicLink())
        {
            if (sameContent (from, to) && from.deleteFile())
                ++report.moved;
            else
                report.keptBehind.add (from.getFullPathName());
            return;
        }

        if (!to.getParentDirectory().createDirectory())
            return (void) report.keptBehind.add (from.getFullPathName());

        if (renamed (from, to))
        {
            ++report.moved;
            return;
        }

        // Another file system: the copy only takes the real name once it is whole.
        if (from.copyFileTo (partial) && partial.moveFileTo (to) && from.deleteFile())
            ++report.moved;
        else
        {
            partial.deleteFile();
            report.keptBehind.add (from.getFullPathName());
        }
    }

    void moveFolder (const juce::File& from, const juce::File& to)
    {
        if (!to.exists() && !to.isSymbolicLink() && to.getParentDirectory().createDirectory() && renamed (from, to))
        {
            ++report.moved;
            return;
        }

        if (to.existsAsFile() || !to.createDirectory())
            return (void) report.keptBehind.add (from.getFullPathName());

        for (const auto& child : entriesOf (from, juce::File::findFilesAndDirectories))
            move (child, to.getChildFile (child.getFileName()));

        removeEmptyFolders (from);
    }

    LegacyFolderMoveReport& report;
};

juce::File targetOf (const juce::File& entry, const juce::File& settingsFolder, const juce::File& libraryFolder,
                     const juce::File& cacheFolder)
{
    if (entry.existsAsFile() && entry.hasFileExtension ("sfzlib"))
        return libraryFolder.getChildFile (entry.getFileName());

    if (entry.isDirectory() && entry.getFileName() == "Temp")
        return cacheFolder.getChildFile (entry.getFileName());

    return settingsFolder.getChildFile (entry.getFileName());
}
} // namespace

juce::File getLegacyProductFolder (const juce::File& configHome)
{
    return configHome.getChildFile (makerFolderName).getChildFile ("Orvella");
}

LegacyFolderMoveReport moveLegacyFolders (const juce::File& configHome, const juce::File& settingsFolder,
                                          const juce::File& libraryFolder, const juce::File& cacheFolder)
{
    LegacyFolderMoveReport report;
    Mover mover (report);
    const auto maker = configHome.getChildFile (makerFolderName);
    const auto legacy = getLegacyProductFolder (configHome);

    if (legacy.isDirectory())
    {
        for (const auto& entry : entriesOf (legacy, juce::File::findFilesAndDirectories))
            mover.move (entry, targetOf (entry, settingsFolder, libraryFolder, cacheFolder));

        removeEmptyFolders (legacy);
    }

    const auto locations = maker.getChildFile ("Library");

    for (const auto* name : locationFileNames)
        if (locations.getChildFile (name).existsAsFile())
            mover.move (locations.getChildFile (name), settingsFolder.getChildFile ("Library").getChildFile (name));

    removeEmptyFolders (locations);

    if (maker.isDirectory() && entriesOf (maker, juce::File::findFilesAndDirectories).isEmpty())
        maker.deleteFile();

    for (const auto& kept : report.keptBehind)
        juce::Logger::writeToLog ("Orvella: kept " + kept + " in place: its new place already holds another file.");

    return report;
}
} // namespace orvella::library_settings
