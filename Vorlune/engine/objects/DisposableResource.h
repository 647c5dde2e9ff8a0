#pragma once

namespace Zividuz::Engine {

// Base of owned engine resources that are not gameplay objects: two-step disposal that runs
// once. Hold one in Owned<T> (or dispose it before destroying it): an undisposed resource
// then runs DisposeUnmanaged alone on destruction.
class DisposableResource {
public:
    DisposableResource() = default;
    virtual ~DisposableResource() = default;
    DisposableResource(const DisposableResource&) = delete;
    DisposableResource& operator=(const DisposableResource&) = delete;

    bool IsDisposed() const { return isDisposed; }
    void Dispose();
    void Dispose(bool disposeManaged);
    // The release on destruction; Owned's deleter calls it.
    void DisposeInFinalizer();

protected:
    virtual void DisposeManaged() {}
    virtual void DisposeUnmanaged() {}

private:
    bool isDisposed = false;
};

} // namespace Zividuz::Engine
