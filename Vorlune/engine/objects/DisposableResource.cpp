/*
 * Runs the managed release when asked, then the unmanaged one, and skips both once a first run has
 * completed.
 */
#include "engine/objects/DisposableResource.h"

namespace Zividuz::Engine {

void DisposableResource::Dispose()
{
    Dispose(true);
}

void DisposableResource::Dispose(bool disposeManaged)
{
    if (isDisposed)
        return;
    if (disposeManaged)
        DisposeManaged();
    DisposeUnmanaged();
    isDisposed = true;
}

void DisposableResource::DisposeInFinalizer()
{
    Dispose(false);
}

} // namespace Zividuz::Engine
