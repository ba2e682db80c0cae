#pragma once

#include "Document/SfzDocument.h"

namespace orvella::engine
{
/** Reduces a converted document to the sample map that imports carry: control sections keep
    "default_path", groups keep "group_label", regions keep their mapping and loop opcodes and are
    dropped without "sample"; global and unknown sections go. Kept opcodes keep order, repeats,
    values and lines. A document in the standard dialect keeps every section and opcode and loses
    only its regions without "sample". */
void removeRegionsWithoutSample (sfz::SfzDocument& document);

/** Deletes the files, in the order given; a folder only when it is empty by then. */
void removeWrittenFiles (const juce::StringArray& paths);
} // namespace orvella::engine
