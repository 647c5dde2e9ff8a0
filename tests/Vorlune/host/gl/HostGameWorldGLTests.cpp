// The game world and the sandbox world as the real host's game modes: the demo level loads,
// steps and draws through the host; a missing level falls back; the sandbox draws its line.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "engine/camera/Camera.h"
#include "engine/configuration/HostSettings.h"
#include "engine/headless/FrameCapture.h"
#include "engine/host/IFadeOutEffect.h"
#include "engine/input/GameInput.h"
#include "engine/input/MouseCaptureMode.h"
#include "engine/ui/UIManager.h"
#include "gameplay/sound/SoundSystem.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/SandboxWorld.h"
#include "gameplay/world/WorldModes.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::SandboxWorld;

namespace {

class HostGameWorldGL : public testing::Test {
protected:
    HostGameWorldGL()
    {
        CLIParser::Parse({});
        saved = {GameModes::createGame, GameModes::createSandbox};
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
        Zividuz::Gameplay::InstallWorldModes(*host);
    }
    ~HostGameWorldGL() override
    {
        host->UnloadContent();
        host.reset();
        GameModes::createGame = saved[0];
        GameModes::createSandbox = saved[1];
    }

    void Load()
    {
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
    }
    // One game step and one drawn frame.
    void Frame()
    {
        host->Update(HostTest::Frame(EngineSystem::stepTicks));
        host->Draw(HostTest::Frame(EngineSystem::stepTicks));
    }
    std::string Log() const
    {
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::array<GameModes::GameModeMaker, 2> saved;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostGameWorldGL, TheDemoLevelStartsAsTheGameModeAndFadesInOverFourSeconds)
{
    Load();
    host->LoadLevel("demo", nullptr);
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    auto* world = dynamic_cast<GameWorld*>(host->CurrentSystem());
    ASSERT_NE(world, nullptr);

    ASSERT_NE(world->Level(), nullptr);
    EXPECT_EQ(world->Level()->Name(), "demo");
    ASSERT_NE(world->Physics(), nullptr);
    EXPECT_EQ(world->Physics()->ActiveLayer(),
              static_cast<Zividuz::Physics::ICollisionLayer*>(world->Level()->Foreground()));
    ASSERT_NE(world->Camera(), nullptr);
    EXPECT_EQ(world->Camera()->Level(), static_cast<Zividuz::Engine::ICameraLevel*>(world->Level()));
    // The stand-in creature stands at the level's start marker and the camera follows it.
    ASSERT_NE(world->Camera()->Followed(), nullptr);
    EXPECT_EQ(world->Camera()->Followed()->_Followable_Position(0), world->Level()->FindMarker("init_cam_position"));
    EXPECT_EQ(world->Camera()->Frustum(), Framework::Rectangle(0, 0, host->PixelWidth(), host->PixelHeight()));
    EXPECT_NE(world->Random(), nullptr);
    EXPECT_NE(world->AISoundSystem(), nullptr);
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
    EXPECT_NEAR(world->SecondsSinceStart(), 241.0 / 60.0, 0.02);
    EXPECT_FALSE(world->IsGameOver());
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
