#include "ContentReaderRegistry.h"

namespace Framework {

// The framework's own asset types and their files.
void RegisterFrameworkContentReaders(ContentReaderRegistry& registry)
{
    (void)registry;
}

} // namespace Framework
