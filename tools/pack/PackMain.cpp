#include "FactoryLibrary.h"
#include "PackageWriter.h"

#include "Library/SettingsFolders.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Package tool:
//   orvella-pack pack FOLDER OUT.sfzlib --id LIBRARY_ID [--release 1.0.0] [--name library]
//   orvella-pack factory SOUNDFONT.sf2 OUT_FOLDER [--licence FILE]   (Library.sfzlib and version.txt)
namespace
{
constexpr const char* usage = "usage: orvella-pack pack FOLDER OUT.sfzlib --id LIBRARY_ID [--release 1.0.0] "
                              "[--name library]\n"
                              "       orvella-pack factory SOUNDFONT.sf2 OUT_FOLDER [--licence FILE]\n"
                              "  pack makes every file below FOLDER an entry of the package and every .sfz file a\n"
                              "  patch; factory converts a General MIDI SoundFont into the factory library\n"
                              "  (Library.sfzlib and version.txt in OUT_FOLDER).\n"
                              "  --help prints this text, --version the version.\n";

juce::File argumentFile (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}

int pack (const juce::StringArray& args)
{
    orvella::pack::PackageOptions options;
    options.releaseVersion = "1.0.0";
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if ((arg == "--id" || arg == "--release" || arg == "--name") && i + 1 < args.size())
            (arg == "--id"        ? options.libraryId
             : arg == "--release" ? options.releaseVersion
                                  : options.name) = args[++i];
        else if (arg.startsWith ("--"))
            return (std::cerr << usage), 1;
        else
            files.add (arg);
    }

    if (files.size() != 2 || options.libraryId.isEmpty())
        return (std::cerr << usage), 1;

    options.folder = argumentFile (files[0]);
    options.output = argumentFile (files[1]);
    juce::String error;
    juce::StringArray warnings;
    const bool written = orvella::pack::writePackageFromFolder (options, error, &warnings);

    for (const auto& warning : warnings)
        std::cerr << warning << "\n";

    if (!written)
        return (std::cerr << error << "\n"), 2;

    return 0;
}

int factory (juce::StringArray args)
{
    juce::File licence;

    if (const int at = args.indexOf ("--licence"); at >= 0 && at + 1 < args.size())
    {
        licence = argumentFile (args[at + 1]);
        args.removeRange (at, 2);
    }

    if (args.size() != 2 || args.contains ("--licence"))
        return (std::cerr << usage), 1;

    // The import keeps nothing of the user's, but its settings lookups must not touch theirs either.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvella-pack-" + juce::Uuid().toString());
    scratch.createDirectory();
    orvella::library_settings::setApplicationDataFolderOverride (scratch);

    juce::String error;
    const bool built = orvella::pack::buildFactoryLibrary (argumentFile (args[0]), argumentFile (args[1]), error, licence);

    orvella::library_settings::setApplicationDataFolderOverride ({});
    scratch.deleteRecursively();

    if (!built)
        return (std::cerr << error << "\n"), 2;

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 2; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const juce::String command = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();

    if (command == "--help" || command == "-h")
        return (std::cout << usage), 0;

    if (command == "--version")
        return (std::cout << "orvella-pack " << ORVELLA_VERSION_STRING << "\n"), 0;

    if (command == "pack")
        return pack (args);

    if (command == "factory")
        return factory (args);

    std::cerr << usage;
    return 1;
}
