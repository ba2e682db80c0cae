#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::desktop
{
/** Runs desktop programs. Every call takes the program and its arguments as a list and never goes
    through a shell, so a path can never become a command. Tests put a recorder in its place. */
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;

    /** Starts the program; true unless it failed to start or ended at once with a non-zero code. */
    virtual bool start (const juce::StringArray& commandLine) = 0;

    /** Runs the program to its end; its standard output, or nothing when it failed. */
    virtual std::optional<juce::String> run (const juce::StringArray& commandLine) = 0;
};

/** The launcher that runs real programs (juce::ChildProcess, argument list). */
ProgramLauncher& getSystemLauncher();

/** file:// URI with every byte outside the unreserved set and "/" percent-encoded. */
juce::String makeFileUri (const juce::File& file);

/** Opens the file in the user's default text editor (the text/plain default), else xdg-open. */
bool openInTextEditor (const juce::File& file, ProgramLauncher& launcher);

/** Asks the file manager to show the file selected, else opens its folder. A package entry shows its
    package. */
bool showFileLocation (const juce::File& file, ProgramLauncher& launcher);
/** Opens an http(s) page, or a file, with xdg-open; anything else is refused. */
bool openWithDesktop (const juce::String& addressOrPath, ProgramLauncher& launcher);
} // namespace orvella::desktop
