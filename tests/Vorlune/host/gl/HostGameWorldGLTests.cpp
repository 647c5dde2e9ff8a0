// The game world and the sandbox world as the real host's game modes: the demo level loads,
// steps and draws through the host; a missing level falls back; the sandbox draws its line.
#include "GameWorldHost.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "saves/SaveManager.h"
#include "sound/music/MusicSystem.h"

#include "CLIParser.h"
#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "engine/display/LowResScreen.h"
#include "host/headless/FrameCapture.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/input/GameInput.h"
#include "engine/input/MouseCaptureMode.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/UIManager.h"
#include "sound/Sound.h"
#include "sound/SoundSystem.h"
#include "System.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/ExplosionTargets.h"
#include "gameplay/GameWorldData.h"
#include "engine/services/ILevelScript.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/SandboxWorld.h"
#include "gameplay/world/WorldModes.h"
#include "physics/PhysicalPoint.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/HealthFeedback.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "gameplay/ParticleSystemSet.h"
#include "scene/EternalFogEffect.h"
#include "scene/Layer.h"
#include "scene/lighting/Lighting.h"
#include "scene/Level.h"

#include "InputEvents.h"
#include "SpriteFont.h"
#include "TestSupport.h"
#include "alloc/AllocationCounter.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>
#include <sstream>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::SandboxWorld;

namespace {

class HostGameWorldGL : public GameWorldHost {
protected:
    // Starts the demo level in the mode; the maker runs at the start of the next host update.
    // The demo in the game mode, or in the editor's.
    GameWorld* StartDemo(bool edit = false)
    {
        if (!edit)
            return GameWorldHost::StartDemo();
        host->EditLevel("demo");
        host->Update(HostTest::Frame(EngineSystem::stepTicks));
        return Current();
    }
    // Escape held for one step and released.
    void PressExit()
    {
        Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
        Frame();
        Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    }
};

} // namespace

TEST_F(HostGameWorldGL, TheDemoLevelStartsAsTheGameModeAndFadesInOverFourSeconds)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);

    ASSERT_NE(world->Level(), nullptr);
    EXPECT_EQ(world->Level()->Name(), "demo");
    ASSERT_NE(world->Physics(), nullptr);
    EXPECT_EQ(world->Physics()->ActiveLayer(),
              static_cast<Zividuz::Physics::ICollisionLayer*>(world->Level()->Foreground()));
    ASSERT_NE(world->Camera(), nullptr);
    EXPECT_EQ(world->Camera()->Level(), static_cast<Zividuz::Engine::ICameraLevel*>(world->Level()));
    // The demo's player creature, a dark creature and an enforcer spawned; the camera follows
    // the player.
    ASSERT_NE(world->Players(), nullptr);
    EXPECT_EQ(world->Players()->Count(), 3);
    // The level's skill key reaches the overworld's normal flavour, beside its free skills.
    ASSERT_NE(world->Overworld(), nullptr);
    using Zividuz::Gameplay::Objects::SkillUpgradeType;
    EXPECT_EQ(world->Overworld()->LightBiomassSkills().GetSkillLevel(SkillUpgradeType::GRAB), 3);
    EXPECT_EQ(world->Overworld()->LightBiomassSkills().GetSkillLevel(SkillUpgradeType::ENERGY_UNITS), 1);
    ASSERT_NE(world->Camera()->Followed(), nullptr);
    const Framework::Vector2 followed = world->Camera()->Followed()->_Followable_Position(0);
    EXPECT_NEAR(followed.X, 120.0f, 2.0f);
    EXPECT_NEAR(followed.Y, 200.0f, 2.0f);
    EXPECT_EQ(world->Camera()->Frustum(), Framework::Rectangle(0, 0, host->PixelWidth(), host->PixelHeight()));
    world->SetPixelResolution(641, 360);
    EXPECT_EQ(world->Camera()->Frustum(), Framework::Rectangle(0, 0, 641, 360));
    world->SetPixelResolution(host->PixelWidth(), host->PixelHeight());
    EXPECT_NE(world->Random(), nullptr);
    EXPECT_NE(world->AISoundSystem(), nullptr);
    EXPECT_NE(world->AllParticles(), nullptr);
    EXPECT_NE(world->Weather(), nullptr);
    EXPECT_NE(world->VariantEnemy(), nullptr);
    EXPECT_NE(world->InGameMenu(), nullptr);
    EXPECT_NE(world->HealthFeedback(), nullptr);
    EXPECT_EQ(world->Mode(), Zividuz::Engine::GameMode::NORMAL);
    EXPECT_FALSE(world->IsTitleDisplayed()); // the demo has no "title_position"
    ASSERT_NE(host->Input(), nullptr);
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::CAPTURED);
    ASSERT_NE(host->Interface(), nullptr);
    EXPECT_EQ(host->Interface()->context, Zividuz::Engine::UI::StylesheetContext::PAUSE_MENU);
    ASSERT_NE(host->GameSounds(), nullptr);
    EXPECT_TRUE(static_cast<bool>(host->GameSounds()->muffleTest));
    ASSERT_NE(host->Fade(), nullptr);
    EXPECT_FLOAT_EQ(host->Fade()->Level(), 1.0f);

    // Black at first; clear from 0.91 of the start's 4 s on.
    Frame();
    EXPECT_FLOAT_EQ(host->Fade()->Level(), 1.0f);
    for (int i = 0; i < 240; ++i)
        Frame();
    EXPECT_TRUE(world->CanDrawAndSimulate());
    EXPECT_FLOAT_EQ(host->Fade()->Level(), 0.0f);
    // The eternal fog follows the camera's chamber.
    ASSERT_NE(world->EternalFog(), nullptr);
    const auto* chamber = dynamic_cast<const Zividuz::Scene::Chamber*>(world->Camera()->CurrentChamber());
    ASSERT_NE(chamber, nullptr);
    EXPECT_EQ(world->EternalFog()->eternalFogsRenderer, chamber->eternalFogsRenderer.get());
    // The demo's sequence saves a checkpoint as it starts; the save's start adds no game time
    // for two frames.
    EXPECT_NEAR(world->SecondsSinceStart(), 239.0 / 60.0, 0.02);
    EXPECT_FALSE(world->IsGameOver());
    // Once faded in, the level shows through bloom, fog and light: most of the chamber's
    // middle is lit, not black.
    const Zividuz::Engine::Image picture = Zividuz::Engine::ReadLowResPicture(*host);
    ASSERT_FALSE(picture.Empty());
    int lit = 0, total = 0;
    for (int y = picture.height * 2 / 5; y < picture.height * 3 / 5; ++y)
        for (int x = picture.width / 3; x < picture.width * 2 / 3; ++x, ++total) {
            const Framework::Color c = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            lit += c.R + c.G + c.B > 30 ? 1 : 0;
        }
    EXPECT_GT(lit, total * 9 / 10);
    // That is inside the frame of cells that the sequence has brought back to full strength.
    ASSERT_NE(host->CellsEffect(), nullptr);
    EXPECT_FLOAT_EQ(host->CellsEffect()->Level(), 1.0f);
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

TEST_F(HostGameWorldGL, AMissingLevelFailsTheModeLeavesNothingRunningAndTheHostFallsBack)
{
    Load();
    host->LoadLevel("nope", nullptr);
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    EXPECT_EQ(host->CurrentSystem(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("ERROR: Level doesn't exist: nope"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: Game mode failed to start: Unable to load level."), std::string::npos) << log;
    // The half-made world took its muffle test with it: a sound played now never reaches it.
    ASSERT_NE(host->GameSounds(), nullptr);
    EXPECT_FALSE(static_cast<bool>(host->GameSounds()->muffleTest));
    // With no menu maker the game runs on without a system.
    Frame();
    Frame();
    EXPECT_EQ(host->CurrentSystem(), nullptr);

    // The same host then starts the demo.
    host->LoadLevel("demo", nullptr);
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    EXPECT_NE(dynamic_cast<GameWorld*>(host->CurrentSystem()), nullptr);
}

TEST_F(HostGameWorldGL, TheSandboxHasNoServicesAndDrawsItsWhiteLineOnARedBox)
{
    Load();
    host->LoadSandbox();
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    auto* sandbox = dynamic_cast<SandboxWorld*>(host->CurrentSystem());
    ASSERT_NE(sandbox, nullptr);
    EXPECT_EQ(sandbox->Physics(), nullptr);
    EXPECT_EQ(sandbox->Level(), nullptr);
    EXPECT_EQ(sandbox->Camera(), nullptr);
    EXPECT_EQ(sandbox->Lighting(), nullptr);
    EXPECT_EQ(sandbox->MusicState(), nullptr);
    EXPECT_EQ(sandbox->AISoundSystem(), nullptr);
    EXPECT_NE(sandbox->Random(), nullptr);
    // The switch and the mode's first step share one host update.
    const double first = sandbox->SecondsSinceStart();
    EXPECT_NEAR(first, 1.0 / 60.0, 1e-6);
    Frame();
    EXPECT_NEAR(sandbox->SecondsSinceStart() - first, 1.0 / 60.0, 1e-6);

    const Framework::Vector2 size = sandbox->Line().Measurement();
    ASSERT_GT(size.X, 20.0f);
    ASSERT_GT(size.Y, 20.0f);
    const auto picture = Zividuz::Engine::ReadLowResPicture(*host);
    ASSERT_FALSE(picture.pixels.empty());
    const auto at = [&picture](int x, int y) { return picture.pixels[static_cast<size_t>(y * picture.width + x)]; };
    // Outside the box: black. Inside it: red, with white letters.
    const Framework::Color outside = at(100, 190);
    EXPECT_EQ(outside.R + outside.G + outside.B, 0);
    int red = 0, white = 0;
    for (int y = 200; y < 200 + static_cast<int>(size.Y); ++y)
        for (int x = 120; x < 120 + static_cast<int>(size.X); ++x) {
            const Framework::Color c = at(x, y);
            red += c.R > 200 && c.G < 40 && c.B < 40;
            white += c.R > 200 && c.G > 200 && c.B > 200;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 20);
}

TEST_F(HostGameWorldGL, ExitOpensThePauseMenuAStepAfterFreezingAndTheClosingPressDoesNotReopenIt)
{
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    // The camera's first chamber fade freezes the picture, and exit does nothing meanwhile.
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_FALSE(world->CanDrawAndSimulate());
    PressExit();
    for (int i = 0; i < 55; ++i) {
        Frame();
        ASSERT_FALSE(world->IsInGameMenuPending()) << "step " << i;
    }
    ASSERT_TRUE(world->CanDrawAndSimulate());
    EXPECT_FALSE(world->InGameMenu()->IsActive());

    PressExit();
    bool sawPending = false;
    for (int i = 0; i < 4 && !world->InGameMenu()->IsActive(); ++i) {
        sawPending |= world->IsInGameMenuPending();
        Frame();
    }
    EXPECT_TRUE(sawPending);
    ASSERT_TRUE(world->InGameMenu()->IsActive());
    EXPECT_FALSE(world->CanDrawAndSimulate());
    EXPECT_TRUE(world->IsQuittingFromMenu());
    ASSERT_NE(host->Controls(), nullptr);
    EXPECT_TRUE(host->Controls()->blockNonMenuKeys);
    // The picture stays frozen and physics waits while the menu is open.
    const uint64_t hash = *world->StateHash();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(world->InGameMenu()->IsActive());
    EXPECT_EQ(*world->StateHash(), hash);

    PressExit();
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_FALSE(world->IsInGameMenuPending()) << "step " << i;
    }
    EXPECT_FALSE(world->InGameMenu()->IsActive());
    EXPECT_TRUE(world->CanDrawAndSimulate());
    EXPECT_FALSE(host->Controls()->blockNonMenuKeys);
}

TEST_F(HostGameWorldGL, TheEditorViewFollowsAFreeFloaterWithoutFadeOrGameOver)
{
    Load(true);
    GameWorld* world = StartDemo(true);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Mode(), Zividuz::Engine::GameMode::FREE_FLOAT);
    EXPECT_TRUE(host->IsEditor());
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::REAL_POSITION);
    // The start is the "editor_start" marker, else the middle of a chamber.
    Framework::Vector2 start;
    if (!world->Level()->FindMarker("editor_start", start)) {
        bool inAChamber = false;
        for (const auto& chamber : world->Level()->chambers)
            inAChamber |= chamber->Bounds().Contains(world->StartPosition());
        EXPECT_TRUE(inAChamber);
        start = world->StartPosition();
    }
    EXPECT_EQ(world->StartPosition(), start);
    ASSERT_NE(world->Camera()->Followed(), nullptr);
    EXPECT_EQ(world->Camera()->Followed()->_Followable_Position(0), start);
    Frame();
    EXPECT_FLOAT_EQ(host->Fade()->Level(), 0.0f);
    EXPECT_FALSE(world->IsGameOver());

    // D moves the floater right, 4 pixels a step, and the camera follows it.
    const Framework::Vector2 before = world->Floater()->get__Followable_ChamberPosition();
    Key(SDLK_d, SDL_SCANCODE_D, true);
    for (int i = 0; i < 10; ++i)
        Frame();
    Key(SDLK_d, SDL_SCANCODE_D, false);
    Frame();
    const Framework::Vector2 after = world->Floater()->get__Followable_ChamberPosition();
    EXPECT_GT(after.X, before.X + 30.0f);
    EXPECT_EQ(after.Y, before.Y);
    EXPECT_EQ(world->Camera()->Followed(), world->Floater());
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Level(), 0.0f);
}

TEST_F(HostGameWorldGL, TheHealthTintShowsTheHurtAndTheArmouredPlayer)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < 3; ++i)
        Frame();
    auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(world->Players());
    ASSERT_NE(players, nullptr);
    Zividuz::Gameplay::Objects::Zividuz* player = players->Manager().Player();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Level(), 0.0f);

    player->hurtCooldown->Set(); // as a hurt does
    Frame();
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Level(), 0.4f);
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Armor, 0.0f);
    // The hurt timer (0.25 s) runs out; the tint's shown level eases down behind it.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Level(), 0.0f);
    // Armour for a moment: the grace after an armour break.
    player->armorBreakInvulnerability->Set();
    Frame();
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Level(), 0.3f);
    EXPECT_FLOAT_EQ(world->HealthFeedback()->Armor, 1.0f);
    EXPECT_GT(world->HealthFeedback()->LevelNow(), 0.0f);
}

TEST_F(HostGameWorldGL, ASoundInAnotherChamberThanTheCamerasIsMuffled)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < 3; ++i)
        Frame();
    const auto* current = world->Camera()->CurrentChamber();
    ASSERT_NE(current, nullptr);
    Zividuz::Scene::Level& level = *world->Level();
    const Framework::Vector2 west(400, 40), east(700, 40), nowhere(5000, 5000);
    const bool cameraInWest = level.GetNewOrCurrentChamber(west) == current;
    EXPECT_EQ(world->MuffleTest({}, west), cameraInWest ? 0.0f : 1.0f);
    EXPECT_EQ(world->MuffleTest({}, east), cameraInWest ? 1.0f : 0.0f);
    EXPECT_EQ(world->MuffleTest({}, nowhere), 1.0f);
    // Muffling is heard from the followed creature.
    EXPECT_EQ(host->GameSounds()->mufflingPosition, world->Camera()->Followed()->_Followable_Position(1));
}

namespace {

// A hurtable object that notes its hurts and accepts or refuses collision damage.
struct Target : Zividuz::Engine::GameObject {
    explicit Target(uint32_t interfaces = Zividuz::Engine::Interface::HURTABLE) : GameObject(interfaces) {}
    bool absorbs = true;
    std::vector<std::tuple<Zividuz::Engine::HurtType, float, Framework::Vector2, Framework::Vector2>> hurts;
    bool _Hurtable_AbsorbsDamage(Zividuz::Engine::HurtType, Body*) override { return absorbs; }
    void _Hurtable_Hurt(Zividuz::Engine::HurtType type, GameObject*, float amount, Vector2 force, Vector2 position,
                        Body*) override
    {
        hurts.emplace_back(type, amount, force, position);
    }
};

// A creature's node that notes its hurts instead of passing them to a creature.
struct NodeTarget : Zividuz::Gameplay::Objects::MonsterNode {
    int hurts = 0;
    void _Hurtable_Hurt(Zividuz::Engine::HurtType, GameObject*, float, Vector2, Vector2, Zividuz::Physics::Body*) override
    {
        ++hurts;
    }
};

} // namespace

TEST_F(HostGameWorldGL, CollisionsHurtAboveSpeedFourAndExplosionsHurtByTheirForce)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    auto& physics = *world->Physics();
    physics.SynchronizeWithMainThread();
    Zividuz::Physics::PhysicalPoint point(Framework::Vector2(100, 100), Framework::Vector2(), 1.0f, 1.0f, 1.0f);
    Zividuz::Physics::Bodies::SinglePointBody body(&physics, &point, 4.0f, 1.0f, false, 1.0f);
    Target target;
    NodeTarget node;
    ASSERT_TRUE(node.Is(Zividuz::Engine::Interface::HURTABLE));

    struct Case {
        const char* name;
        bool canHurt;
        Framework::Vector2 normal, velocity;
        bool absorbs;
        bool isNode;
        bool hurts;
    } cases[] = {
        {"speed 4 exactly", true, {0, -1}, {0, 4}, true, false, false},
        {"speed 5", true, {0, -1}, {0, 5}, true, false, true},
        {"moving away", true, {0, 1}, {0, 5}, true, false, false},
        {"cannot hurt", false, {0, -1}, {0, 5}, true, false, false},
        {"refused", true, {0, -1}, {0, 5}, false, false, false},
        {"a creature's node", true, {0, -1}, {0, 9}, true, true, false},
    };
    for (const Case& c : cases) {
        target.hurts.clear();
        target.absorbs = c.absorbs;
        node.hurts = 0;
        body.userData = c.isNode ? static_cast<Zividuz::Engine::GameObject*>(&node) : &target;
        EXPECT_EQ(world->SpeedHurt(c.canHurt, c.normal, c.velocity, nullptr, body, 2.0f), c.hurts) << c.name;
        ASSERT_EQ(target.hurts.size() + static_cast<size_t>(node.hurts), c.hurts ? 1u : 0u) << c.name;
    }
    body.userData = &target;
    target.hurts.clear();
    target.absorbs = true;
    ASSERT_TRUE(world->SpeedHurt(true, {0, -1}, {0, 5}, nullptr, body, 2.0f));
    const auto [type, amount, force, position] = target.hurts.front();
    EXPECT_EQ(type, Zividuz::Engine::HurtType::COLLISION);
    EXPECT_FLOAT_EQ(amount, 3.0f); // (5 - 4) × 2 + 1
    EXPECT_EQ(force, Framework::Vector2(0, -1));
    EXPECT_EQ(position, Framework::Vector2(100, 101));

    // An object that is not hurtable is never hurt.
    Target wall(0);
    body.userData = &wall;
    EXPECT_FALSE(world->SpeedHurt(true, {0, -1}, {0, 5}, nullptr, body, 2.0f));
    EXPECT_TRUE(world->OnExplosion(body, true, 10, {}, {3, 4}));
    EXPECT_TRUE(wall.hurts.empty());

    body.userData = &target;
    target.hurts.clear();
    EXPECT_TRUE(world->OnExplosion(body, false, 10, {}, {3, 4}));
    EXPECT_TRUE(target.hurts.empty());
    EXPECT_TRUE(world->OnExplosion(body, true, 10, {}, {3, 4}));
    ASSERT_EQ(target.hurts.size(), 1u);
    EXPECT_EQ(std::get<0>(target.hurts.front()), Zividuz::Engine::HurtType::EXPLOSION);
    EXPECT_FLOAT_EQ(std::get<1>(target.hurts.front()), 50.0f);
    EXPECT_EQ(std::get<2>(target.hurts.front()), Framework::Vector2(3, 4));
    EXPECT_FLOAT_EQ(GameWorld::ExplosionVibration(90), 1.0f);
    EXPECT_FLOAT_EQ(GameWorld::ExplosionVibration(190), 0.5f);
    EXPECT_FLOAT_EQ(GameWorld::ExplosionVibration(0), 1.0f);
    // A body without an owner only shakes the pad.
    body.userData = nullptr;
    EXPECT_TRUE(world->OnExplosion(body, true, 10, {}, {3, 4}));

    // An armoured creature's node takes the blast on its armour's charge, not as a hurt.
    auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(world->Players());
    ASSERT_NE(players, nullptr);
    Zividuz::Gameplay::Objects::Zividuz* player = players->Manager().Player();
    ASSERT_NE(player, nullptr);
    player->isArmored = true;
    player->SkillLevels()->charge = 100;
    const float concussion = player->concussion;
    EXPECT_TRUE(world->OnExplosion(*player->allNodes[0]->body, true, 10, {}, {3, 4}));
    EXPECT_EQ(player->SkillLevels()->charge, 0);
    EXPECT_EQ(player->concussion, concussion);
    EXPECT_EQ(player->NodeCount(), 5);
}

namespace {

// An owner of every kind an explosion treats apart, noting what it was told in order.
struct Blasted : Target, Zividuz::Gameplay::IExplodingObstacle, Zividuz::Gameplay::ISpinningContainer,
                 Zividuz::Gameplay::IDestructibleProp {
    std::vector<std::string> calls;
    float spin = 0;
    void Unattach(Vector2 force, Body&, float strength, float maxForceLength) override
    {
        calls.push_back("unattach " + std::to_string(force.X) + " " + std::to_string(strength) + " " +
                        std::to_string(maxForceLength));
    }
    float Spin() const override { return spin; }
    void SetSpin(float value) override
    {
        spin = value;
        calls.push_back("spin " + std::to_string(value));
    }
    void Destroy(Vector2 force, Vector2 position) override
    {
        calls.push_back("destroy " + std::to_string(force.X) + " at " + std::to_string(position.X));
    }
    void _Hurtable_Hurt(Zividuz::Engine::HurtType type, GameObject* by, float amount, Vector2 force, Vector2 position,
                        Body* part) override
    {
        Target::_Hurtable_Hurt(type, by, amount, force, position, part);
        calls.push_back("hurt " + std::to_string(amount));
    }
};

} // namespace

TEST_F(HostGameWorldGL, AnExplosionTearsOffObstaclesSpinsContainersAndBreaksPropsWithOrWithoutHurting)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    auto& physics = *world->Physics();
    physics.SynchronizeWithMainThread();
    Zividuz::Physics::PhysicalPoint point(Framework::Vector2(100, 100), Framework::Vector2(), 1.0f, 1.0f, 1.0f);
    Zividuz::Physics::Bodies::SinglePointBody body(&physics, &point, 4.0f, 1.0f, false, 1.0f);
    Blasted owner;
    body.userData = &owner;

    // Torn off, spun, hurt, then broken; a blast that does not hurt does all but the hurt.
    EXPECT_TRUE(world->OnExplosion(body, true, 10, {}, {3, 4}));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"unattach 3.000000 3.000000 1.200000", "spin 3.000000",
                                                     "hurt 50.000000", "destroy 3.000000 at 100.000000"}));
    owner.calls.clear();
    EXPECT_TRUE(world->OnExplosion(body, false, 10, {}, {3, 4}));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"unattach 3.000000 3.000000 1.200000", "spin 6.000000",
                                                     "destroy 3.000000 at 100.000000"}));

    // The spin takes the force's x and stays within -10 to 10.
    struct Spin {
        float before, forceX, after;
    } spins[] = {{8, 5, 10}, {-8, -5, -10}, {2, -3, -1}, {10, 0.5f, 10}};
    for (const Spin& c : spins) {
        owner.spin = c.before;
        EXPECT_TRUE(world->OnExplosion(body, false, 10, {}, {c.forceX, 0}));
        EXPECT_FLOAT_EQ(owner.spin, c.after) << c.before << " + " << c.forceX;
    }
}

namespace {

// Notes the world's steps by name while it lives; the probe is cleared whatever happens.
struct OrderRecording {
    std::vector<std::string> steps;
    OrderRecording()
    {
        GameWorld::orderProbe = [this](std::string_view step) { steps.emplace_back(step); };
    }
    ~OrderRecording() { GameWorld::orderProbe = nullptr; }
    // The steps from the first `from` on, up to and including the first `to` after it.
    std::vector<std::string> Between(const std::string& from, const std::string& to) const
    {
        auto begin = std::find(steps.begin(), steps.end(), from);
        auto end = std::find(begin, steps.end(), to);
        return {begin, end == steps.end() ? end : end + 1};
    }
};

// A level's graph script as the graph-script host will hand it over.
struct RecordedScript final : Zividuz::Engine::ILevelScript {
    explicit RecordedScript(bool& gone) : gone(gone) {}
    ~RecordedScript() override { gone = true; }
    bool& gone;
};

// A circuit node that notes when the circuit updates it.
struct StepNode final : Zividuz::Gameplay::Logic::CircuitNode {
    explicit StepNode(std::vector<std::string>& steps) : steps(steps) {}
    void ReceiveSignal(CircuitNode&) override {}
    void Update() override { steps.emplace_back("circuit node"); }
    std::string_view TypeName() const override { return "StepNode"; }
    std::vector<std::string>& steps;
};

} // namespace

TEST_F(HostGameWorldGL, TheWorldIsBuiltInItsOrderAndLoadsTheLevelScriptWithItsSymbolsOnlyForAFreshLevel)
{
    OrderRecording order;
    int scriptLoads = 0;
    bool scriptGone = false;
    Zividuz::Engine::GameSystem* scriptGame = nullptr;
    std::string scriptLevel;
    std::vector<std::string> scriptSymbols;
    host->SetLevelScriptLoader([&](Zividuz::Engine::GameSystem& game, const std::string& name,
                                   const std::vector<std::string>& symbols) -> std::unique_ptr<Zividuz::Engine::ILevelScript> {
        order.steps.emplace_back("script loaded");
        ++scriptLoads;
        scriptGame = &game;
        scriptLevel = name;
        scriptSymbols = symbols;
        return std::make_unique<RecordedScript>(scriptGone);
    });
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(order.Between("fields", "running"),
              (std::vector<std::string>{"fields",        "cells",          "logo",          "overworld",
                                        "weather",       "camera",         "lighting",      "random",
                                        "physics",       "muffle test",    "AI hearing",    "music state",
                                        "variant enemy", "level",         "camera level",   "follow players", "particles",
                                        "eternal fog",   "health feedback", "reload keys",  "in-game menu",
                                        "level script",  "script loaded",  "checkpoint",    "timers",
                                        "fade",          "markers",        "mouse",         "running"}));
    EXPECT_EQ(scriptLoads, 1);
    EXPECT_EQ(scriptGame, world);
    EXPECT_EQ(scriptLevel, "demo");
    std::vector<std::string> symbols{"RELEASE", "LIGHT_WORLD"};
    world->Overworld()->GenerateScriptSymbols(symbols);
    EXPECT_EQ(scriptSymbols, symbols);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(scriptGone) << "the world keeps its script while it runs";

    // A world restored from a save has no script, and neither reads the overworld nor resets
    // the mouse; the running one's script goes with it.
    order.steps.clear();
    world->Physics()->SynchronizeWithMainThread();
    const uint64_t switches = host->ModeSwitches();
    host->StartSavedGame(std::shared_ptr<const Zividuz::Gameplay::GameWorldData>(world->BuildGameData()));
    Frame();
    ASSERT_GT(host->ModeSwitches(), switches);
    EXPECT_TRUE(scriptGone);
    EXPECT_EQ(scriptLoads, 1);
    const std::vector<std::string> restored = order.Between("fields", "running");
    ASSERT_FALSE(restored.empty());
    for (const char* absent : {"overworld", "level script", "script loaded", "mouse"})
        EXPECT_EQ(std::count(restored.begin(), restored.end(), absent), 0) << absent;
    host->SetLevelScriptLoader(nullptr);
}

TEST_F(HostGameWorldGL, EachStepRunsItsServicesInOrderAndSkipsTheLevelWhileTheCameraMovesOrTheMenuIsOpen)
{
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    OrderRecording order;
    world->Circuit()->Add(std::make_unique<StepNode>(order.steps));
    const std::vector<std::string> head{"physics sync", "camera", "free-float reload"};
    const std::vector<std::string> tail{"freeze", "pause menu", "block keys", "health feedback", "game over test",
                                        "listener", "music", "light meshes", "camera post-update", "title",
                                        "gameplay time"};
    const auto step = [&](std::vector<std::string> middle, std::vector<std::string> afterTail = {}) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        all.insert(all.end(), afterTail.begin(), afterTail.end());
        return all;
    };

    // The first chamber's camera fade: the circuit runs, the level waits.
    for (int i = 0; i < 10 && std::count(order.steps.begin(), order.steps.end(), "transition pause") == 0; ++i) {
        order.steps.clear();
        Frame();
    }
    EXPECT_EQ(order.steps, step({"game-sound volume", "humans", "circuit", "circuit node", "transition pause"}));

    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_FALSE(world->Camera()->IsTransition());
    order.steps.clear();
    Frame();
    EXPECT_EQ(order.steps, step({"game-sound volume", "humans", "circuit", "circuit node", "level objects",
                                 "particles", "AI hearing"}));

    // With the menu open only its sound source runs, and the circuit holds still.
    PressExit();
    for (int i = 0; i < 4 && !world->InGameMenu()->IsActive(); ++i)
        Frame();
    ASSERT_TRUE(world->InGameMenu()->IsActive());
    order.steps.clear();
    Frame();
    EXPECT_EQ(order.steps, step({"menu sound"}));
}

TEST_F(HostGameWorldGL, TheOverlayListsTheWorldsFiguresItsScriptErrorsTheMusicStateAndTheEditingHelp)
{
    Load();
    GameWorld* world = StartDemo(true);
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();

    world->scriptErrors.push_back("level script failed");
    HostTest::Batches batches(calls);
    world->DrawOverlay(batches, true, true);
    const std::vector<std::string> starts{"game logic [ms] = ", "physics [ms] = ", "physics collision [ms] = ",
                                          "collisions = ", "raycasts = ", "monsters = ", "humans = ", "sounds = ",
                                          "sublayers = ", "level script failed", "Music state:", "kill = ",
                                          "player_hurt = ", "enemies = ", "hostile_count = ", "alert = ",
                                          "hostile_alert = ", "upgrade = ", "progress = ",
                                          std::string(GameWorld::freeFloatHelp)};
    ASSERT_EQ(batches.texts.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_TRUE(batches.texts[i].starts_with(starts[i])) << batches.texts[i];
    EXPECT_TRUE(batches.texts[8].ends_with("/256")) << batches.texts[8];
    EXPECT_EQ(batches.colours[9], Framework::Color::Red());
    EXPECT_EQ(batches.colours[0], Framework::Color::White());
    // One line under the other, 12 pixels apart; the help stands at the bottom left.
    for (size_t i = 1; i + 1 < starts.size(); ++i)
        EXPECT_FLOAT_EQ(batches.positions[i].Y - batches.positions[i - 1].Y, 12.0f) << i;
    EXPECT_EQ(batches.positions.back(), Framework::Vector2(2, 346));

    // Without the editing view's help or the music state, and nothing at all when both are off.
    batches.texts.clear();
    world->DrawOverlay(batches, true, false);
    EXPECT_EQ(batches.texts.size(), 11u) << "the figures, the error and the help";
    batches.texts.clear();
    world->DrawOverlay(batches, false, false);
    EXPECT_TRUE(batches.texts.empty());
}

TEST_F(HostGameWorldGL, StepsAndFramesAllocateNothingAfterAWarmUpWithTheDebugOverlayOn)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    host->SetDebugInfo(true);
    host->SetMusicDebugInfo(true);
    // Past the nests' tendril throw (about 2.5 s), whose ropes grow the buckets on their way once.
    for (int i = 0; i < 240; ++i)
        Frame();
    ASSERT_TRUE(world->CanDrawAndSimulate());
    // The host's whole steps and frames, the world's overlay lines among them. The creatures' joint
    // pools still grow when a creature first needs more joints than ever before, so a window may
    // meet that once (on a loaded machine, several in a row); anything allocated every frame fails
    // every window.
    int64_t fewest = -1;
    for (int window = 0; window < 8 && fewest != 0; ++window) {
        TestSupport::AllocationCounter counter;
        for (int i = 0; i < 60; ++i)
            Frame();
        fewest = fewest < 0 ? counter.Allocations() : std::min(fewest, counter.Allocations());
    }
    EXPECT_EQ(fewest, 0);
}

TEST_F(HostGameWorldGL, DebugKeysReloadEditAndScaleOnlyWhenArmed)
{
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    // Within its first second the level is not reloaded by F2.
    for (int i = 0; i < 30 && !(world->CanReload() && world->CanDrawAndSimulate()); ++i)
        Frame();
    ASSERT_LT(world->SecondsSinceStart(), 0.8);
    const uint64_t switches = host->ModeSwitches();
    Key(SDLK_F2, SDL_SCANCODE_F2, true);
    Frame();
    Frame();
    Key(SDLK_F2, SDL_SCANCODE_F2, false);
    EXPECT_EQ(host->ModeSwitches(), switches) << "F2 waits a second after the start";
    for (int i = 0; i < 70; ++i)
        Frame();
    ASSERT_TRUE(world->CanDrawAndSimulate());
    ASSERT_TRUE(world->CanReload());

    // F6, F7, F8: the scaling modes 0, 1, 2.
    const std::tuple<SDL_Keycode, SDL_Scancode, PixelScalingMode> modes[] = {
        {SDLK_F8, SDL_SCANCODE_F8, PixelScalingMode::CRT_EFFECT},
        {SDLK_F6, SDL_SCANCODE_F6, PixelScalingMode::CRISPY_PIXELS},
        {SDLK_F7, SDL_SCANCODE_F7, PixelScalingMode::STRETCHED_PIXELS}};
    for (const auto& [key, code, mode] : modes) {
        Key(key, code, true);
        Frame();
        Key(key, code, false);
        Frame();
        EXPECT_EQ(host->LowRes()->ScalingMode(), mode);
    }

    // Page Up grows the player's creature a node, Page Down hurts one of its nodes.
    auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(world->Players());
    ASSERT_NE(players, nullptr);
    Zividuz::Gameplay::Objects::Zividuz* monster = players->Manager().Player();
    ASSERT_NE(monster, nullptr);
    const auto press = [&](SDL_Keycode key, SDL_Scancode code) {
        Key(key, code, true);
        Frame();
        Key(key, code, false);
        Frame();
    };
    for (int i = 0; i < 600 && !monster->IsVulnerable(); ++i)
        Frame();
    ASSERT_TRUE(monster->IsVulnerable());
    ASSERT_FALSE(monster->IsHurt());
    press(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
    EXPECT_TRUE(monster->IsHurt()) << "a node is hurt";
    const int nodes = monster->NodeCount();
    press(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP);
    EXPECT_GT(monster->NodeCount(), nodes) << "a node grows (and the body takes its class's size)";

    // F2 reloads the level from its file; the new world starts with the key held and is not armed.
    Key(SDLK_F2, SDL_SCANCODE_F2, true);
    Frame();
    Frame();
    world = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(world, nullptr);
    EXPECT_LT(world->SecondsSinceStart(), 0.1);
    EXPECT_EQ(world->Mode(), Zividuz::Engine::GameMode::NORMAL);
    EXPECT_FALSE(world->CanReload());
    // Unarmed, F5 saves nothing while F2 is still held.
    Zividuz::Saves::SaveManager* saves = host->SaveGames();
    ASSERT_NE(saves, nullptr);
    Key(SDLK_F5, SDL_SCANCODE_F5, true);
    Frame();
    Key(SDLK_F5, SDL_SCANCODE_F5, false);
    Key(SDLK_F2, SDL_SCANCODE_F2, false);
    Frame();
    EXPECT_TRUE(saves->CanSaveGame()) << "no quick save started";
    EXPECT_FALSE(saves->SaveExists(Zividuz::Saves::SaveStateType::QUICK_SAVE, 0));
    for (int i = 0; i < 70; ++i)
        Frame();
    EXPECT_TRUE(world->CanReload());

    // F4 opens the editor view of the same level.
    Key(SDLK_F4, SDL_SCANCODE_F4, true);
    Frame();
    Frame();
    Key(SDLK_F4, SDL_SCANCODE_F4, false);
    world = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Mode(), Zividuz::Engine::GameMode::FREE_FLOAT);
    EXPECT_EQ(world->Level()->Name(), "demo");
}

TEST_F(HostGameWorldGL, DebugKeysDoNothingWhileTheSettingIsOff)
{
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < 70; ++i)
        Frame();
    const uint64_t switches = host->ModeSwitches();
    Key(SDLK_F2, SDL_SCANCODE_F2, true);
    Frame();
    Frame();
    Key(SDLK_F2, SDL_SCANCODE_F2, false);
    EXPECT_EQ(host->ModeSwitches(), switches);
    EXPECT_GT(world->SecondsSinceStart(), 1.0);
}

TEST_F(HostGameWorldGL, LeavingTheWorldReleasesItsSoundsAndSwitchingBackAndForthLeavesNone)
{
    Load();
    Zividuz::Sounds::SoundSystem& sounds = *host->GameSounds();
    Zividuz::Sounds::SoundDescription* event = sounds.FindSoundDescription("interface_sounds/menu_select_item");
    ASSERT_NE(event, nullptr);
    const int before = sounds.Studio()->GetLiveInstanceCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(StartDemo(), nullptr);
        Frame();
        Zividuz::Sounds::Sound* sound = sounds.CreateSound(event, Zividuz::Sounds::SOUND_OCCLUSION_MODE::OCCLUDE);
        sound->Start();
        Frame();
        EXPECT_GT(sounds.Studio()->GetLiveInstanceCount(), before);
        host->LoadSandbox();
        Frame();
        Frame();
        ASSERT_NE(dynamic_cast<SandboxWorld*>(host->CurrentSystem()), nullptr);
        // The rooms' music outlives the world by design; only the world's own sounds count here.
        if (host->Music())
            host->Music()->Stop();
        // Released sounds fade out on the mixer's clock (the wall clock) before they are freed.
        for (int wait = 0; wait < 300 && sounds.Studio()->GetLiveInstanceCount() != before; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frame();
        }
        EXPECT_EQ(sounds.Studio()->GetLiveInstanceCount(), before) << "round " << round;
        EXPECT_FALSE(static_cast<bool>(sounds.muffleTest));
    }
}

TEST_F(HostGameWorldGL, ACompletedLevelIsGameOverAndTheMenuHoldsItsTimer)
{
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_FALSE(world->IsGameOver());

    world->Level()->IsCompleted = true;
    Frame();
    ASSERT_TRUE(world->IsGameOver());
    const double startedAt = world->GameOverTime().StartTime();
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_TRUE(host->Controls()->blockNonMenuKeys);
    EXPECT_EQ(world->GameOverTime().StartTime(), startedAt); // restarted only when it began
    const float progress = world->GameOverTime().Progress();
    EXPECT_NEAR(progress, 13.0f / 180.0f, 0.01f);

    // Time in the pause menu does not count.
    PressExit();
    for (int i = 0; i < 4 && !world->InGameMenu()->IsActive(); ++i)
        Frame();
    ASSERT_TRUE(world->InGameMenu()->IsActive());
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(world->GameOverTime().Progress(), progress, 0.02f);

    // A step in which the creature lives and the level is not completed clears it.
    world->Level()->IsCompleted = false;
    PressExit();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(world->IsGameOver());
}

TEST_F(HostGameWorldGL, TheDefaultFontCarriesThePolishLettersOfTheSandboxLine)
{
    Load();
    const Framework::SpriteFont* font = host->DefaultFont();
    ASSERT_NE(font, nullptr);
    for (const char32_t c : std::u32string(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"))
        EXPECT_TRUE(font->HasCharacter(c)) << static_cast<uint32_t>(c);
}

namespace {

// Steps until the host replaces its running game system; the number of steps taken, or -1.
int StepsUntilSwitch(EngineSystem& host, int most)
{
    const uint64_t switches = host.ModeSwitches();
    for (int i = 0; i < most; ++i) {
        host.Update(HostTest::Frame(EngineSystem::stepTicks));
        host.Draw(HostTest::Frame(EngineSystem::stepTicks));
        if (host.ModeSwitches() != switches)
            return i + 1;
    }
    return -1;
}

} // namespace

TEST_F(HostGameWorldGL, ACompletedLevelGoesToItsNextLevelWithTheOverworldOrToTheMenu)
{
    Load(true);
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->Circuit(), nullptr);
    ASSERT_NE(world->Overworld(), nullptr);
    Zividuz::Gameplay::OverworldState* overworld = world->Overworld();
    EXPECT_EQ(world->Circuit()->Game(), world);
    // The carried creature is the player creature's node count, kept only when asked.
    const int32_t nodes = world->Players()->PlayerNodeCount();
    ASSERT_GT(nodes, 0);
    world->SetLastLevel(*world->Level(), 3, true);
    EXPECT_EQ(overworld->LastMonsterSize, nodes);
    EXPECT_EQ(overworld->GateIndex, 3u);
    world->SetLastLevel(*world->Level(), 3, false);
    EXPECT_EQ(overworld->LastMonsterSize, -1);

    // A graph script's NEXT_LEVEL node beats the level through the circuit.
    auto* exit = world->Circuit()->BeatLevel("demo");
    auto* trigger = world->Circuit()->State(0.0f);
    trigger->ConnectTo(exit);
    trigger->SetState(1.0f);
    ASSERT_TRUE(world->Level()->IsBeaten);
    EXPECT_EQ(overworld->LastLevel, "demo");
    EXPECT_TRUE(overworld->LevelsBeaten().contains("demo"));
    const int steps = StepsUntilSwitch(*host, 400);
    EXPECT_GE(steps, 180);
    EXPECT_LE(steps, 240);
    auto* next = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Overworld(), overworld);
    EXPECT_TRUE(next->IsContinuingFromPreviousLevel());

    // Completed with no next level: the menu after the game-over time.
    next->Level()->IsCompleted = true;
    next->Level()->NextLevel.clear();
    const int toMenu = StepsUntilSwitch(*host, 400);
    EXPECT_GE(toMenu, 180);
    EXPECT_LE(toMenu, 240);
    EXPECT_EQ(dynamic_cast<GameWorld*>(host->CurrentSystem()), nullptr);
    EXPECT_EQ(Log().find("Tried to start a new game mode while another game mode was starting."), std::string::npos);
}

TEST_F(HostGameWorldGL, TheEditingViewReloadsOnceASecondAfterTheLastChangeOfItsFiles)
{
    Load(true);
    GameWorld* world = StartDemo(true);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->Mode(), GameMode::FREE_FLOAT);
    EXPECT_EQ(world->WatcherCount(), 2u);
    for (const char* folder : {"Levels", "Scripts"}) {
        const std::string path = std::filesystem::absolute(host->Content().RootDirectory() / std::filesystem::path(folder)).string();
        EXPECT_NE(Log().find("Watched file pattern: " + path + "/demo.*"), std::string::npos) << folder;
    }
    EXPECT_NE(host->CurrentLevelHotReload(), nullptr);

    // Two saves half a second apart, reported on another thread as the watchers do.
    std::thread([world] { world->FreeFloatLevelChanged("demo.json", "Changed"); }).join();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(world->NeedsToReload());
    std::thread([world] { world->FreeFloatLevelChanged("demo.json", "Changed"); }).join();
    const int steps = StepsUntilSwitch(*host, 200);
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 64);
    auto* reloaded = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Mode(), GameMode::FREE_FLOAT);
    EXPECT_EQ(reloaded->Level()->Name(), "demo");
    const uint64_t switches = host->ModeSwitches();
    for (int i = 0; i < 90; ++i)
        Frame();
    EXPECT_EQ(host->ModeSwitches(), switches) << "one reload for the two saves";
    const std::string log = Log();
    EXPECT_NE(log.find("demo.json Changed"), std::string::npos);
    EXPECT_EQ(log.find("Tried to start a new game mode while another game mode was starting."), std::string::npos);
}

TEST_F(HostGameWorldGL, ParticlesShineTheirLightsAndLeaveCasingsOnTheFloor)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    Zividuz::Gameplay::ParticleSystemSet& particles = *world->AllParticles();
    Zividuz::Physics::PhysicsSystem& physics = *world->Physics();
    // The floor beside the creature's start.
    Zividuz::Physics::RaycastResult hit;
    ASSERT_TRUE(physics.Raycast(Zividuz::Engine::Segment(Framework::Vector2(200, 150), Framework::Vector2(200, 400)),
                                Zividuz::Physics::CollisionMask::LEVEL_ALL, hit));
    const Framework::Vector2 floor = hit.point;
    // Past the start's chamber transition.
    for (int i = 0; i < 600 && (i < 60 || !world->CanDrawAndSimulate() || world->Camera()->IsTransition()); ++i)
        Frame();
    ASSERT_TRUE(world->CanDrawAndSimulate());

    // A flame pilot shines its slot's light at the particle as it is drawn; the lighting
    // takes it in the next frame's pass.
    const Framework::Vector2 flame(floor.X + 20.0f, floor.Y - 40.0f);
    particles.FlamePilots().AddParticle(flame, Framework::Vector2(), 0.0f, nullptr, 1.0f);
    Frame();
    const auto& queued = world->Lighting()->QueuedLights();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_NEAR(queued[0]->Position().X, flame.X, 4.0f);
    EXPECT_NEAR(queued[0]->Position().Y, flame.Y, 4.0f);
    EXPECT_GT(queued[0]->LightVertexCount(), 0) << "its mesh was built";

    // A casing that ends its life on the floor is painted into the foreground layer.
    Zividuz::Scene::Layer& foreground = *world->Level()->Foreground();
    particles.Casings().AddParticle(floor - Framework::Vector2(0, 1), Framework::Vector2(), 0.0f, nullptr, 0.01f);
    bool painted = false;
    for (int i = 0; i < 10 && !painted; ++i) {
        host->Update(HostTest::Frame(EngineSystem::stepTicks));
        painted = !foreground.PendingSprites().empty();
        host->Draw(HostTest::Frame(EngineSystem::stepTicks));
    }
    EXPECT_TRUE(painted);
}

// The running mod's Levels folder is watched: two real saves of one of the level's files half a
// second apart reload the level once, a second after the second save (the map's source file,
// so the reload still reads the content's level).
TEST_F(HostGameWorldGL, SavingTheLevelFileTwiceReloadsItOnceASecondAfterTheLastSave)
{
    const std::filesystem::path mod = dir.Path() / "mod";
    std::filesystem::create_directories(mod / "Levels");
    std::ofstream(mod / "settings.json") << "{}";
    host.reset();
    const std::vector<std::string> args{"-runmod", mod.string()};
    CLIParser::Parse(args);
    EngineOptions o;
    o.dataRoot = dir.Path();
    o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
    o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
    o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> { return HostSettings::ForPlatform(p); };
    host = std::make_unique<EngineSystem>(std::move(o));
    CLIParser::Parse({});
    Zividuz::Gameplay::InstallWorldModes(*host);
    Load(true);
    GameWorld* world = StartDemo(true);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->WatcherCount(), 1u) << "a mod without a Scripts folder";

    const auto save = [&] { std::ofstream(mod / "Levels" / "demo.tmx") << "<map/>"; };
    // Real time passes for the watcher thread; game time by the steps.
    const auto stepWaiting = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    save();
    for (int i = 0; i < 200 && !world->NeedsToReload(); ++i)
        stepWaiting(1);
    ASSERT_TRUE(world->NeedsToReload());
    stepWaiting(30);
    save();
    // Wait for the second report before counting the steps.
    for (int i = 0; i < 400 && Log().find("demo.tmx Changed", Log().find("demo.tmx Changed") + 1) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int steps = StepsUntilSwitch(*host, 200);
    EXPECT_GE(steps, 59);
    EXPECT_LE(steps, 64);
    auto* reloaded = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Mode(), GameMode::FREE_FLOAT);
    const uint64_t switches = host->ModeSwitches();
    stepWaiting(90);
    EXPECT_EQ(host->ModeSwitches(), switches) << "one reload for the two saves";
    EXPECT_NE(Log().find("Watched file pattern: " + std::filesystem::absolute(mod / "Levels").string() + "/demo.*"),
              std::string::npos);
}
