// The possession in the real host: its screen effect on the low-resolution screen, the victim's
// picture drawn through the host's batches into its target, and the morph shader's assets.
#include "../../host/HostDoubles.h"
#include "CreatureGame.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "Texture2D.h"
#include "engine/configuration/HostSettings.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/display/LowResScreen.h"
#include "engine/time/FixedStepClock.h"
#include "engine/objects/Interface.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "postprocessing/ImpersonationFeedback.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

using namespace HostTest;
namespace Objects = Zividuz::Gameplay::Objects;
using Objects::PlayerImpersonation;
using Framework::Color;
using Framework::Vector2;

namespace {

using CreatureHostTesting::CreatureGame;

class SquareBrain;

// A body with a brain whose picture is a white 16 × 16 square around its centre.
class SquareBody : public Zividuz::Engine::GameObject {
public:
    SquareBody()
        : GameObject(Zividuz::Engine::Interface::HAS_BRAIN | Zividuz::Engine::Interface::HURTABLE |
                     Zividuz::Engine::Interface::CHARACTER)
    {
    }
    Objects::Components::Brain* get__HasBrain_Brain() override;
    Zividuz::Engine::Controller* get__HasBrain_AI() override { return nullptr; }
    void _Hurtable_Hurt(Zividuz::Engine::HurtType, GameObject*, float, Vector2, Vector2,
                        Zividuz::Physics::Body*) override
    {
    }
    bool get__Hurtable_IsDead() override { return false; }
    std::unique_ptr<SquareBrain> brain;
};

// One field answers each position question here, whatever interpolation factor is passed, so a
// test can compare the possession's results with an exact point. The box has no extent: both its
// corners are that same point.
class SquareBrain : public Objects::Components::Brain {
public:
    explicit SquareBrain(SquareBody& body) : Brain(body, 0, Zividuz::Engine::ControlsVariant::IMPERSONATION) {}
    bool IsImpersonableByTadpole() override { return true; }
    // Chooses the way EndImpersonation takes: true leads to the morph, which needs the victim's
    // picture, and false pulls the creature back.
    bool CanTransformInto() override { return transform; }
    Vector2 BowelPosition(float) override { return position; }
    Vector2 _Followable_Position(float) override { return position; }
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return {}; }
    Zividuz::Engine::AABB get__Followable_AABB() override { return {position.X, position.Y, position.X, position.Y}; }
    void DrawTransformation(Zividuz::Graphics::BatchManager& batches) override
    {
        batches.BeginPixel();
        // Sixteen rows around the origin rather than around position, since placing the picture is
        // left to the caller. The half pixel puts each line through the middle of its row: y = -8
        // draws at -7.5 and y = 7 at 7.5.
        for (int y = -8; y < 8; ++y)
            batches.PutLine(Vector2(-8, static_cast<float>(y) + 0.5f), Vector2(8, static_cast<float>(y) + 0.5f),
                            Color::White());
        batches.EndPixel();
    }
    Vector2 position;
    bool transform = true;
};

Objects::Components::Brain* SquareBody::get__HasBrain_Brain() { return brain.get(); }

std::vector<Color> Pixels(const Framework::RenderTarget2D& target)
{
    // GetData fills the buffer row by row, so it must already have room for the whole picture, and
    // the pixel (x, y) sits at y * width + x.
    std::vector<Color> pixels(static_cast<size_t>(target.Width() * target.Height()));
    target.GetData(std::span<Color>(pixels));
    return pixels;
}

// The box of the pixels with any alpha: left, top, right, bottom (exclusive).
std::array<int, 4> Covered(const Framework::RenderTarget2D& target)
{
    const std::vector<Color> pixels = Pixels(target);
    // The box starts inside out, so the first covered pixel sets all four sides: a lone pixel at
    // (5, 7) gives {5, 7, 6, 8}. A fully transparent picture keeps {width, height, 0, 0}.
    std::array<int, 4> box{target.Width(), target.Height(), 0, 0};
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            if (pixels[static_cast<size_t>(y * target.Width() + x)].A > 0)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    return box;
}

class PossessionGL : public testing::Test {
protected:
    // The host is only built here. Starting it waits for SetUp, because GoogleTest's fatal
    // assertions need a function returning void and cannot stand in a constructor.
    PossessionGL()
    {
        Zividuz::CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
    }
    // The game goes first because it was built on the host, then the host's content, then the
    // host. Doing this by hand also keeps body and its brain alive meanwhile: members are
    // destroyed in reverse order, so body would otherwise go before the game that took it as a
    // victim.
    ~PossessionGL() override
    {
        game.reset();
        host->UnloadContent();
        host.reset();
    }
    void SetUp() override
    {
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
        game = std::make_unique<CreatureGame>(*host, calls);
        ASSERT_TRUE(game->Load());
        player = (*game->players)[0];
        batches = host->Batches();
        ASSERT_NE(batches, nullptr);
        body.brain = std::make_unique<SquareBrain>(body);
        body.brain->position = player->CurrentPosition() + Vector2(40, 0);
    }
    PlayerImpersonation& Imp() { return game->players->Impersonation(); }

    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
    std::unique_ptr<CreatureGame> game;
    Objects::Zividuz* player = nullptr;
    Zividuz::Graphics::BatchManager* batches = nullptr;
    SquareBody body;
};

} // namespace

TEST_F(PossessionGL, TheScreenEffectFollowsThePossessionAndGreysThePictureBeyondTheRopesReach)
{
    Zividuz::Postprocessing::ImpersonationFeedback* feedback = Imp().FeedbackEffect();
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE(feedback->IsActive());
    Imp().Impersonate(&game->controller, &body, nullptr, false, false, true);
    EXPECT_EQ(feedback->LevelSweep().target, 1.0f);

    // The reach: 960 less the rope already laid plus the straight distance to the body.
    Zividuz::Engine::LowResScreen& screen = *host->LowRes();
    Framework::GraphicsDevice& device = *host->Device();
    // Each drawn frame lasts 1/60 s, as the host's loop scales it.
    host->Clock().ScaleFrame(166'666);
    // No game update runs in this loop, so the level can only climb through the drawing calls
    // themselves. The loop stops at full level and gives up after 90 frames, about 1.5 s.
    for (int frame = 0; frame < 90 && feedback->Level() < 1.0f; ++frame) {
        screen.Begin();
        device.Clear(Color(200, 40, 40));
        batches->BeginFastSpritePixel();
        game->players->DrawImpersonationBackground(*batches);
        batches->EndFastSpritePixel();
        screen.RenderPreUIPostprocessing(); // the skill feedback stage
    }
    ASSERT_FLOAT_EQ(feedback->Level(), 1.0f) << "the effect was scheduled and rendered every frame";
    EXPECT_EQ(feedback->position, player->Position(batches->lerp));
    // A straight rope exactly as long as the gap cancels out and leaves 960. Rope laid in a detour
    // costs reach: 100 px of it over a gap of 40 px leaves 900.
    const float reach = feedback->DistanceSweep().target;
    EXPECT_NEAR(reach, 960.0f - Imp().Bowel().totalLength +
                           Vector2::Distance(player->Position(batches->lerp), body.brain->position),
                1e-3f);

    // The last frame had the reach of most of the screen: its corner kept its red.
    const auto pixelAt = [&](int x, int y) {
        const Framework::RenderTarget2D& picture = *screen.CurrentBuffer();
        const std::vector<Color> pixels = Pixels(picture);
        // The creature may stand near an edge, so an offset point is pulled back onto the picture:
        // on one 480 px wide, column 550 reads column 479.
        x = std::clamp(x, 0, picture.Width() - 1);
        y = std::clamp(y, 0, picture.Height() - 1);
        return pixels[static_cast<size_t>(y * picture.Width() + x)];
    };
    const int cx = static_cast<int>(feedback->position.X), cy = static_cast<int>(feedback->position.Y);
    EXPECT_GT(pixelAt(cx + 300, cy + 300).R, 150);
    // A reach of 40 px: red near the creature, a dim grey beyond.
    screen.Begin();
    device.Clear(Color(200, 40, 40));
    // The distance is forced once the level has reached 1, and the effect is scheduled directly
    // instead of through DrawImpersonationBackground, so the manager cannot put its own reach back
    // before the pass.
    feedback->ResetDistance(40.0f);
    screen.SchedulePostprocessingEffect(*feedback);
    screen.RenderPreUIPostprocessing(); // the skill feedback stage
    // The first point lies at the effect's centre, well inside the 40 px; the second is up to 424
    // px away (300 across and 300 down), less where the clamp pulls it in.
    const Color near = pixelAt(cx, cy), far = pixelAt(cx + 300, cy + 300);
    EXPECT_GT(near.R, 150);
    EXPECT_LT(near.G, 80);
    EXPECT_LT(far.R, 80);
    EXPECT_NEAR(far.R, far.G, 3) << "no colour left";

    // Pulled back, not morphed: the reach starts again from nothing.
    body.brain->transform = false;
    Imp().EndImpersonation();
    EXPECT_EQ(feedback->LevelSweep().target, 0.0f);
    EXPECT_EQ(feedback->DistanceSweep().current, 0.0f);
}

TEST_F(PossessionGL, TheVictimsPictureIsItsBrainsDrawingCentredInTheTarget)
{
    Imp().Impersonate(&game->controller, &body, nullptr, false, false, true);
    Imp().EndImpersonation(); // the brain can be transformed into: the morph takes its picture
    ASSERT_EQ(Imp().CurrentMode(), PlayerImpersonation::Mode::MORPH_SQUEEZE);
    Framework::RenderTarget2D* picture = Imp().VictimPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 128);
    EXPECT_EQ(picture->Height(), 128);
    EXPECT_EQ(picture->DepthStencilFormat(), Framework::DepthFormat::Depth16);
    const std::array<int, 4> box = Covered(*picture);
    // The target's centre is 64, so the square's eight pixels to each side span 56 to 72, the far
    // edges exclusive.
    EXPECT_EQ(box, (std::array<int, 4>{56, 56, 72, 72}));
    EXPECT_EQ(Pixels(*picture)[64 * 128 + 64], Color::White());
    EXPECT_EQ(Imp().targetMorphPosition, body.brain->position);

    // In the squeeze the shader's progress is 0: the whole picture shows where the body was.
    Zividuz::Engine::LowResScreen& screen = *host->LowRes();
    screen.Begin();
    screen.ClearToBlack();
    // The view's origin is put at (0, 0), which lets the samples below use the body's world
    // position as a pixel position. The screen was cleared to black first, so light found there
    // comes from this drawing.
    batches->UpdateRenderData(Framework::Point(0, 0), 0.0f, 0.0, Framework::TimeSpan(166'667));
    batches->SetViewport(Framework::Rectangle(0, 0, screen.CurrentBuffer()->Width(), screen.CurrentBuffer()->Height()));
    batches->UpdateRenderTargetMatrix();
    game->players->Draw(*batches);
    Framework::Effect& morph = Imp().MorphAsset()->Asset();
    EXPECT_EQ(morph.Parameters()["Progress"]->GetValueSingle(), 0.0f);
    EXPECT_EQ(morph.Parameters()["Time"]->GetValueSingle(), 0.0f);
    const Framework::RenderTarget2D& shown = *screen.CurrentBuffer();
    const std::vector<Color> pixels = Pixels(shown);
    const Vector2 centre = body.brain->position; // no camera: world pixels are screen pixels
    const Color middle =
        pixels[static_cast<size_t>(static_cast<int>(centre.Y) * shown.Width() + static_cast<int>(centre.X))];
    EXPECT_GT(middle.R, 100) << "the square is drawn where the body was";
    // 20 px to the right is past the square's half width of 8 but within the picture's half width
    // of 64, so this samples the picture's transparent part and not the screen outside it.
    const Color beside =
        pixels[static_cast<size_t>(static_cast<int>(centre.Y) * shown.Width() + static_cast<int>(centre.X) + 20)];
    EXPECT_EQ(beside.R, 0) << "the picture's transparent rest adds nothing";
}

TEST_F(PossessionGL, TheMorphShaderGetsTheNoiseAndThePictureAgainAfterAReload)
{
    PlayerImpersonation::EffectAsset& morph = *Imp().MorphAsset();
    PlayerImpersonation::TextureAsset& noise = *Imp().MorphTextureAsset();
    const auto check = [&](const char* when) {
        const Framework::EffectParameterCollection& parameters = morph.Asset().Parameters();
        for (const char* name : {"Texture", "MorphTexture", "Progress", "Time"})
            EXPECT_NE(parameters[name], nullptr) << name << " " << when;
        // Compared by identity: noise.Asset() is read anew on each call, so after the reload only
        // the fresh texture passes and a shader still bound to the old one fails.
        EXPECT_EQ(parameters["MorphTexture"]->GetValueTexture2D(), &noise.Asset()) << when;
        EXPECT_EQ(parameters["Texture"]->GetValueTexture2D(), Imp().VictimPicture()) << when;
    };
    check("at load");
    EXPECT_EQ(noise.Asset().Width(), 64);

    Zividuz::Engine::HotReloadManager& reload = *host->HotReload();
    Framework::Texture2D& freshNoise = reload.Content().Reload<Framework::Texture2D>(noise.AssetPath());
    noise.SetAsset(freshNoise);
    noise.RaiseHotReload();
    // A newly loaded effect has no textures bound yet, so both the noise and the victim's picture
    // must be handed to it again when the reload is announced.
    Framework::Effect& freshEffect = reload.Content().Reload<Framework::Effect>(morph.AssetPath());
    morph.SetAsset(freshEffect);
    morph.RaiseHotReload();
    check("after a reload");

    // Disposed with the manager: the picture, both assets and the screen effect.
    Zividuz::Postprocessing::ImpersonationFeedback* feedback = Imp().FeedbackEffect();
    game->players->Dispose();
    EXPECT_EQ(Imp().VictimPicture(), nullptr);
    EXPECT_TRUE(morph.IsDisposed());
    EXPECT_TRUE(noise.IsDisposed());
    EXPECT_TRUE(feedback->IsDisposed());
}
