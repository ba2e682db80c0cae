#include "UI/Editor/AboutText.h"

#include "Library/ReleaseVersions.h"

namespace orvella::ui
{
juce::String getProgramVersion()
{
#ifdef ORVELLA_VERSION_STRING
    return ORVELLA_VERSION_STRING;
#else
    return "1.0.0";
#endif
}

juce::String describeLibraryVersion (const juce::File& package)
{
    if (!package.existsAsFile())
        return "Not installed";

    const auto version = library::readPackageReleaseVersion (package);
    return version.isNotEmpty() ? version : juce::String ("Unknown (unversioned library)");
}

const char* const standaloneHelpText =
    "usage: orvella [FILE]\n"
    "  Starts the Orvella sampler and editor. FILE opens an instrument: an SFZ file, a .sfzlib\n"
    "  package (its first instrument), or an instrument of another sampler, imported\n"
    "  (.sf2, .exs, .kmp, .nki, .dspreset, .dslibrary, .x7u, .x8u).\n"
    "  --help       prints this text and exits\n"
    "  --version    prints the version and exits\n"
    "  Settings are kept in $XDG_CONFIG_HOME/Orvella (~/.config/Orvella), the installed factory\n"
    "  library in $XDG_DATA_HOME/Orvella (~/.local/share/Orvella).\n";

const char* const noDisplayMessage =
    "orvella: there is no display to open the window on (DISPLAY is not set, or its X server cannot be "
    "reached)\n";

juce::String makeAboutMessage (const juce::String& libraryVersionText)
{
    return "Orvella\n\nVersion " + getProgramVersion() + "\nLibrary: " + libraryVersionText +
           "\n\n"
           "A sampler instrument and SFZ editor by " ORVELLA_VENDOR_NAME "\n" ORVELLA_VENDOR_URL " - " ORVELLA_VENDOR_EMAIL "\n"
           "\n"
           "Orvella contains:\n"
           "JUCE 7 (GPL-3.0) and the VST3 SDK it includes (GPL-3.0), as Debian ships them\n"
           "Montserrat and Bitcount Grid fonts (SIL Open Font License 1.1)\n"
           "nlohmann/json (MIT), Eigen (MPL-2.0)\n"
           "FLAC and Ogg Vorbis codecs (BSD-3-Clause), zlib (zlib licence)\n"
           "\n"
           "The licence texts come with their Debian packages (/usr/share/doc); the fonts'\n"
           "are in the source folder beside them (Resources/Fonts).";
}
} // namespace orvella::ui
