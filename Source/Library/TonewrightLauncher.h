#pragma once

#include <juce_core/juce_core.h>

namespace orvella::desktop
{
/** The environment variable that names the Tonewright program when the preferences do not. */
inline constexpr const char* tonewrightEnvironmentVariable = "ORVELLA_TONEWRIGHT";

/** Tonewright, the companion sample editor: the program path from the preferences, else
    $ORVELLA_TONEWRIGHT, else "tonewright" on PATH; the first that is an executable file. An empty File
    when none is. */
juce::File findTonewrightExecutable (const juce::String& preferencePath);

/** What opening a file in Tonewright came to. */
enum TonewrightOpenResult
{
    tonewrightOpened = 0,
    tonewrightNotAnSfzFile = 1,
    tonewrightNotInstalled = 2,
    tonewrightStartFailed = 3
};

/** Starts Tonewright on an existing .sfz file, detached: its output goes nowhere, it outlives us and is
    never left a zombie, and a program that cannot be executed is a failed start. */
TonewrightOpenResult openInTonewright (const juce::File& sfzFile, const juce::String& preferencePath);

/** Starts a program with its arguments (no shell) as a detached process whose standard streams are
    /dev/null. False when it could not be executed. */
bool startDetachedProcess (const juce::StringArray& commandLine);

/** Where copies handed to Tonewright go: "Orvella/TonewrightExchange" in $XDG_CACHE_HOME (else ~/.cache);
    not created. */
juce::File getTonewrightExchangeFolder();
} // namespace orvella::desktop
