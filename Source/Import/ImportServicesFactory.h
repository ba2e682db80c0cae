#pragma once

#include "Import/ImportPreparation.h"
#include "Samples/SampleStore.h"

namespace orvella::engine
{
/** The import steps run by the real compiler, the given sample store and the document's settings
    readers. The store must outlive the services and serve only the thread that runs the import. */
ImportServices makeImportServices (SampleStore& store);
} // namespace orvella::engine
