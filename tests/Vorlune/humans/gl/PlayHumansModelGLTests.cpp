// The humans' own level played as a player would: "-level humans_model" in the real host. Five
// humans of different dress fall onto the floor, stand there, and come back from a quick save.
#include "PlayRun.h"
#include "QuietPlay.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "physics/bodies/PlatformerBody.h"
#include "saves/SaveManager.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

constexpr float floorTop = 224;

Objects::HumanManager* Humans(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
}

// What a player would see of one human, and what a save must keep.
struct Seen {
    // Where the map's point put the human (the body centre + legs offset), and where its body's
    // bottom stands (centre + feet offset).
    Vector2 placed;
    Vector2 feet;
    Objects::ArmorType armor = Objects::ArmorType::NONE;
    bool antenna = false;
    Objects::PropActionType prop = Objects::PropActionType::NONE;
    int32_t health = 0;
    bool walking = false;
    bool bodyActive = false;
    bool scientist = false;
    int32_t direction = 0;
};

std::vector<Seen> Look(const Objects::HumanManager& humans)
{
    std::vector<Seen> seen;
    for (int32_t i = 0; i < humans.Count(); ++i) {
        Objects::Human& h = *humans[i];
        const Vector2 placed = h.get_DisplayPosition();
        seen.push_back({placed, placed + (Objects::Human::feetOffset - Objects::Human::legsOffset), h.armorType, h.hasAntenna, h.propAction, h.health,
                        h.get_IsPlatformerPhysics(), h.get_Body().IsActive(), h.get_IsScientist(), h.direction});
    }
    return seen;
}

TEST(PlayHumansModel, TheFivePlacedHumansFallOntoTheFloorAndStandThere)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_model"};
    run.worldModes = true;
    run.capture = {0, 120};
    std::vector<Seen> atStart, seen;
    int32_t count = -1, allocated = -1;
    run.eachStep = HumanTesting::QuietLevelHumans;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        Objects::HumanManager* humans = Humans(host);
        ASSERT_NE(humans, nullptr) << "the level's human manager is the real one";
        if (step == 0) {
            atStart = Look(*humans);
            return;
        }
        count = humans->Count();
        allocated = humans->Allocated();
        seen = Look(*humans);
    };
    const TestSupport::PlayResult played = run.Play(120);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    // The debug overlay's "humans = 5/5".
    EXPECT_EQ(count, 5);
    EXPECT_EQ(allocated, 5);
    ASSERT_EQ(seen.size(), 5u);
    ASSERT_EQ(atStart.size(), 5u);
    // The manager sorts its humans by armour in its first step: compare them west to east.
    const auto westToEast = [](const Seen& a, const Seen& b) { return a.feet.X < b.feet.X; };
    std::sort(atStart.begin(), atStart.end(), westToEast);
    std::sort(seen.begin(), seen.end(), westToEast);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("human " + std::to_string(i));
        EXPECT_EQ(atStart[i].placed.Y, floorTop - 16) << "placed 16 px above the floor";
        EXPECT_NEAR(seen[i].feet.Y, floorTop, 1.0f) << "fell onto it";
        EXPECT_NEAR(seen[i].feet.X, atStart[i].feet.X, 1.0f) << "and stands where it landed";
        EXPECT_EQ(seen[i].health, 1000);
        EXPECT_TRUE(seen[i].walking);
        EXPECT_TRUE(seen[i].bodyActive);
    }
    // Each as the map dresses it; the manager sorts them by armour, so each is found by its place.
    struct Dress {
        float x;
        Objects::ArmorType armor;
        bool antenna;
        Objects::PropActionType prop;
        bool scientist;
        int32_t direction;
    };
    const Dress dress[] = {
        {80, Objects::ArmorType::NONE, false, Objects::PropActionType::SITTING_AT_COMPUTER, true, 0},
        {160, Objects::ArmorType::NONE, false, Objects::PropActionType::NONE, false, -1},
        {240, Objects::ArmorType::HAZMAT, false, Objects::PropActionType::NONE, false, 0},
        {320, Objects::ArmorType::PARKA, true, Objects::PropActionType::NONE, false, 0},
        {400, Objects::ArmorType::NONE, false, Objects::PropActionType::NONE, false, 0},
    };
    for (const Dress& d : dress) {
        SCOPED_TRACE("human at " + std::to_string(d.x));
        const auto found = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return std::fabs(s.feet.X - d.x) < 1.0f; });
        ASSERT_NE(found, seen.end());
        EXPECT_EQ(found->armor, d.armor);
        EXPECT_EQ(found->antenna, d.antenna);
        EXPECT_EQ(found->prop, d.prop);
        EXPECT_EQ(found->scientist, d.scientist);
        if (d.direction != 0) {
            EXPECT_EQ(found->direction, d.direction) << "placed facing left";
        }
    }
}

TEST(PlayHumansModel, TwoRunsEndWithTheSameStateHash)
{
    const auto play = [] {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "humans_model"};
        run.worldModes = true;
        return run.Play(300);
    };
    const TestSupport::PlayResult first = play(), second = play();
    ASSERT_TRUE(first.stateHash.has_value());
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_EQ(first.log.find("ERROR"), std::string::npos) << first.log;
}

// F5 at step 120 saves; the humans are then changed by hand, and F9 brings back the saved ones.
TEST(PlayHumansModel, AQuickLoadBringsEachHumanBackWithItsPlaceDressAndHealth)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_model"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    run.script = "wait 119\nkey down F5\nwait 1\nkey up F5\nwait 100\nkey down F9\nwait 1\nkey up F9\n";
    run.capture = {119, 130, 215, 260};
    std::vector<Seen> saved, back;
    const Zividuz::Engine::GameSystem* savedWorld = nullptr;
    const Zividuz::Engine::GameSystem* loadedWorld = nullptr;
    bool saveWritten = false;
    run.eachStep = HumanTesting::QuietLevelHumans;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        Objects::HumanManager* humans = Humans(host);
        ASSERT_NE(humans, nullptr);
        if (step == 119) {
            saved = Look(*humans);
            savedWorld = host.CurrentSystem();
        } else if (step == 130) {
            // What the save must undo.
            for (int32_t i = 0; i < humans->Count(); ++i) {
                Objects::Human& h = *(*humans)[i];
                h.health = 1;
                h.hasAntenna = !h.hasAntenna;
                h.propAction = Objects::PropActionType::PLAYING_VIDEOGAME;
                h.armorType = Objects::ArmorType::SWAT;
            }
        } else if (step == 215) {
            Zividuz::Saves::SaveManager* saves = host.SaveGames();
            ASSERT_NE(saves, nullptr);
            for (int i = 0; i < 5000 && !saves->CanSaveGame(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            saveWritten = saves->SaveExists(Zividuz::Saves::SaveStateType::QUICK_SAVE, 0);
        } else if (step == 260) {
            loadedWorld = host.CurrentSystem();
            back = Look(*humans);
        }
    };
    const TestSupport::PlayResult played = run.Play(260);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    ASSERT_TRUE(saveWritten) << played.log;
    EXPECT_NE(loadedWorld, savedWorld) << "the world came from the save";
    ASSERT_EQ(saved.size(), 5u);
    ASSERT_EQ(back.size(), saved.size());
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE("human " + std::to_string(i));
        // The loaded level's first step runs the humans' own minds before the test quiets them
        // again: a step of walk at most.
        EXPECT_LT(Vector2::Distance(back[i].feet, saved[i].feet), 2.0f);
        EXPECT_EQ(back[i].armor, saved[i].armor);
        EXPECT_EQ(back[i].antenna, saved[i].antenna);
        EXPECT_EQ(back[i].prop, saved[i].prop);
        EXPECT_EQ(back[i].health, 1000);
        EXPECT_TRUE(back[i].walking);
        EXPECT_TRUE(back[i].bodyActive);
    }
}

} // namespace
