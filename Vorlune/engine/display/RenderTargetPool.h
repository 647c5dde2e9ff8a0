#pragma once
// Render targets by size for the pre-drawn graphics of a level's chambers: one inner pool per
// size (and preserve flag), each growing on demand and taking back what its users release.
#include "engine/objects/DisposableResource.h"
#include "engine/objects/ObjectPool.h"
#include "engine/objects/Owned.h"
#include "RenderTarget2D.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {

struct RenderResolution {
    int32_t width = 0;
    int32_t height = 0;
    // Part of the key only: targets of both kinds are made alike.
    bool preserveContent = false;
    friend bool operator==(const RenderResolution&, const RenderResolution&) = default;
};

struct RenderResolutionHash {
    std::size_t operator()(const RenderResolution& r) const
    {
        return (static_cast<std::size_t>(static_cast<uint32_t>(r.width)) * 16777619u) ^
               (static_cast<std::size_t>(static_cast<uint32_t>(r.height)) << 1) ^ (r.preserveContent ? 1u : 0u);
    }
};

class InnerPool;

// One handed-out target, valid until its user releases it.
class RenderTargetSlot final : public DisposableResource {
public:
    RenderTargetSlot(InnerPool& parentPool, std::unique_ptr<Framework::RenderTarget2D> renderTarget);
    Framework::RenderTarget2D* RenderTarget() const { return renderTarget.get(); }
    // The slot's position among its pool's slots in use; -1 while it is free.
    int PoolID() const { return poolID; }
    // Gives the slot back to its pool; a slot already given back is left alone.
    void Release();
    // Releases the render target itself.
    void Destroy();

private:
    friend class InnerPool;
    InnerPool* parentPool;
    std::unique_ptr<Framework::RenderTarget2D> renderTarget;
    int poolID = -1;
};

// The targets of one size.
class InnerPool final : public DisposableResource {
public:
    InnerPool(Framework::GraphicsDevice& device, RenderResolution resolution);
    const RenderResolution& Resolution() const { return resolution; }
    int Count() const { return pool.Count(); }
    int TotalCount() const { return pool.TotalCount(); }
    RenderTargetSlot& GetFree();
    void ReleaseTarget(RenderTargetSlot& slot);

protected:
    void DisposeManaged() override;

private:
    RenderResolution resolution;
    ObjectPool<RenderTargetSlot> pool{16};
    Framework::GraphicsDevice& device;
};

class RenderTargetPool final : public DisposableResource {
public:
    explicit RenderTargetPool(Framework::GraphicsDevice& device);
    RenderTargetSlot& GetRenderTexture(int width, int height, bool preserveContent);
    // The "Render target pool stats" block: each size's targets in use and made, and roughly
    // how much graphics memory they take.
    void PrintDiagnostics() const;

protected:
    void DisposeManaged() override;

private:
    Framework::GraphicsDevice& device;
    std::vector<Owned<InnerPool>> pools; // in creation order
    std::unordered_map<RenderResolution, InnerPool*, RenderResolutionHash> byResolution;
};

} // namespace Zividuz::Engine
