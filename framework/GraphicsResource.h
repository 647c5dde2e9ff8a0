#pragma once

namespace Framework {

class GraphicsDevice;

// Base of everything that owns OpenGL objects. Dispose (or destruction) releases them once;
// when the device goes first it releases every resource still alive, which then reports
// IsDisposed.
class GraphicsResource {
public:
    explicit GraphicsResource(GraphicsDevice& device);
    virtual ~GraphicsResource();
    GraphicsResource(const GraphicsResource&) = delete;
    GraphicsResource& operator=(const GraphicsResource&) = delete;

    GraphicsDevice& Device() const;
    bool IsDisposed() const { return disposed; }
    void Dispose();

protected:
    // Deletes the OpenGL objects; the context is current. Called at most once.
    virtual void ReleaseGL() = 0;

private:
    friend class GraphicsDevice;
    void DeviceLost();

    GraphicsDevice* device;
    bool disposed = false;
};

} // namespace Framework
