#pragma once

#include "Model/MicrotuningScale.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvella
{
namespace scala_texts
{
inline const juce::String sclTooFewLines = "SCL file does not contain enough scale degrees.";
inline const juce::String sclInvalidCount = "SCL file contains an invalid scale degree count.";
inline const juce::String sclEndedEarly = "SCL file ended before all scale degrees could be imported.";
inline const juce::String sclInvalidInterval = "SCL file contains an invalid interval.";
inline const juce::String kbmNoMiddleNote = "KBM file does not contain a middle note mapping.";
inline const juce::String kbmInvalidMiddleNote = "KBM file contains an invalid middle note.";
inline const juce::String kbmTooFewFields = "KBM file does not contain enough mapping fields.";
inline const juce::String kbmInvalidFields = "KBM file contains invalid mapping fields.";
inline const juce::String kbmNeedsScale = "Load an SCL scale before applying a KBM keyboard map.";
inline const juce::String sclNoExportFile = "No SCL export file was selected.";
inline const juce::String sclWriteFailed = "Could not write SCL file.";
} // namespace scala_texts

/** Real Scala files are a few KB; anything larger is not read at all. */
constexpr std::int64_t maxScalaFileBytes = 1024 * 1024;

/** A map that repeats after more keys than this is refused: 1024 covers every real layout. */
constexpr int maxKbmMapSize = 1024;

/** What a reader gives: the new scale, or the unchanged base scale and an error text. */
struct ScaleFileResult
{
    MicrotuningScale scale;
    juce::String error;
};

/** A keyboard map while it is applied. `mapping` holds one entry per map position. */
struct KbmMapping
{
    int middleNote = 60;
    int mapSize = 12;
    std::vector<std::optional<int>> mapping;
    std::vector<double> degrees;
    int formalOctaveDegree = 12;
};

/** A Scala scale: the twelve offsets (exactly twelve steps: each degree against equal temperament;
    otherwise the nearest degree to each semitone) and the degree list. The key stays the base's. */
ScaleFileResult readSclFile (const juce::File& file, const MicrotuningScale& base);

/** A Scala keyboard map laid over the base scale's degrees (or its offsets as twelve degrees),
    giving a per-note table in which the reference note sounds at the reference frequency. */
ScaleFileResult readKbmFile (const juce::File& file, const MicrotuningScale& base);

/** Writes the scale as Scala text (CR LF) through a temporary file beside the target. */
bool writeSclFile (const juce::File& file, const MicrotuningScale& scale, juce::String* error = nullptr);

/** The file's lines without comments ("!" to the end) and without empty lines. A missing file,
    a folder or a file above maxScalaFileBytes gives no lines. With a description line (a scale file), the
    first line that is not a comment is kept even when it is empty: it is the scale's description. */
juce::StringArray readScalaLines (const juce::File& file, bool firstLineIsDescription = false);

/** The first token, split at blanks and tabs with quotes keeping a stretch together. */
juce::String firstScalaToken (const juce::String& line);

/** A strict integer: the exact decimal text of a 32-bit int ("+5", "05", "5.0", "-0" are not). */
std::optional<int> parseScalaInteger (const juce::String& line);

/** Cents from a pitch as Scala writes it: a number with a point is cents ("701.955"), a slash makes a
    ratio ("3/2"), and a bare integer n is the ratio n/1 ("2" is an octave). Text after the number is
    ignored; text that is no number is 0 cents. Ratios with a part of 0 or less and non-finite values
    are none. */
std::optional<double> parseScalaInterval (const juce::String& line);

/** The degree list 0, v1 .. vN of meaningful lines, or none with the error text set. */
std::optional<std::vector<double>> parseSclDegrees (const juce::StringArray& lines, juce::String& error);

/** The cents of a note under a map, before the reference shift. */
double kbmNoteCents (const KbmMapping& mapping, int note);

/** "100.0" for whole numbers, else six decimals without trailing zeros: every line reads as cents. */
juce::String formatSclCents (double cents);
} // namespace orvella
