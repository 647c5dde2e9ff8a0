// The colour lookup: what it hands its shader, the dither texture's check, following reloads of
// its textures, and the slots its shader reads.
#include "PostfxGL.h"

#include "engine/display/LowResScreen.h"
#include "engine/errors/ArgumentException.h"
#include "postprocessing/LUT.h"

#include <numbers>

using namespace PostfxGL;
using namespace Zividuz::Postprocessing;

namespace {

// The effect is a member, built on the base fixture's host, so each test starts with a fresh one
// that has no table and no dither texture.
class Lut : public Postfx {
protected:
    // Runs before the effect and the base fixture's device and managers are destroyed, so the
    // effect can still let go of them in order.
    ~Lut() override { lut.Dispose(); }
    // Looked up anew on each call, so it reads whichever shader the effect holds at that moment.
    Framework::EffectParameter& Parameter(const char* name) { return *lut.Shader().Parameters()[name]; }
    TextureAssetPtr Watched(std::string_view path) { return hot.LoadWatched<Framework::Texture2D>(path); }

    LUT lut{host};
};

} // namespace

TEST_F(Lut, DitherTilesAndCameraOffsetFollowThePicture)
{
    EXPECT_EQ(lut.order, Engine::PostprocessingOrder::LUT);
    EXPECT_TRUE(lut.IsActive());
    // One tile of the 4 x 4 dither covers four pixels: 640 / 4 = 160 and 360 / 4 = 90. At 800 x
    // 480 the same sum gives 200 and 120.
    EXPECT_EQ(Parameter("DitherMultiplier").GetValueVector2(), Vector2(160, 90));
    lut.SetPixelResolution(800, 480);
    EXPECT_EQ(Parameter("DitherMultiplier").GetValueVector2(), Vector2(200, 120));
    // Back to the first size, as the camera offset below is divided by it while the host has no
    // screen.
    lut.SetPixelResolution(640, 360);
    // The low two bits of the offset, two's complement: -1 gives 3.
    lut.SetCameraOffset({-1, 5}, 0.0f);
    EXPECT_EQ(Parameter("CameraOffset").GetValueVector2(), Vector2(3.0f / 640, 1.0f / 360));
    // The screen's own size counts when there is a screen.
    Engine::LowResScreen screen(device, content, host);
    screen.UpdatePixelResolution(320, 180);
    host.screen = &screen;
    lut.SetCameraOffset({6, -6}, 0.0f);
    // The low two bits of 6 (binary 110) are 2, and those of -6 (ending in 010) are 2 as well, now
    // divided by the screen's 320 x 180.
    EXPECT_EQ(Parameter("CameraOffset").GetValueVector2(), Vector2(2.0f / 320, 2.0f / 180));
    screen.Dispose();
}

TEST_F(Lut, TheNormalIsTheNegatedCameraAngle)
{
    auto source = Filled(device, 4, 2, Color::Gray());
    auto destination = Target(device, 4, 2);
    lut.SetCameraOffset({0, 0}, std::numbers::pi_v<float> / 2);
    EXPECT_EQ(lut.CameraAngle(), -std::numbers::pi_v<float> / 2);
    lut.Render(device, batch, {0, 0, 4, 2}, *source, *destination);
    // The expected pair is the cosine and sine of -pi/2, that is (0, -1).
    const Vector2 normal = Parameter("Normal").GetValueVector2();
    // The float nearest to pi/2 is not exact, so its cosine is about 4e-8 away from zero and needs
    // a tolerance.
    EXPECT_NEAR(normal.X, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(normal.Y, -1.0f);
    // Slot 1 holds the table, where clamping keeps a read at the edge from wrapping round. Slot 2
    // holds the dither, which has to wrap to repeat across the picture.
    EXPECT_EQ(device.SamplerStates()[1], Framework::SamplerState::PointClamp());
    EXPECT_EQ(device.SamplerStates()[2], Framework::SamplerState::PointWrap());
}

TEST_F(Lut, ADitherTextureOfAnotherSizeIsRefusedAndTheOldOneStays)
{
    lut.SetDitherTexture(Watched(LUT::ditherTexturePath));
    const Framework::Texture2D* dither = Parameter("Dither").GetValueTexture2D();
    ASSERT_NE(dither, nullptr);
    Framework::Texture2D big(device, 8, 8);
    // A second asset for the same path; pointing it at the 8 x 8 texture does not touch the asset
    // the effect already holds.
    auto wrong = Watched(LUT::ditherTexturePath);
    wrong->SetAsset(big);
    try {
        lut.SetDitherTexture(std::move(wrong));
        FAIL() << "an 8 x 8 dither texture was taken";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Wrong dither texture's dimensions. Expected 4x4, got 8x8.");
    }
    EXPECT_EQ(Parameter("Dither").GetValueTexture2D(), dither);
    ASSERT_NE(lut.DitherTexture(), nullptr);
    // The refused asset is held but not followed: its reloads change nothing.
    lut.DitherTexture()->RaiseHotReload();
    EXPECT_EQ(Parameter("Dither").GetValueTexture2D(), dither);
}

TEST_F(Lut, TheTablesReloadsAreFollowedUntilItIsTakenAway)
{
    lut.SetTexture(Watched(LUT::lutTexturePath));
    // The effect owns the asset once it has been moved in, so the test keeps a plain pointer,
    // valid until the next SetTexture.
    TextureAsset* asset = lut.Texture();
    const Framework::Texture2D* table = Parameter("LUT").GetValueTexture2D();
    EXPECT_EQ(table, &asset->Asset());
    Framework::Texture2D replacement(device, 1024, 32);
    asset->SetAsset(replacement);
    asset->RaiseHotReload();
    EXPECT_EQ(Parameter("LUT").GetValueTexture2D(), &replacement);

    auto kept = Watched(LUT::lutTexturePath);
    // Redirecting the first asset changed that asset alone; a new one for the same path still
    // gives the content's table.
    EXPECT_EQ(&kept->Asset(), table);
    lut.SetTexture(std::move(kept));
    // Taking the asset away does not clear the shader's parameter, so the shader goes on reading
    // the table set just before.
    lut.SetTexture(nullptr);
    EXPECT_EQ(lut.Texture(), nullptr);
    EXPECT_EQ(Parameter("LUT").GetValueTexture2D(), table) << "the last table stays";
}

TEST_F(Lut, TheShaderReadsTheTableAndTheDitherFromTheirSlots)
{
    // A table that inverts every colour, and a dither that never rounds up.
    Framework::Texture2D inverted(device, 1024, 32);
    std::vector<Color> entries;
    // The order of the loops is the table's layout: green picks the row, blue one of 32 blocks
    // side by side, and red the column in that block. The entry for (r, g, b) is at x = b * 32 +
    // r, y = g, which makes 1024 x 32.
    for (int g = 0; g < 32; ++g)
        for (int b = 0; b < 32; ++b)
            for (int r = 0; r < 32; ++r) {
                // Spreads 0 to 31 over 255 to 0, rounded to the nearest: level 0 gives 255, level
                // 8 gives 255 - 2055 / 31 = 255 - 66 = 189, and level 31 gives 0.
                auto level = [](int i) { return static_cast<uint8_t>(255 - (i * 255 + 15) / 31); };
                entries.emplace_back(level(r), level(g), level(b), 255);
            }
    inverted.SetData(std::span<const Color>(entries));
    Framework::Texture2D never(device, 4, 4);
    never.SetData(std::span<const Color>(std::vector<Color>(16, Color::White())));
    auto table = Watched(LUT::lutTexturePath);
    table->SetAsset(inverted);
    auto dither = Watched(LUT::ditherTexturePath);
    dither->SetAsset(never);
    lut.SetTexture(std::move(table));
    lut.SetDitherTexture(std::move(dither));

    auto source = Filled(device, 4, 2, Color(0, 255, 66, 255)); // 66 = 8 steps and a bit
    auto destination = Target(device, 4, 2);
    lut.Render(device, batch, {0, 0, 4, 2}, *source, *destination);
    // Blue 66 is level 8 and a little: the dither keeps it at 8, which the table turns into 189.
    EXPECT_EQ(Graphics::GLTesting::Read(*destination), std::vector<Color>(8, Color(255, 0, 189, 255)));
    EXPECT_EQ(device.Textures()[1], &inverted);
    EXPECT_EQ(device.Textures()[2], &never);
}
