/*
 * Ties an OpenGL-owning object to its device: construction registers it, and ReleaseGL runs from
 * Dispose or DeviceLost, whichever comes first.
 */
#include "GraphicsResource.h"

#include "GraphicsDevice.h"
#include "GraphicsException.h"

namespace Framework {

GraphicsResource::GraphicsResource(GraphicsDevice& owner) : device(&owner)
{
    device->Register(this);
}

GraphicsResource::~GraphicsResource()
{
    // Derived destructors have released their objects; only the registration is left.
    if (device)
        device->Unregister(this);
}

GraphicsDevice& GraphicsResource::Device() const
{
    if (!device)
        throw GraphicsException("The graphics device of this resource is gone.");
    return *device;
}

void GraphicsResource::Dispose()
{
    if (disposed)
        return;
    // Set before ReleaseGL, so a nested call returns at once.
    disposed = true;
    if (device)
        ReleaseGL();
}

void GraphicsResource::DeviceLost()
{
    if (!disposed) {
        disposed = true;
        ReleaseGL();
    }
    // Cleared even if already disposed, so the later destructor skips Unregister and Device()
    // throws.
    device = nullptr;
}

} // namespace Framework
