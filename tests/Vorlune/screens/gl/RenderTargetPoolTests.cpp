/*
 * Checks that render targets and intermediate textures are handed out again instead of being made
 * anew. A slot is requested by size and preserve flag, gets an index among the slots in use, and
 * goes back through its own Release, which may move another slot's index. Intermediate textures
 * are not returned one by one: EndFrame makes them available together. Each fixture test has its
 * own game, device and pool.
 */
#include "ScreensGL.h"
#include "engine/display/IntermediateTexturePool.h"
#include "engine/display/RenderTargetPool.h"

#include <set>

using namespace Zividuz::Engine;
using ScreensGL::DeviceGame;

namespace {

struct Pools : ::testing::Test {
    DeviceGame game;
    RenderTargetPool pool{game.GraphicsDevice()};
    // This body runs before the members are destroyed, so the targets go while the device of
    // `game` still exists. DisposingReleasesEveryTarget has already disposed the pool by then, so
    // Dispose must bear a second call.
    ~Pools() override { pool.Dispose(); }
};

} // namespace

TEST_F(Pools, ReleasedTargetsComeBackBeforeNewOnesAreMade)
{
    RenderTargetSlot& a = pool.GetRenderTexture(320, 192, false);
    RenderTargetSlot& b = pool.GetRenderTexture(320, 192, false);
    ASSERT_NE(a.RenderTarget(), b.RenderTarget());
    EXPECT_EQ(a.RenderTarget()->Width(), 320);
    EXPECT_EQ(a.RenderTarget()->Height(), 192);
    EXPECT_EQ(a.RenderTarget()->Format(), Framework::SurfaceFormat::Color);
    EXPECT_EQ(a.RenderTarget()->DepthStencilFormat(), Framework::DepthFormat::None);
    EXPECT_EQ(a.RenderTarget()->Usage(), Framework::RenderTargetUsage::PreserveContents);
    a.Release();
    EXPECT_EQ(&pool.GetRenderTexture(320, 192, false), &a);
    // The same size with the preserve flag is another pool.
    RenderTargetSlot& preserved = pool.GetRenderTexture(320, 192, true);
    EXPECT_NE(&preserved, &a);
    EXPECT_NE(&preserved, &b);
    // Index 0, although `b` and the reissued `a` are in use: indices count within one size and
    // flag.
    EXPECT_EQ(preserved.PoolID(), 0);
}

TEST_F(Pools, ReleaseSwapsTheLastSlotInUseIntoTheGap)
{
    RenderTargetSlot& first = pool.GetRenderTexture(64, 32, false);
    RenderTargetSlot& second = pool.GetRenderTexture(64, 32, false);
    RenderTargetSlot& third = pool.GetRenderTexture(64, 32, false);
    EXPECT_EQ(third.PoolID(), 2);
    // The slots hold 0, 1 and 2. Releasing index 0 moves the last one in use, `third`, from 2 to
    // 0, leaves `second` at 1 and marks `first` with -1.
    first.Release();
    EXPECT_EQ(third.PoolID(), 0);
    EXPECT_EQ(second.PoolID(), 1);
    EXPECT_EQ(first.PoolID(), -1);
    RenderTargetSlot& again = pool.GetRenderTexture(64, 32, false);
    EXPECT_EQ(&again, &first);
    // Two slots were in use before this request, so the reissued one is appended at 2 and does not
    // get its old 0 back.
    EXPECT_EQ(first.PoolID(), 2);
}

TEST_F(Pools, ASlotReleasedTwiceLeavesTheLiveSlotsAlone)
{
    RenderTargetSlot& first = pool.GetRenderTexture(64, 32, false);
    RenderTargetSlot& second = pool.GetRenderTexture(64, 32, false);
    first.Release();
    // `second` now stands where `first` stood; releasing `first` again must not free it.
    first.Release();
    EXPECT_EQ(second.PoolID(), 0);
    RenderTargetSlot& next = pool.GetRenderTexture(64, 32, false);
    EXPECT_EQ(&next, &first);
    // Both earlier slots are in use here, so a third is needed; getting `second` would mean the
    // double release had freed it.
    RenderTargetSlot& fresh = pool.GetRenderTexture(64, 32, false);
    EXPECT_NE(&fresh, &second);
    // A released slot of another size's pool is ignored too.
    RenderTargetSlot& other = pool.GetRenderTexture(32, 32, false);
    other.Release();
    other.Release();
    EXPECT_EQ(second.PoolID(), 0);
}

TEST_F(Pools, DiagnosticsCountTargetsAndApproximateTheirMemory)
{
    for (int i = 0; i < 3; ++i)
        pool.GetRenderTexture(640, 360, false);
    pool.GetRenderTexture(320, 192, true).Release();
    ScreensGL::OutLines out;
    pool.PrintDiagnostics();
    EXPECT_EQ(out.lines.at(0), "Render target pool stats");
    EXPECT_EQ(out.lines.at(1), " |- 640 x 360: used: 3 allocated: 3");
    EXPECT_EQ(out.lines.at(2), " |- 320 x 192: used: 0 allocated: 1");
    // 640 x 360 x 4 x 3 + 320 x 192 x 4 = 3,010,560 bytes: 2 MiB in whole numbers.
    EXPECT_EQ(out.lines.at(3), " |- Approx. pool size in VRAM [MiB]: 2");
}

TEST_F(Pools, DisposingReleasesEveryTarget)
{
    RenderTargetSlot& used = pool.GetRenderTexture(16, 16, false);
    RenderTargetSlot& released = pool.GetRenderTexture(16, 16, false);
    released.Release();
    pool.Dispose();
    EXPECT_EQ(used.RenderTarget(), nullptr);
    EXPECT_EQ(released.RenderTarget(), nullptr);
}

TEST(IntermediateTexturePool, TexturesAreReusedAfterTheFrameEnds)
{
    DeviceGame game;
    IntermediateTexturePool pool(game.GraphicsDevice());
    // A set drops duplicates, so three entries prove three different textures, and the later
    // comparison with `second` ignores the order of handing out.
    std::set<Framework::Texture2D*> first;
    for (int i = 0; i < 3; ++i)
        first.insert(&pool.Get());
    ASSERT_EQ(first.size(), 3u);
    for (auto* texture : first) {
        EXPECT_EQ(texture->Width(), 256);
        EXPECT_EQ(texture->Height(), 256);
        EXPECT_EQ(texture->LevelCount(), 1);
    }
    pool.EndFrame();
    std::set<Framework::Texture2D*> second;
    for (int i = 0; i < 3; ++i)
        second.insert(&pool.Get());
    EXPECT_EQ(second, first);
    // Within a frame nothing is handed out twice.
    EXPECT_EQ(first.count(&pool.Get()), 0u);
    pool.Dispose();
}
