// The heads-up display through the real host: "-level demo" played headless, the
// low-resolution picture read back where the class bar and the defensive slot are drawn.
#include "PlayRun.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

namespace Objects = Zividuz::Gameplay::Objects;
using Framework::Color;

// Where the HUD says it draws, seen from inside the running game.
struct Expected {
    bool seen = false;
    Color classColour;
    bool defensiveSlot = false;
    int barLeft = 0;
    int fireCells = 0;
};

// The picture passes the level's colour grading on its way out: a few levels either way.
bool Near(Color a, Color b)
{
    return std::abs(a.R - b.R) <= 6 && std::abs(a.G - b.G) <= 6 && std::abs(a.B - b.B) <= 6;
}

} // namespace

TEST(HUDHostGL, TheClassBarAndTheDefensiveSlotAppearWhereTheHUDPlacesThem)
{
    constexpr uint64_t step = 240; // past the first class change's drop and flash (1/0.6 s)
    Expected expected;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.capture = {step};
    run.inspect = [&](Zividuz::Engine::EngineSystem& host, uint64_t) {
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
        auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
        Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
        if (!player || !players->Manager().hud)
            return;
        const Objects::HUD& hud = *players->Manager().hud;
        expected.seen = true;
        expected.classColour = Objects::MonsterClassSkills::GetMonsterClassColor(player->ClassSkills().CurrentClass());
        expected.defensiveSlot = hud.skillDefensive != nullptr;
        const int f = player->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::FIRE_RESISTANCE)];
        const int m = std::clamp(static_cast<int>(Objects::ClassBits(player->SkillLevels()->maxClass)), 2, 4);
        // Health cells 6 px, separators 4 px, fire cells 5 px (the generated sprites).
        const int width = (5 * 6 + 2 * 4) * (m - 1) + 2 * 5 * f;
        expected.barLeft = (host.PixelWidth() - width) / 2;
        expected.fireCells = f;
    };
    const TestSupport::PlayResult played = run.Play(step);
    ASSERT_TRUE(expected.seen);
    const Zividuz::Engine::Image& picture = played.Frame(step).lowRes;
    ASSERT_GT(picture.width, 0);
    // The first health cell's socket: its outline in the class colour, right of the left
    // separator (4 px) and the left fire cells, at the bar's top row.
    const Color socket = picture.At(expected.barLeft + 4 + 5 * expected.fireCells, 0);
    EXPECT_TRUE(Near(socket, expected.classColour))
        << "(" << int(socket.R) << ", " << int(socket.G) << ", " << int(socket.B) << ")";
    // The defensive slot's background in the bottom-left corner: the class colour halved.
    ASSERT_TRUE(expected.defensiveSlot);
    const Color c = expected.classColour;
    const Color slot = picture.At(5, picture.height - 20);
    EXPECT_TRUE(Near(slot, Color(c.R / 2, c.G / 2, c.B / 2)))
        << "(" << int(slot.R) << ", " << int(slot.G) << ", " << int(slot.B) << ")";
    if (testing::Test::HasFailure())
        TestSupport::WriteFrames(played, TestSupport::TestOutputDir(), "HUDHostGL");
}
