#include "Import/KontaktLegacyReader.h"

#include "Import/ImportTextNumbers.h"
#include "Library/SafeXmlReader.h"

#include <limits>

namespace orvella::engine
{
namespace
{
bool isZlibHeader (std::uint8_t first, std::uint8_t second)
{
    return first == 0x78 && (second == 0x01 || second == 0x5e || second == 0x9c || second == 0xda);
}

/** What the search may still spend on inflating candidates. */
struct ScanBudget
{
    size_t attempts = KontaktLegacyLimits::maxInflateAttempts;
    size_t bytes = KontaktLegacyLimits::maxInflatedBytes;

    bool exhausted() const noexcept { return attempts == 0 || bytes == 0; }
};

/** False when the deflate block that starts a zlib stream cannot be valid, so that zlib would fail on it
    before producing a byte: a reserved block type, a stored block whose length is not followed by its
    complement, or a dynamic block with more length or distance codes than deflate has. */
bool firstBlockMayBeValid (const std::uint8_t* block, size_t available)
{
    if (available < 2)
        return false;

    const auto type = (block[0] >> 1) & 3;

    if (type == 3)
        return false;

    if (type == 0)
        return available >= 5 && (block[1] | (block[2] << 8)) == (~(block[3] | (block[4] << 8)) & 0xffff);

    if (type == 2)
        return (block[0] >> 3) <= 29 && (block[1] & 0x1f) <= 29;

    return true;
}

/** Inflates into `out` until the stream ends or fails (true), or `out` holds `limit` bytes or the budget
    is spent (false). */
bool inflateUpTo (juce::InputStream& stream, juce::MemoryOutputStream& out, size_t limit, ScanBudget& budget)
{
    char buffer[16384];

    while (out.getDataSize() < limit)
    {
        const auto wanted = (int)juce::jmin (sizeof (buffer), limit - out.getDataSize(), budget.bytes);
        if (wanted <= 0)
            return false;
        const auto got = stream.read (buffer, wanted);
        if (got <= 0)
            return true;
        out.write (buffer, (size_t)got);
        budget.bytes -= (size_t)got;
    }

    return false;
}

juce::String decodeText (const juce::MemoryOutputStream& out)
{
    return juce::String::createStringFromData (out.getData(), (int)out.getDataSize());
}

std::unique_ptr<juce::XmlElement> tryCandidate (const std::uint8_t* data, size_t size, ScanBudget& budget)
{
    // Most candidates are stray byte pairs: look at the start of the text before inflating the rest. A few
    // KiB of input always inflate to the prefix; the inflater copies no more of the file than it is given.
    {
        constexpr size_t prefixInputBytes = 4096;
        juce::MemoryInputStream source (data, juce::jmin (size, prefixInputBytes), false);
        juce::GZIPDecompressorInputStream zlib (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
        juce::MemoryOutputStream prefix;
        inflateUpTo (zlib, prefix, KontaktLegacyLimits::prefixBytes, budget);
        if (!decodeText (prefix).trimStart().startsWith ("<?xml"))
            return nullptr;
    }

    // Reads the file in place: no copy of the bytes behind the candidate. One byte past the cap tells a
    // text of exactly the cap from a longer one.
    juce::MemoryInputStream source (data, size, false);
    juce::GZIPDecompressorInputStream zlib (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream out;
    if (!inflateUpTo (zlib, out, KontaktLegacyLimits::maxTextBytes + 1, budget))
        return nullptr;

    auto root = library::parseSafeXml (decodeText (out));
    if (root == nullptr || !library::tagNameEquals (*root, "NiSS_Program"))
        return nullptr;
    return root;
}

juce::String findParameterAmong (const juce::XmlElement& parent, const juce::String& name, bool& found)
{
    for (auto* child : parent.getChildIterator())
    {
        if (library::tagNameEquals (*child, "V") && child->getStringAttribute ("name") == name &&
            child->hasAttribute ("name"))
        {
            found = true;
            return child->getStringAttribute ("value");
        }
    }
    return {};
}
} // namespace

std::unique_ptr<juce::XmlElement> findLegacyKontaktXml (const void* dataIn, size_t size)
{
    const auto* data = static_cast<const std::uint8_t*> (dataIn);
    if (data == nullptr || size < 3)
        return nullptr;

    ScanBudget budget;

    for (size_t i = 0; i + 2 < size && !budget.exhausted(); ++i)
    {
        if (!isZlibHeader (data[i], data[i + 1]) || !firstBlockMayBeValid (data + i + 2, size - i - 2))
            continue;

        --budget.attempts;
        if (auto root = tryCandidate (data + i, size - i, budget))
            return root;
    }

    return nullptr;
}

juce::String getKontaktParameter (const juce::XmlElement& element, const juce::String& name)
{
    bool found = false;

    if (auto* parameters = library::findFirstChild (element, "Parameters"))
    {
        auto value = findParameterAmong (*parameters, name, found);
        if (found)
            return value;
    }

    return findParameterAmong (element, name, found);
}

double readKontaktNumber (const juce::XmlElement& element, const juce::String& name, double defaultValue)
{
    const auto text = getKontaktParameter (element, name);
    return text.isEmpty() ? defaultValue : finiteNumber (text);
}

int readKontaktInteger (const juce::XmlElement& element, const juce::String& name, int defaultValue)
{
    const auto text = getKontaktParameter (element, name);
    return text.isEmpty() ? defaultValue : leadingInteger (text);
}

KontaktInstrument readLegacyKontaktMap (const juce::XmlElement& program, const juce::String& fileBaseName)
{
    KontaktInstrument instrument;
    instrument.name = (program.hasAttribute ("name") ? program.getStringAttribute ("name") : fileBaseName).trim();

    if (auto* groups = library::findFirstChild (program, "Groups"))
    {
        for (auto* element : groups->getChildIterator())
        {
            if (!library::tagNameEquals (*element, "NiSS_Group"))
                continue;

            KontaktGroup group;
            group.index = element->hasAttribute ("index") ? leadingInteger (element->getStringAttribute ("index"))
                                                          : (int)instrument.groups.size();
            group.name = element->getStringAttribute ("name").trim();
            if (group.name.isEmpty())
                group.name = "Group " + juce::String ((juce::int64)group.index + 1);
            group.volume = kontaktGainToDecibels (readKontaktNumber (*element, "volume", 1.0));
            group.pan = kontaktLegacyPanToSfz (readKontaktNumber (*element, "pan", 0.5));
            group.tune = kontaktRatioToCents (readKontaktNumber (*element, "tune", 1.0));
            instrument.groups.push_back (std::move (group));
        }
    }

    if (auto* zones = library::findFirstChild (program, "Zones"))
    {
        for (auto* element : zones->getChildIterator())
        {
            if (!library::tagNameEquals (*element, "NiSS_Zone"))
                continue;

            auto* sample = library::findFirstChild (*element, "Sample");
            const auto file = sample != nullptr ? getKontaktParameter (*sample, "file") : juce::String();
            if (file.isEmpty())
                continue;

            KontaktZone zone;
            zone.sampleFile = file;
            zone.groupIndex = leadingInteger (element->getStringAttribute ("groupIdx"));
            zone.lowKey = readKontaktInteger (*element, "lowKey", 0);
            zone.highKey = readKontaktInteger (*element, "highKey", 127);
            zone.lowVelocity = readKontaktInteger (*element, "lowVelocity", 0);
            zone.highVelocity = readKontaktInteger (*element, "highVelocity", 127);
            zone.rootKey = readKontaktInteger (*element, "rootKey", 60);

            const auto start = readKontaktInteger (*element, "sampleStart", -1);
            zone.sampleStart = start > 0 ? start : 0;
            const auto end = readKontaktInteger (*element, "sampleEnd", -1);
            if (end >= 0)
                zone.sampleEnd = end;

            zone.volume = kontaktGainToDecibels (readKontaktNumber (*element, "zoneVolume", 1.0));
            zone.pan = kontaktLegacyPanToSfz (readKontaktNumber (*element, "zonePan", 0.5));
            zone.tune = kontaktRatioToCents (readKontaktNumber (*element, "zoneTune", 1.0));

            auto* loops = library::findFirstChild (*element, "Loops");
            if (auto* loop = loops != nullptr ? library::findFirstChild (*loops, "Loop") : nullptr)
            {
                const auto length = readKontaktInteger (*loop, "loopLength", 0);
                const auto count = readKontaktInteger (*loop, "loopCount", 1);
                if (length > 0 && count == 0)
                {
                    zone.loopEnabled = true;
                    zone.loopStart = juce::jmax (0, readKontaktInteger (*loop, "loopStart", 0));
                    zone.loopEnd = (int)juce::jmin ((juce::int64)std::numeric_limits<int>::max(),
                                                    (juce::int64)zone.loopStart + length);
                }
            }

            instrument.zones.push_back (std::move (zone));
        }
    }

    if (instrument.groups.empty() || instrument.zones.empty())
        instrument.error = kontakt_texts::noLegacyMap;

    return instrument;
}
} // namespace orvella::engine
