// Bloom and fog: the pyramid follows the pixel resolution, the blur passes, and the composition
// reads the fog, the light and the unblurred picture from their slots.
#include "PostfxGL.h"

#include "postprocessing/BloomFog.h"

using namespace PostfxGL;
using namespace Zividuz::Postprocessing;

namespace {

class Bloom : public Postfx {
protected:
    // Runs before the Postfx part of the fixture is torn down, while the host and device it offers
    // still exist.
    ~Bloom() override { bloom.Dispose(); }
    static std::pair<int, int> Size(const RenderTarget2D* t) { return {t->Width(), t->Height()}; }

    BloomFog bloom{host};
};

} // namespace

TEST_F(Bloom, ThePyramidHalvesAndQuartersTheResolutionAndIsRemadeOnlyOnAChange)
{
    EXPECT_EQ(bloom.order, Engine::PostprocessingOrder::PRE_UI);
    EXPECT_TRUE(bloom.IsActive());
    EXPECT_EQ(Size(bloom.Level1()), std::make_pair(640, 360));
    EXPECT_EQ(Size(bloom.Level2()), std::make_pair(320, 180));
    EXPECT_EQ(Size(bloom.Level3()), std::make_pair(160, 90));
    // The address stands for identity: an update at the same size must keep the target.
    const RenderTarget2D* first = bloom.Level1();
    bloom.UpdateRenderTargetResolutions();
    EXPECT_EQ(bloom.Level1(), first);
    // The division is in whole numbers: 641 / 2 = 320 and 641 / 4 = 160, 361 / 2 = 180 and 361 / 4
    // = 90. Only the first level shows the new size.
    host.width = 641;
    host.height = 361;
    EXPECT_EQ(bloom.Level1(), first) << "lazily, at the next pass";
    bloom.UpdateRenderTargetResolutions();
    EXPECT_EQ(Size(bloom.Level1()), std::make_pair(641, 361));
    EXPECT_EQ(Size(bloom.Level2()), std::make_pair(320, 180));
    EXPECT_EQ(Size(bloom.Level3()), std::make_pair(160, 90));
}

TEST_F(Bloom, ABlurPassGivesItsShaderOneTexelOfTheTargetItIsSizedFor)
{
    auto source = Filled(device, 640, 360, Color::White());
    bloom.ApplyBloom(device, batch, *bloom.Level2(), *bloom.Level3(), bloom.Bloom().Asset(), *bloom.Level3());
    // Level 3 is 160 by 90 and the input, level 2, is 320 by 180, so the texel must not be taken
    // from the input.
    EXPECT_EQ(bloom.Bloom().Asset().Parameters()["InvTexel"]->GetValueVector2(), Vector2(1.0f / 160, 1.0f / 90));
}

TEST_F(Bloom, TheCompositionReadsEachInputFromItsSlotAndLeavesTheSourceUnbound)
{
    host.width = 8;
    host.height = 4;
    // A half-float light map: red lit at twice full, green at full, blue at half.
    auto light = std::make_unique<RenderTarget2D>(device, 8, 4, false, Framework::SurfaceFormat::HalfVector4,
                                                  Framework::DepthFormat::Depth16, 0,
                                                  Framework::RenderTargetUsage::PreserveContents);
    device.SetRenderTarget(light.get());
    // The clear takes a Vector4, since the bytes of a Color cannot hold the 2.0 for red.
    device.Clear(Framework::ClearOptions::Target, Framework::Vector4(2.0f, 1.0f, 0.5f, 1.0f), 1.0f, 0);
    // The light map has to be released as a target before the composition can sample it.
    device.SetRenderTarget(nullptr);
    auto fog = Filled(device, 8, 4, Color(0, 0, 64, 64));
    host.light = light.get();
    host.fog = fog.get();
    auto source = Target(device, 8, 4);
    Upload(*source);
    auto destination = Target(device, 8, 4);
    StandInCamera camera({0, 0}, 8, 4);
    host.camera = &camera;
    bloom.Render(device, batch, {0, 0, 8, 4}, *source, *destination);

    // The picture comes already lit: only light above full brightens it again (red doubles,
    // green and blue stay). The fog adds its colour and its alpha hides nothing. Nothing is
    // bright enough to bloom.
    std::vector<Color> expected;
    // Red 50, green 60, blue 70 becomes 100, 60, 134: red times its light of 2, green as it was,
    // blue not darkened by its light of 0.5 but raised by the fog's 64. The casts would wrap above
    // 255, so this needs a picture with red below 128 and blue below 192.
    for (Color c : Picture(8, 4))
        expected.emplace_back(static_cast<uint8_t>(c.R * 2), c.G, static_cast<uint8_t>(c.B + 64), 255);
    EXPECT_TRUE(Within(Graphics::GLTesting::Read(*destination), expected, 1));
    // A source left bound would be read and written at once if a later pass drew into it, so its
    // parameter and slot 3 must be empty. Fog and light may stay bound.
    EXPECT_EQ(bloom.BloomPost().Asset().Parameters()["ScreenTexture"]->GetValueTexture2D(), nullptr);
    EXPECT_EQ(device.Textures()[3], nullptr);
    EXPECT_EQ(device.Textures()[1], fog.get());
    EXPECT_EQ(device.Textures()[2], light.get());
    EXPECT_EQ(device.SamplerStates()[1], Framework::SamplerState::LinearWrap());
    EXPECT_EQ(device.SamplerStates()[3], Framework::SamplerState::PointWrap());
}

TEST_F(Bloom, BrightPartsBloomIntoTheirSurroundings)
{
    host.width = 32;
    host.height = 32;
    auto light = Filled(device, 32, 32, Color::White());
    auto fog = Filled(device, 32, 32, Color::Transparent());
    host.light = light.get();
    host.fog = fog.get();
    auto source = Target(device, 32, 32);
    auto inside = [](int x, int y) { return x >= 12 && x < 20 && y >= 12 && y < 20; };
    std::vector<Color> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.push_back(inside(x, y) ? Color::White() : Color::Black());
    source->SetData(std::span<const Color>(pixels));
    auto destination = Target(device, 32, 32);
    bloom.Render(device, batch, {0, 0, 32, 32}, *source, *destination);
    const std::vector<Color> out = Graphics::GLTesting::Read(*destination);
    EXPECT_EQ(out[16 * 32 + 16], Color::White()) << "the bright part itself";
    // Counts the pixels outside the square that were black in the source and are not any more. The
    // amount is left open, as long as there is some.
    int glow = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            glow += !inside(x, y) && out[static_cast<std::size_t>(y * 32 + x)].R > 0;
    EXPECT_GT(glow, 0) << "its glow around it";
    // The corner is 12 pixels from the square in both directions.
    EXPECT_EQ(out[0], Color::Black()) << "far away nothing";
}

TEST_F(Bloom, WithoutACameraTheDestinationIsNotClearedFirst)
{
    host.width = 4;
    host.height = 2;
    auto light = Filled(device, 4, 2, Color::White());
    auto fog = Filled(device, 4, 2, Color::Transparent());
    host.light = light.get();
    host.fog = fog.get();
    auto source = Filled(device, 4, 2, Color::Transparent());
    auto destination = Filled(device, 4, 2, Color::Red());
    // The source is transparent and nothing glows, so the red that was there must come through
    // unchanged.
    bloom.Render(device, batch, {0, 0, 4, 2}, *source, *destination);
    EXPECT_EQ(Graphics::GLTesting::Read(*destination), std::vector<Color>(8, Color::Red()));
    StandInCamera camera({0, 0}, 4, 2);
    // The same destination is still red, so black can only come from the clear that a camera
    // brings.
    host.camera = &camera;
    bloom.Render(device, batch, {0, 0, 4, 2}, *source, *destination);
    EXPECT_EQ(Graphics::GLTesting::Read(*destination), std::vector<Color>(8, Color::Black()));
}
