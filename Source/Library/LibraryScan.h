#pragma once

#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvella::library_scan
{
using library_settings::LibrarySettings;
using library_settings::ProgramChangeAddress;

/** One instrument of the library as the browser lists it. A plain value. */
struct LibraryRow
{
    int index = 1; // 1-based position in the current order
    ProgramChangeAddress programChange;
    bool hasProgramChange = false;
    juce::String path; // full path; package entries as package.getChildFile (entry)
    juce::String category;
    juce::String name;
    juce::String type; // "Drums", "Tone" or empty
    juce::String displayPath;
    juce::String key; // rooted library key
    double sizeMb = 0.0;
    int regions = 0;
    int samples = 0;
};

using CancelCheck = std::function<bool()>;

/** What reading a plain instrument file found. */
struct InstrumentCounts
{
    int regions = 0;
    int samples = 0;
    double sizeMb = 0.0;
    juce::String type; // "Drums", "Tone" or empty, as the file's own mark says
};

/** Reads a plain instrument's counts and type. The library layer cannot read SFZ; the layer above that
    can hands its reader in. A scan calls it (and its cancel check) from several threads at once, and a
    cancelled scan may return before a call ends. */
using InstrumentCounter = std::function<InstrumentCounts (const juce::File&, const CancelCheck&)>;

using ScanFunction = std::function<std::vector<LibraryRow> (const LibrarySettings&, const CancelCheck&)>;
using MetadataLoader = std::function<LibrarySettings (LibrarySettings)>;

/** The results of the newest scan, shared by the browser and its scan jobs. Only generation changes
    outside the mutex. */
struct LibraryScanState
{
    std::atomic<juce::int64> generation{ 0 };
    std::mutex mutex;
    juce::int64 completedGeneration = 0;
    std::vector<LibraryRow> rows;
    std::optional<LibrarySettings> loadedSettings;
    juce::File scannedStartupPatch;
    juce::StringArray scannedFileOrder;
    juce::String errorText;
};

inline constexpr const char* couldNotReadLibrary = "Could not read library.";

/** Two full paths name the same file: exact where file names are case-sensitive, else ignoring case. */
bool pathsMatch (const juce::String& a, const juce::String& b);

/** The text after the last "/" or "\", without its extension (a leading dot is kept). */
juce::String patchNameFromPath (const juce::String& path);

/** "/" and the file's path below the root with "/" separators. */
juce::String makeDisplayPath (const juce::File& root, const juce::File& file);

/** Normalised stored-order key -> position; the first occurrence of a key wins. */
std::map<juce::String, int> makeOrderPositions (const LibrarySettings& settings);

/** Rewrites the stored order from the rows: factory keys keep their stored order ahead, user keys
    follow in row order. */
void storeRowOrder (LibrarySettings& settings, const std::vector<LibraryRow>& rows);

/** Lists every instrument of the factory and user libraries, sorted by the stored order and then by
    name. readContents false opens no plain instrument file; otherwise the files are read on several
    threads, so the counter and isCancelled must be safe to call from any thread. Returns no rows once
    isCancelled says so, and then at once: reads under way end on their own threads, calling copies of
    the counter and isCancelled, so these must own what they use. Any thread. */
std::vector<LibraryRow> scanLibrary (const LibrarySettings& settings, bool readContents, const CancelCheck& isCancelled,
                                     const InstrumentCounter& counter = {});

/** One scan: what it was started with. The job holds its own reference to the state. */
struct LibraryScanJob
{
    std::shared_ptr<LibraryScanState> state;
    juce::int64 generation = 0;
    LibrarySettings settings;
    ScanFunction scanFunction;   // empty: scanLibrary with the counter
    InstrumentCounter counter;   // used by the default scan
    MetadataLoader loadMetadata; // empty: library_settings::loadMetadata
    bool reloadMetadata = false;
};

/** The body of a scan job: publishes into the state unless a newer generation began. Any thread. */
void runLibraryScanJob (const LibraryScanJob& job);

/** Takes a new generation, fills it into the job and queues the job on the shared pool. Returns the
    generation. */
juce::int64 startLibraryScan (LibraryScanJob job);

/** The process-wide pool the scans run on, deleted at shutdown after stopping its jobs. */
class LibraryScanPool final : private juce::DeletedAtShutdown
{
public:
    static LibraryScanPool& getInstance();

    void addJob (std::function<void()> job);

    ~LibraryScanPool() override;

private:
    LibraryScanPool();

    juce::ThreadPool pool;
    static std::atomic<LibraryScanPool*> instance;
    static juce::CriticalSection instanceLock;
};

/** The browser's side of its scans: starts them on the pool and takes the newest finished one over.
    Message thread; the jobs share only the state. Destroying it stops its running jobs. */
class LibraryScanner
{
public:
    explicit LibraryScanner (ScanFunction scanFunction = {}, InstrumentCounter counter = {},
                             MetadataLoader loadMetadata = {});
    ~LibraryScanner();

    /** Starts a scan of the settings; a reload request stays pending until a scan with reloaded
        metadata is taken over, so a newer refresh without one does not drop it. */
    void refresh (const LibrarySettings& settings, bool reloadMetadata);

    /** takeScanResults for the newest scan; ends scanning when it returns true. */
    bool takeResults (LibrarySettings& settings, std::vector<LibraryRow>& rows, juce::String& errorText);

    bool isScanning() const noexcept { return scanning; }
    bool isMetadataReloadPending() const noexcept { return metadataReloadPending; }
    const std::shared_ptr<LibraryScanState>& getState() const noexcept { return state; }

private:
    std::shared_ptr<LibraryScanState> state = std::make_shared<LibraryScanState>();
    ScanFunction scanFunction;
    InstrumentCounter counter;
    MetadataLoader loadMetadata;
    bool scanning = false;
    bool metadataReloadPending = false;
};

/** What the browser keeps of a taken-over scan. */
struct ScanTakeOver
{
    LibrarySettings& settings;
    std::vector<LibraryRow>& rows;
    juce::String& errorText;
    bool& metadataReloadPending;
};

/** Takes the newest finished scan over, keeping the browser's own options and any start-up instrument
    or order it changed while the scan ran. False when the newest scan has not finished. */
bool takeScanResults (LibraryScanState& state, ScanTakeOver target);
} // namespace orvella::library_scan
