#pragma once

#include "Import/KontaktRecords.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::engine
{
struct KontaktLegacyLimits
{
    static constexpr size_t prefixBytes = 512;               // inflated before "<?xml" is looked for
    static constexpr size_t maxTextBytes = (size_t)64 << 20; // a candidate that inflates further is dropped

    // The whole search's work, so that a file of nothing but candidate headers is refused within seconds:
    // candidates handed to the inflater (random bytes of the largest accepted file give about 30,000) and
    // the bytes they inflate to in all.
    static constexpr size_t maxInflateAttempts = (size_t)1 << 16;
    static constexpr size_t maxInflatedBytes = 2 * maxTextBytes;
};

/** The first zlib stream of the bytes whose text is an XML document with the root "NiSS_Program". */
std::unique_ptr<juce::XmlElement> findLegacyKontaktXml (const void* data, size_t size);

/** The "value" of the element's "V" child named `name`, looked for under "Parameters" first; empty if none. */
juce::String getKontaktParameter (const juce::XmlElement& element, const juce::String& name);
double readKontaktNumber (const juce::XmlElement& element, const juce::String& name, double defaultValue);
int readKontaktInteger (const juce::XmlElement& element, const juce::String& name, int defaultValue);

/** The groups and zones of a "NiSS_Program" element; `fileBaseName` names an instrument without a name. */
KontaktInstrument readLegacyKontaktMap (const juce::XmlElement& program, const juce::String& fileBaseName);

namespace kontakt_texts
{
inline const juce::String noLegacyMap =
    "The Kontakt instrument does not contain a readable legacy group and zone sample map.";
}
} // namespace orvella::engine
