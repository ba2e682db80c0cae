#include "Library/ReleaseVersions.h"

#include "Library/RegularFileAccess.h"
#include "Library/SfzLibraryArchive.h"

#include <limits>

namespace orvella::library
{
namespace
{
bool parsePart (const juce::String& text, int& value)
{
    if (text.isEmpty() || text.length() > 10 || !text.containsOnly ("0123456789"))
        return false;

    const auto number = text.getLargeIntValue();

    if (number > std::numeric_limits<int>::max())
        return false;

    value = (int)number;
    return true;
}

struct Version
{
    int major = 0, minor = 0, patch = 0;
};

bool parse (const juce::String& text, Version& version)
{
    return parseReleaseVersion (text, version.major, version.minor, version.patch);
}
} // namespace

bool parseReleaseVersion (const juce::String& text, int& major, int& minor, int& patch)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", {});

    return parts.size() == 3 && parsePart (parts[0], major) && parsePart (parts[1], minor) &&
           parsePart (parts[2], patch);
}

bool isNewerVersion (const juce::String& a, const juce::String& b)
{
    Version va, vb;

    if (!parse (a, va) || !parse (b, vb))
        return false;

    if (va.major != vb.major)
        return va.major > vb.major;

    if (va.minor != vb.minor)
        return va.minor > vb.minor;

    return va.patch > vb.patch;
}

ReleaseManifest parseReleaseManifest (const juce::String& text)
{
    constexpr juce::juce_wchar byteOrderMark = 0xfeff;
    auto body = text;

    if (body[0] == byteOrderMark)
        body = body.substring (1);

    if (body.length() > maxReleaseManifestCharacters)
        return {};

    while (body[0] == byteOrderMark)
        body = body.substring (1);

    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (body))
        if (line.trim().isNotEmpty())
            lines.add (line.trim());

    ReleaseManifest manifest;
    int unused = 0;

    if (lines.size() == 1 && parseReleaseVersion (lines[0], unused, unused, unused))
    {
        manifest.applicationVersion = lines[0];
        manifest.valid = true;
        return manifest;
    }

    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, " \t", {});
        parts.removeEmptyStrings();

        if (parts.size() < 2)
            return {};

        const auto version = parts[parts.size() - 1];
        parts.remove (parts.size() - 1);
        const auto name = parts.joinIntoString (" ").toLowerCase();

        if (!parseReleaseVersion (version, unused, unused, unused))
            return {};

        auto& slot = name == "sfz" ? manifest.applicationVersion : manifest.libraryVersion;

        if ((name != "sfz" && name != "library") || slot.isNotEmpty())
            return {};

        slot = version;
    }

    if (manifest.applicationVersion.isEmpty())
        return {};

    manifest.valid = true;
    return manifest;
}

juce::String readPackageReleaseVersion (const juce::File& package)
{
    RegularFileInputStream stream (package);

    if (!stream.openedOk())
        return {};

    const auto manifest = readPackageManifest (stream, stream.getTotalLength());
    const auto* root = manifest.getDynamicObject();

    if (root == nullptr || (int)root->getProperty ("version") != 1)
        return {};

    const auto release = root->getProperty ("releaseVersion").toString();
    int unused = 0;
    return parseReleaseVersion (release, unused, unused, unused) ? release : juce::String();
}
} // namespace orvella::library
