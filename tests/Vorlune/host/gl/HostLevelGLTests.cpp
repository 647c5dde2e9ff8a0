// The real host gives a game world its content, workers and render targets; the world loads the
// demo level into its Level() and steps its physics world over the level's walls.
#include "../HostDoubles.h"
#include "../../scene/StandInLevelObjects.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "Texture2D.h"
#include "engine/configuration/HostSettings.h"
#include "engine/display/RenderTargetPool.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "GraphicsDevice.h"
#include "Texture2D.h"
#include "engine/display/IScreen.h"
#include "scene/EternalFogEffect.h"
#include "scene/ILevelWorld.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "engine/console/ConsoleDisplay.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/Weather.h"
#include "sound/music/MusicState.h"
#include "sound/music/MusicSystem.h"
#include "RenderTarget2D.h"
#include "engine/math/EngineMath.h"
#include "gameplay/ParticleSetAdapters.h"
#include "gameplay/ParticleSystemSet.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Physics::CollisionMask;
using Zividuz::Physics::PhysicalPoint;
using Zividuz::Physics::PhysicsSystem;
using Zividuz::Physics::Bodies::SinglePointBody;
namespace Scene = Zividuz::Scene;

namespace {

// A game world holding a level: content and workers are the host's.
struct LevelWorld : World, Scene::ILevelWorld, Zividuz::Physics::IPhysicsHost {
    // The physics system keeps this world as its IPhysicsHost. It is built before level and frame,
    // which are declared after it, so at that moment neither of them exists yet.
    LevelWorld(EngineSystem& engine, Calls& c) : World(engine, c, "game"), physics(*this)
    {
        files.contentRoot = TestSupport::SourceDir() / "Content";
    }
    ~LevelWorld() override
    {
        // The level goes first because its foreground is the physics system's active collision
        // layer, so the layer is let go while the system that knows it still exists. The member
        // order gives the same sequence when the destructors run.
        level.Dispose();
        physics.Dispose();
    }

    // GameSystem
    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    Scene::Level* Level() override { return &level; }
    // The demo's hive places draw their seeds from it.
    EngineRandom* Random() override { return &random; }
    // Null unless a test fills it in, as is the weather below. The tests that leave both empty
    // still load levels and prepare chambers.
    Zividuz::Gameplay::MusicState* MusicState() override { return music.get(); }
    Zividuz::Gameplay::Weather* Weather() override { return weather.get(); }
    // Does nothing without weather. With it, the chamber's wind overwrites the old value instead
    // of adding to it: a wind of 3 becomes 0 when a calm room is activated.
    void SetChamberWind(float wind) override
    {
        if (weather)
            weather->wind = wind;
    }
    // Records activations only, in call order, so a test can compare the whole list and would
    // notice a room that was activated twice.
    void OnChamberActivate(Scene::Chamber* chamber) override { activated.push_back(chamber); }

    // ILevelWorld
    GameSystem* Game() override { return this; }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    Zividuz::Engine::EngineThreadPool& ThreadPool() override { return Engine().ThreadPool(); }
    // Hands out the address of the content manager's own texture. The level only borrows it, and a
    // second load of the same name gives the same pointer.
    Framework::Texture2D* LoadTexture(std::string_view name) override
    {
        return &Engine().Content().Load<Framework::Texture2D>(name);
    }
    Scene::OverworldLevelInfo GetLevelInfo(const std::string&) override { return {}; }
    bool IsContinuingFromPreviousLevel() override { return false; }
    void SetLastLevel(Scene::Level&, uint32_t, bool) override {}
    void SetCurrentLevelBeaten(Scene::Level&, uint32_t, bool) override {}
    // Only two kinds get a double: no players, and cocoons that are recorded. Every other kind
    // gets the plain base manager, so the caller always receives an object and never null.
    Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level&) override
    {
        if (kind == Scene::LevelManager::Kind::PLAYERS)
            return MakeOwned<NoPlayers>();
        if (kind == Scene::LevelManager::Kind::COCOONS)
            return MakeOwned<SceneStandIns::RecordingCocoons>();
        return MakeOwned<Scene::LevelManager>();
    }
    void ReadLevelSkills(Scene::LevelManager*, Scene::Reader::TiledLevel&) override {}
    void SetLightingColors(Framework::Color, Framework::Color) override {}
    void LoadTo(Scene::ILevelProgress&, Scene::Level&, Zividuz::Scene::LevelObjectSaveMode) override {}

    // IPhysicsHost
    double Time() const override { return 0; }
    // The frame number moves only when a test raises it, while Time() stays at 0. A test that
    // steps the physics itself has to count the frames as well.
    std::uint64_t CurrentPhysicsFrame() const override { return frame; }

    Scene::Reader::LevelFiles files;
    // A fixed seed, so each run draws the same numbers.
    EngineRandom random{7};
    // Declared before the level, so that it is destroyed after it.
    PhysicsSystem physics;
    Scene::Level level;
    std::uint64_t frame = 0;
    // Given by tests that change chambers.
    std::unique_ptr<Zividuz::Gameplay::MusicState> music;
    std::unique_ptr<Zividuz::Gameplay::Weather> weather;
    std::vector<Scene::Chamber*> activated;
};

// What the music state asks of the world: its physics and random numbers; nobody is hostile.
struct MusicWorld : Zividuz::Gameplay::IMusicStateWorld {
    // Keeps a reference, not a copy: the music state sees the same physics system that the level's
    // foreground is registered with.
    explicit MusicWorld(PhysicsSystem& physics) : physics(physics) {}
    PhysicsSystem& Physics() override { return physics; }
    Zividuz::Engine::EngineRandom& Random() override { return random; }
    bool IsPlayerInUltimateImpersonation() override { return false; }
    bool IsAggressiveTowardMonsters(Zividuz::Engine::GameObject&) override { return false; }
    bool GetHostilityAndThreat(Zividuz::Engine::GameObject&, int&, int&) override { return false; }
    PhysicsSystem& physics;
    Zividuz::Engine::EngineRandom random{7};
};

// Looks through each part of each console line separately. A text that is split over two parts or
// two lines is not found, so search for something that is written in one piece.
bool ConsoleHolds(const EngineSystem& host, std::string_view text)
{
    const Zividuz::Engine::ConsoleDisplay& console = *host.Console();
    for (int32_t i = 0; i < console.TotalLines(); ++i)
        for (const auto& part : console.LineParts(i))
            if (part.text.find(text) != std::string::npos)
                return true;
    return false;
}

class HostLevelGL : public testing::Test {
protected:
    // Sets up the options but does not start anything: each test calls Initialize() and then
    // RunUntilLoaded() itself. The empty command line is parsed before the engine is built, so the
    // test runner's own arguments play no part.
    HostLevelGL()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        // The platform is made later, from inside the engine, and uses calls and dir through this.
        // Both are declared before host and therefore outlive it.
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        // Uses the host's real settings, read through the platform, instead of a settings double.
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
    }
    // Content is unloaded while the engine is still whole, and only then is the engine destroyed.
    // The worlds are locals of the test bodies, so they and their levels are already gone by now.
    ~HostLevelGL() override
    {
        host->UnloadContent();
        host.reset();
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostLevelGL, TheDemoLoadsIntoTheWorldsLevelAndABodyLandsOnItsFloor)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->RenderTargets(), nullptr);

    LevelWorld world(*host, calls);
    Scene::Level& level = *world.Level();
    // Initialize() ties the level to its world and has to come before Load(), which gets its
    // files, textures, managers and workers through that world.
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    ASSERT_NE(level.Foreground(), nullptr);
    ASSERT_NE(level.Background(), nullptr);
    ASSERT_NE(level.GetTileSet()->texture, nullptr);
    EXPECT_EQ(level.GetTileSet()->texture->Width(), 256);
    // One set of generator data for each worker of the pool, so that blocks can be generated side
    // by side without sharing buffers.
    EXPECT_EQ(level.Foreground()->GeneratorData().size(), static_cast<std::size_t>(host->ThreadPool().PoolSize()));
    // Loading also registers the foreground with the physics. The cast is needed because
    // ICollisionLayer is a base of the layer, and the two addresses have to be compared as the
    // same type.
    EXPECT_EQ(world.physics.ActiveLayer(), static_cast<Zividuz::Physics::ICollisionLayer*>(level.Foreground()));

    // A ball dropped at the camera's start falls onto the west room's floor and stays on it.
    PhysicalPoint point(Framework::Vector2(120, 180), Framework::Vector2(0, 2), 1.0f, 1.0f, 1.0f);
    SinglePointBody ball(&world.physics, &point, 4.0f, 1.0f, false, 1.0f);
    ball.collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
    // Level blocks are the only thing this ball collides with, so whatever stops its fall must be
    // the level's own walls.
    ball.collideWith = CollisionMask::LEVEL_BLOCK;
    ball.Activate();
    ball.SetIsDynamic(true);
    // The frame number goes up once per step, after the update and its synchronisation, so no two
    // steps run under the same number. 240 steps leave the ball time to fall and settle.
    for (int i = 0; i < 240; ++i, ++world.frame) {
        world.physics.Update();
        world.physics.SynchronizeWithMainThread();
    }
    Scene::LayerTileData* below = nullptr;
    int32_t tx = 0, ty = 0;
    // The lookup fills below and the tile's coordinates. Its result is asserted first because
    // below stays null if no tile is found, and the next line reads through it.
    ASSERT_TRUE(level.Foreground()->GetTileFromPosition(point._position + Framework::Vector2(0, 8), below, tx, ty));
    EXPECT_TRUE(below->isOccupied) << "the ball rests at " << point._position.Y;
    EXPECT_NEAR(point._position.X, 120, 2);
    // The ball started at 180, so this asks for a drop of more than 10 units. Without it, a ball
    // that never moved could pass if a wall happened to be near.
    EXPECT_GT(point._position.Y, 190.0f); // it fell
    Scene::LayerTileData* at = nullptr;
    ASSERT_TRUE(level.Foreground()->GetTileFromPosition(point._position, at, tx, ty));
    EXPECT_FALSE(at->isOccupied); // it stands on the floor, not in it
    // Taken out of the simulation before the next load replaces the layer it is resting on.
    ball.Deactivate();

    // Loading again replaces the layers; the tile set's picture is the content manager's and
    // is handed out again whole.
    Framework::Texture2D* picture = level.GetTileSet()->texture;
    // Loaded over the living level, with no Dispose() in between. Pointers to the old layers must
    // not be used after this, which is why the foreground is fetched again below.
    ASSERT_TRUE(level.Load("demo", nullptr));
    ASSERT_NE(level.Foreground(), nullptr);
    EXPECT_EQ(level.GetTileSet()->texture, picture);
    EXPECT_EQ(picture->Width(), 256);
    EXPECT_EQ(&host->Content().Load<Framework::Texture2D>("TileSets/tiles"), picture);
    // The physics has to follow to the new foreground; if it kept the old one, the next step would
    // collide with a layer that has been replaced.
    EXPECT_EQ(world.physics.ActiveLayer(), static_cast<Zividuz::Physics::ICollisionLayer*>(level.Foreground()));
}

TEST_F(HostLevelGL, TheDemosDecalsParallaxLightsFogAndSoundsLoadAndItsFogRunsLast)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    LevelWorld world(*host, calls);
    Scene::Level& level = *world.Level();
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    // Rooms are looked up by a point inside them. The two points are 860 units apart, and the
    // check below makes sure that they did not fall into the same room.
    Scene::Chamber& west = *level.GetChamber({40, 40});
    Scene::Chamber& east = *level.GetChamber({900, 40});
    ASSERT_NE(&west, &east);

    ASSERT_EQ(west.decals.size(), 1u);
    EXPECT_NE(west.decals[0].loadedSprite, nullptr);
    EXPECT_EQ(west.staticLights.size(), 1u);
    EXPECT_EQ(east.staticLights.size(), 1u);

    // The hills lie over both rooms: one picture in both lists; the stars repeat in the east.
    ASSERT_EQ(west.backgroundParallax.size(), 1u);
    ASSERT_EQ(east.backgroundParallax.size(), 2u);
    // Compares the pointers, not the contents: a layer that spans both rooms is shared by them and
    // not loaded twice.
    EXPECT_EQ(west.backgroundParallax[0], east.backgroundParallax[0]);
    const Scene::ParallaxLayer& hills = *west.backgroundParallax[0];
    ASSERT_EQ(hills.parallaxSprite.size(), 1u);
    EXPECT_EQ(hills.parallaxSprite[0]->Asset().Width(), 128);
    const Scene::ParallaxLayer& stars = *east.backgroundParallax[1];
    EXPECT_EQ(stars.type, Scene::ParallaxType::REPEAT_X);
    ASSERT_EQ(stars.parallaxSprite.size(), 2u);
    // The inverse of the picture's size, here 64 × 64. 1/64 is a power of two and exact in a
    // float, so plain equality is enough.
    EXPECT_EQ(stars.invDimensions, Framework::Vector2(1.0f / 64, 1.0f / 64));

    ASSERT_EQ(east.eternalFogs.size(), 1u);
    ASSERT_EQ(east.eternalFogsRenderer->VertexBuffers().Buffers().size(), 1u); // built after loading
    // The west room has a renderer too, but an empty one, so a room without fog needs no null
    // check.
    EXPECT_FALSE(west.eternalFogsRenderer->IsOccupied());

    ASSERT_EQ(west.ambientSounds.size(), 1u);
    ASSERT_EQ(east.ambientSounds.size(), 1u);
    ASSERT_NE(host->GameSounds(), nullptr);
    EXPECT_NE(west.ambientSounds[0].soundDescription, nullptr);
    EXPECT_NE(east.ambientSounds[0].soundDescription, nullptr);

    // One frame with the east room's fog scheduled: its copy and its one buffer in the last stage.
    Owned<Scene::EternalFogEffect> fog = MakeOwned<Scene::EternalFogEffect>(world);
    // The effect borrows the chamber's renderer through a plain pointer. The chamber stays the
    // owner, so disposing the effect later must leave the renderer alone.
    fog->eternalFogsRenderer = east.eternalFogsRenderer.get();
    ASSERT_TRUE(fog->IsActive());
    // Draws one frame and returns its draw calls. The metrics are reset just before the draw, so
    // nothing from earlier frames or from the set-up is counted. The effect is scheduled for the
    // coming frame only, which is why the choice is made on each call.
    const auto draws = [&](bool scheduled) {
        if (scheduled)
            host->Screen()->SchedulePostprocessingEffect(*fog);
        host->GraphicsDevice().ResetMetrics();
        host->Draw(Frame(166'666));
        return host->GraphicsDevice().Metrics().DrawCount;
    };
    draws(false); // the console panel repaints the start-up lines once
    const int64_t without = draws(false);
    // Measured against a frame without fog, so the number does not depend on what else the host
    // draws: if the plain frame takes 10 calls, this one must take 12.
    EXPECT_EQ(draws(true), without + 2);
    fog->Dispose();
    EXPECT_FALSE(east.eternalFogsRenderer->IsDisposed()); // the chamber's
}

// Entering a chamber generates its looks on the host's workers and uploads every block through
// the colour correction into the chamber's textures.
TEST_F(HostLevelGL, EnteringAChamberUploadsItsGeneratedLooks)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->GeneratorTextures(), nullptr);
    LevelWorld world(*host, calls);
    Scene::Level& level = *world.Level();
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    Scene::Chamber* first = level.chambers.at(0).get();
    std::vector<uint32_t> generated;
    // Set before PrepareChamber(), since the blocks are generated during that call. Only the block
    // at 0, 0 is kept, and it is copied. The worker's buffer may be larger than the block, so just
    // Width × Height texels are taken from its start.
    level.Foreground()->SetGeneratedBlockListener([&](int32_t x, int32_t y, const Scene::Layer::GeneratorThreadResult& r) {
        if (x == 0 && y == 0)
            generated.assign(r.textureData.begin(), r.textureData.begin() + r.textureBounds.Width * r.textureBounds.Height);
    });
    // Generation and upload are both finished when this returns, so the texture can be read back
    // at once.
    level.PrepareChamber(first);
    ASSERT_NE(first->foregroundGraphics, nullptr);
    ASSERT_TRUE(first->foregroundGraphics->IsAllocated());
    // The first block is as large as the whole first texture, 65,536 texels. The same index
    // therefore means the same texel in both arrays compared below.
    ASSERT_EQ(generated.size(), 256u * 256u);
    std::vector<Framework::Color> uploaded(256 * 256);
    first->foregroundGraphics->Textures()[0]->GetData(std::span<Framework::Color>(uploaded));
    int32_t opaque = 0, differing = 0;
    for (std::size_t i = 0; i < uploaded.size(); ++i) {
        // A colour channel may be off by 2, but alpha must match exactly: a red of 100 may come
        // back as 102, while 103 counts as different. The channels are widened to int before the
        // subtraction, so a negative difference does not wrap round.
        const Framework::Color want = Framework::Color::FromPacked(generated[i]);
        opaque += uploaded[i].A != 0;
        // The neutral correction keeps every texel, up to the shader's rounding.
        if (std::abs(uploaded[i].R - want.R) > 2 || std::abs(uploaded[i].G - want.G) > 2 ||
            std::abs(uploaded[i].B - want.B) > 2 || uploaded[i].A != want.A)
            ++differing;
    }
    // Two blank pictures would match as well, so a fair number of texels must be visible for the
    // comparison to mean something. Any alpha above zero counts here.
    EXPECT_GT(opaque, 1000);
    EXPECT_EQ(differing, 0);
}

TEST_F(HostLevelGL, AChamberChangeWakesTheRoomAndBindsItsTexturesAndAFarMovePrunesTheRoomLeft)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->Music(), nullptr);
    ASSERT_NE(host->GameSounds(), nullptr);
    LevelWorld world(*host, calls);
    std::vector<Zividuz::Physics::Body*> scratch;
    MusicWorld musicWorld(world.physics);
    world.music = std::make_unique<Zividuz::Gameplay::MusicState>(
        musicWorld, *host->Music(), *host->GameSounds(), *host, scratch, TestSupport::SourceDir() / "Content");
    world.weather = std::make_unique<Zividuz::Gameplay::Weather>(*host);
    // Starts at something other than zero, so that the 0 expected after the activation can only
    // come from the chamber.
    world.weather->wind = 3;
    Scene::Level& level = *world.Level();
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    Scene::Chamber& west = *level.GetChamber({40, 40});
    Scene::Chamber& east = *level.GetChamber({900, 40});
    ASSERT_NE(&west, &east);
    EXPECT_TRUE(world.activated.empty()); // loading only deactivates
    ASSERT_NE(west.parallaxEffect, nullptr); // before any parallax is drawn
    EXPECT_NE(west.parallaxClamps, nullptr);

    // The camera's hand-over into the west room, then the level follows at the next frame.
    west.Activate();
    EXPECT_EQ(world.weather->wind, 0.0f); // the demo's rooms are calm
    ASSERT_EQ(world.music->BackgroundMusic().size(), 1u);
    EXPECT_NE(world.music->BackgroundMusic()[0], nullptr); // "music/levels/demo"
    EXPECT_TRUE(host->Music()->IsPlaying());
    // Cleared before each change of room, so the 2 found afterwards was set by that call and is
    // not left over from the last one.
    host->Clock().lowFPSFrames = 0;
    level.PrepareChamber(&west);
    EXPECT_EQ(host->Clock().lowFPSFrames, 2);

    west.Deactivate();
    // The order of a room change: the old room is put to sleep, the new one takes over the objects
    // that reach into it, and only then is it activated.
    east.TakeOverIntersectingObjects();
    east.Activate();
    EXPECT_EQ(world.activated, (std::vector<Scene::Chamber*>{&west, &east}));
    host->Clock().lowFPSFrames = 0;
    level.PrepareChamber(&east);
    EXPECT_EQ(host->Clock().lowFPSFrames, 2);
    EXPECT_EQ(level.CurrentChamber(), &east);
    EXPECT_EQ(level.VisitedChambers(), (std::vector<Scene::Chamber*>{&west, &east})); // the west is near
    // Each layer's graphics are split into 256 × 256 targets, so a room of 512 × 256 needs 2 × 1
    // of them.
    for (const Scene::ChamberTextureGraphics* graphics : {east.foregroundGraphics.get(), east.backgroundGraphics.get()}) {
        ASSERT_NE(graphics, nullptr);
        ASSERT_TRUE(graphics->IsAllocated());
        ASSERT_EQ(graphics->TextureCount(), 2); // 512 × 256
        for (const Framework::RenderTarget2D* target : graphics->Textures()) {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->Width(), 256);
            EXPECT_EQ(target->Height(), 256);
            // The blocks are drawn into a target one after another. With contents that are
            // discarded, binding the target again could lose the blocks that are already there.
            EXPECT_EQ(target->Usage(), Framework::RenderTargetUsage::PreserveContents);
        }
    }
    // Nothing has been pruned up to here, so the message looked for at the end must come from the
    // far move.
    EXPECT_FALSE(ConsoleHolds(*host, "Chambers pruned:"));

    // No room: both layers let go, and every visited room's textures go back to the pool.
    level.PrepareChamber(nullptr);
    // Passing no room releases everything, however near the rooms are, unlike the pruning below,
    // which goes by distance.
    EXPECT_TRUE(level.VisitedChambers().empty());
    EXPECT_FALSE(east.foregroundGraphics->IsAllocated());
    EXPECT_EQ(level.Foreground()->CollisionMask(), nullptr);

    // From the east room to a room far beyond the demo's: the east room is pruned.
    level.PrepareChamber(&east);
    // A room of 256 × 256, more than 5,000 units to the right of the point that found the east
    // room. It is added to the level's own list, which owns it from then on.
    Zividuz::Engine::Owned<Scene::Chamber>& far = level.chambers.emplace_back(Zividuz::Engine::MakeOwned<Scene::Chamber>(
        99, &world, level, Zividuz::Engine::AABB(6000, 0, 6256, 256), std::nullopt, std::nullopt, "", "", "", false, ""));
    // This room did not come from Load(), so its generators have to be made by hand before it can
    // be prepared.
    far->CreateGenerators(level.subChambers);
    level.PrepareChamber(far.get());
    EXPECT_EQ(level.VisitedChambers(), (std::vector<Scene::Chamber*>{far.get()}));
    EXPECT_FALSE(east.foregroundGraphics->IsAllocated());
    EXPECT_FALSE(east.backgroundGraphics->IsAllocated());
    EXPECT_TRUE(far->foregroundGraphics->IsAllocated());
    // One and not two: the call with no room had emptied the list of visited rooms, so only the
    // east room was left to prune.
    EXPECT_TRUE(ConsoleHolds(*host, "Chambers pruned: 1"));
}

namespace {

// The particle set's world over the level world: the engine's part, with paintings recorded.
struct LevelParticleWorld : Zividuz::Gameplay::GameParticleSetWorld {
    using GameParticleSetWorld::GameParticleSetWorld;
    void PlayBulletImpactSound(Framework::Vector2, Scene::MaterialType) override {}
    void SpawnBulletImpactParticles(Framework::Vector2, Framework::Vector2, Scene::MaterialType) override {}
    void DrawDecal(const Zividuz::Graphics::Sprite&, Framework::Vector2) override {}
    // Every light gets the handle 0. That is enough here, as the two methods that take a handle
    // ignore it.
    int32_t CreateLight(const Zividuz::Gameplay::ParticleLightSetup&) override { return 0; }
    void ShineLight(int32_t, Framework::Vector2, Framework::Color) override {}
    void SetLightShape(int32_t, float, float) override {}
    // Keeps the layer, place and colour of each stamp in call order, and drops the sprite and the
    // mode. The test reads the stamps by index, so the order matters.
    void StampSprite(Zividuz::Gameplay::ParticleLayer layer, const Zividuz::Graphics::Sprite&, Framework::Vector2 at,
                     Framework::Color color, Zividuz::Gameplay::LayerStampMode) override
    {
        stamps.push_back({layer, at, color});
    }
    struct Stamp {
        Zividuz::Gameplay::ParticleLayer layer;
        Framework::Vector2 at;
        Framework::Color color;
    };
    std::vector<Stamp> stamps;
};

// Has a generator of its own with another seed, 11 instead of 7. The member hides the base's, and
// because Random() is virtual, callers that hold a plain LevelWorld get this one too.
struct RandomLevelWorld : LevelWorld {
    using LevelWorld::LevelWorld;
    EngineRandom* Random() override { return &random; }
    EngineRandom random{11};
};

} // namespace

// Gibs and rubble thrown onto the demo's floor bounce off its walls through the physics world,
// come to rest on it and, at their death, are painted there; a gib dirties its tile with blood.
TEST_F(HostLevelGL, GibsAndRubbleSettleOnTheDemosFloorAndArePaintedWhereTheyDie)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    Zividuz::Engine::EngineMath::InitLookupTables();
    RandomLevelWorld world(*host, calls);
    Scene::Level& level = *world.Level();
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    // Lists lent to the particle world by reference. They are declared before it so that they
    // outlive it and the set.
    std::vector<Zividuz::Physics::RaycastResult> results;
    std::vector<Zividuz::Physics::Body*> bodies;
    LevelParticleWorld particles(world, results, bodies);
    Zividuz::Gameplay::ParticleSystemSet set(particles);

    using Framework::Vector2;
    // The two start 10 units apart at the same height and move towards each other, so they should
    // end on the same stretch of floor.
    set.Gibs().AddParticle(Vector2(120, 180), Vector2(1, 0), Framework::Color(200, 0, 0), 0.0f, nullptr, 100.0f);
    set.Rubble().AddParticle(Vector2(130, 180), Vector2(-1, 0), Framework::Color(90, 80, 70), 0.0f, nullptr, 100.0f);
    // Each round is a whole frame: update first, then draw inside an open batch layer. Drawing
    // cannot be left out, since the particles get their sprites there and need one to be painted
    // at their death.
    for (int i = 0; i < 240; ++i) {
        host->Duties().Reset();
        set.Update();
        Zividuz::Gameplay::BatchManagerParticleBatches passes(*host->Batches(), host->GraphicsDevice());
        host->Batches()->BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::FOREGROUND_0));
        set.Draw(passes); // gives them their sprites
        host->Batches()->EndLayer();
    }
    host->Batches()->ValidateFrameEnd();
    // Copied by value, because the particles are killed further down and the place is still needed
    // after that.
    const Vector2 gib = set.Gibs().Positions()[0];
    const Vector2 chunk = set.Rubble().Positions()[0];
    EXPECT_GT(gib.Y, 190.0f); // fell
    EXPECT_LT(std::abs(gib.Y - chunk.Y), 1.0f) << gib.Y << " " << chunk.Y; // on the same floor
    Scene::LayerTileData* floor = particles.TileAt(Zividuz::Gameplay::ParticleLayer::FOREGROUND, gib + Vector2(0, 4));
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->isOccupied);

    // Both are killed before a single update, so their stamps arrive together and their order can
    // be checked.
    set.Gibs().KillParticle(0);
    set.Rubble().KillParticle(0);
    set.Update();
    ASSERT_EQ(particles.stamps.size(), 2u);
    // A gib is stamped in plain white and not in its own red of 200, 0, 0, while the rubble passes
    // on the colour it was thrown with.
    EXPECT_EQ(particles.stamps[0].color, Framework::Color::White()); // blood before rubble
    EXPECT_EQ(particles.stamps[1].color, Framework::Color(90, 80, 70));
    // Looks at the gib's own position, without the 4 units added above to find the floor.
    Scene::LayerTileData* dirty = particles.TileAt(Zividuz::Gameplay::ParticleLayer::FOREGROUND, gib);
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->filthCounter, 16);
}
