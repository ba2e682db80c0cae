#pragma once

#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>

namespace orvella::library_settings
{
/** Fills the record's metadata from every metadata file that belongs to the library, in this order:
    the factory folder, its packages, the library path, the packages in it; then applies the
    library's overrides file (normally the folder's own metadata file; for a folder without one, an
    older file in "LibraryOverrides", whose content is then written into the folder). Recomputes the
    fingerprint. Lists and hashes every instrument: run it off the message thread where possible. */
LibrarySettings loadMetadata (LibrarySettings settings);

/** Applies an overrides element to the record's metadata: its scope decides which instruments it
    speaks for, its categories and program changes win, its order takes the places of the keys it
    lists, and it never touches factory instruments. */
void applyMetadataOverrides (LibrarySettings& settings, const juce::XmlElement& overrides);
} // namespace orvella::library_settings
