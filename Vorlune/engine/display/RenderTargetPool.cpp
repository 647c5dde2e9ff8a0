/*
 * Lends out render targets and takes them back for reuse. A request finds or makes the inner pool
 * for its key, and that pool gives a free slot or builds a new target. The slot remembers its pool
 * and its position there, so its release needs no search; whatever moves a slot within the pool
 * must therefore update poolID.
 */
#include "engine/display/RenderTargetPool.h"

#include "engine/output/Out.h"

namespace Zividuz::Engine {

RenderTargetSlot::RenderTargetSlot(InnerPool& parentPool, std::unique_ptr<Framework::RenderTarget2D> renderTarget)
    : parentPool(&parentPool), renderTarget(std::move(renderTarget))
{
}

void RenderTargetSlot::Release() { parentPool->ReleaseTarget(*this); }

void RenderTargetSlot::Destroy() { renderTarget.reset(); }

InnerPool::InnerPool(Framework::GraphicsDevice& device, RenderResolution resolution)
    : resolution(resolution), device(device)
{
}

RenderTargetSlot& InnerPool::GetFree()
{
    RenderTargetSlot* slot = nullptr;
    int index = 0;
    if (!pool.GetFree(slot, index)) {
        auto target = std::make_unique<Framework::RenderTarget2D>(
            device, resolution.width, resolution.height, false, Framework::SurfaceFormat::Color,
            Framework::DepthFormat::None, 0, Framework::RenderTargetUsage::PreserveContents);
        slot = pool.Add(MakeOwned<RenderTargetSlot>(*this, std::move(target)));
    }
    slot->poolID = index;
    return *slot;
}

void InnerPool::ReleaseTarget(RenderTargetSlot& slot)
{
    const int index = slot.poolID;
    // A slot given back twice keeps -1: its old position may hold a live slot by now.
    if (index < 0 || index >= pool.Count() || pool[index] != &slot)
        return;
    // ReturnToPool reports which slot now holds the freed position, and that slot must learn its
    // new index. The -1 is written last, so it wins should both be the same slot.
    RenderTargetSlot* takingPlace = nullptr;
    pool.ReturnToPool(index, takingPlace);
    takingPlace->poolID = index;
    slot.poolID = -1;
}

void InnerPool::DisposeManaged()
{
    // Runs to TotalCount, not Count, so free slots lose their targets too.
    for (int i = 0; i < pool.TotalCount(); ++i)
        pool[i]->Destroy();
}

RenderTargetPool::RenderTargetPool(Framework::GraphicsDevice& device) : device(device) {}

RenderTargetSlot& RenderTargetPool::GetRenderTexture(int width, int height, bool preserveContent)
{
    const RenderResolution key{width, height, preserveContent};
    auto found = byResolution.find(key);
    if (found == byResolution.end()) {
        pools.push_back(MakeOwned<InnerPool>(device, key));
        // The map only borrows the pointer; the pools vector owns the inner pool.
        found = byResolution.emplace(key, pools.back().get()).first;
    }
    return found->second->GetFree();
}

void RenderTargetPool::PrintDiagnostics() const
{
    Out::InitStart("Render target pool stats");
    int64_t bytes = 0;
    for (const auto& inner : pools) {
        const RenderResolution& r = inner->Resolution();
        Out::InitLine(std::to_string(r.width) + " x " + std::to_string(r.height), "used:", inner->Count(),
                      "allocated:", inner->TotalCount());
        // Four bytes a pixel: two targets of 1024 x 512 count as 4,194,304 bytes, or 4 MiB.
        // Starting from int64_t keeps the product from overflowing int.
        bytes += int64_t{r.width} * r.height * 4 * inner->TotalCount();
    }
    Out::InitLine("Approx. pool size in VRAM [MiB]", bytes / 1048576);
    Out::InitDone();
}

void RenderTargetPool::DisposeManaged()
{
    for (auto& inner : pools)
        if (!inner->IsDisposed())
            inner->Dispose();
}

} // namespace Zividuz::Engine
