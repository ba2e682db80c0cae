#include "Library/DesktopLauncher.h"

#include "Library/LibraryFileAccess.h"

namespace orvella::desktop
{
namespace
{
// Launcher tools hand over to the program and return quickly; a tool still running after this is
// taken as started.
constexpr int startWaitMs = 3000;

class SystemLauncher final : public ProgramLauncher
{
public:
    bool start (const juce::StringArray& commandLine) override
    {
        juce::ChildProcess process;

        if (commandLine.isEmpty() || !process.start (commandLine, 0))
            return false;

        if (!process.waitForProcessToFinish (startWaitMs))
            return true;

        return process.getExitCode() == 0;
    }

    std::optional<juce::String> run (const juce::StringArray& commandLine) override
    {
        juce::ChildProcess process;

        if (commandLine.isEmpty() || !process.start (commandLine, juce::ChildProcess::wantStdOut))
            return std::nullopt;

        const auto output = process.readAllProcessOutput();

        if (!process.waitForProcessToFinish (startWaitMs) || process.getExitCode() != 0)
            return std::nullopt;

        return output;
    }
};

/** A desktop entry id as xdg-mime prints it; anything else is not handed on. */
bool isDesktopId (const juce::String& id)
{
    return id.endsWith (".desktop") && id.length() <= 255 && !id.startsWith ("-") &&
           id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-");
}
} // namespace

ProgramLauncher& getSystemLauncher()
{
    static SystemLauncher launcher;
    return launcher;
}

juce::String makeFileUri (const juce::File& file)
{
    const auto utf8 = file.getFullPathName().toStdString();
    juce::String uri ("file://");

    for (const auto byte : utf8)
    {
        const auto c = (unsigned char)byte;

        if (juce::CharacterFunctions::isLetterOrDigit ((char)c) && c < 0x80)
            uri << (char)c;
        else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri << (char)c;
        else
            uri << "%" << juce::String::toHexString ((int)c).paddedLeft ('0', 2).toUpperCase();
    }

    return uri;
}

bool openInTextEditor (const juce::File& file, ProgramLauncher& launcher)
{
    const auto path = file.getFullPathName();

    if (!juce::File::isAbsolutePath (path) || !file.existsAsFile())
        return false;

    if (const auto id = launcher.run ({ "xdg-mime", "query", "default", "text/plain" }))
    {
        const auto desktopId = id->trim();

        if (isDesktopId (desktopId) && launcher.start ({ "gtk-launch", desktopId, path }))
            return true;
    }

    return launcher.start ({ "xdg-open", path });
}

bool showFileLocation (const juce::File& file, ProgramLauncher& launcher)
{
    auto target = file;
    juce::File package;
    juce::String entry;

    if (library::splitPackageEntryPath (file, package, entry))
        target = package;

    if (!juce::File::isAbsolutePath (target.getFullPathName()))
        return false;

    // The URI is percent-encoded, so it cannot close the quoted GVariant string.
    const auto items = "['" + makeFileUri (target) + "']";

    if (launcher.start ({ "gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                          "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems", items,
                          "" }))
        return true;

    const auto folder = target.isDirectory() ? target : target.getParentDirectory();
    return launcher.start ({ "xdg-open", folder.getFullPathName() });
}
bool openWithDesktop (const juce::String& addressOrPath, ProgramLauncher& launcher)
{
    // A leading "-" would be read as an option, so only absolute paths and web addresses go through.
    const auto isWebPage =
        addressOrPath.startsWithIgnoreCase ("https://") || addressOrPath.startsWithIgnoreCase ("http://");
    if (!isWebPage && !(juce::File::isAbsolutePath (addressOrPath) && juce::File (addressOrPath).exists()))
        return false;

    return launcher.start ({ "xdg-open", addressOrPath });
}
} // namespace orvella::desktop
