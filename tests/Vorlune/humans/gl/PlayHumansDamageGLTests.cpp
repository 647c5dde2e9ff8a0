// The ward played through the real game: the corpses the map lays down lie where their
// polylines put them, and the creature's grab fells and kills the worker beside it.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "engine/configuration/ConfigurationFile.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/world/CreaturePlayers.h"
#include "physics/PhysicalPoint.h"
#include "scene/Level.h"
#include "sound/music/MusicState.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

constexpr uint64_t grabStep = 120;
// The grab's one hurt does not kill; the rest of the worker's health goes here.
constexpr uint64_t killStep = 300;

struct Lying {
    bool found = false;
    Vector2 upper, mid, lower;
    int32_t health = -1;
    bool died = false, walking = true;
};

struct Seen {
    Lying scientist, lyingWorker, worker;
    bool killMusic = false;
    bool holdsCorpsePart = false;
};

Objects::Human* Named(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Objects::Human*>(level->FindObject(name)) : nullptr;
}

Lying Look(Objects::Human* human)
{
    Lying l;
    if (!human)
        return l;
    l.found = true;
    Objects::HumanCorpse& corpse = human->get_Corpse();
    // Where the last frame drew them: the collision pass owns the points meanwhile.
    l.upper = corpse.get_BodyUpper()->center->Interpolate(1.0f);
    l.mid = corpse.get_BodyMiddle()->center->Interpolate(1.0f);
    l.lower = corpse.get_BodyLower()->center->Interpolate(1.0f);
    l.health = human->health;
    l.died = human->hasDiedSuccessfully;
    l.walking = human->isPlatformerPhysics;
    return l;
}

Seen LookAll(EngineSystem& host)
{
    Seen s;
    s.scientist = Look(Named(host, "dead_scientist"));
    s.lyingWorker = Look(Named(host, "lying_worker"));
    s.worker = Look(Named(host, "worker"));
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    if (Zividuz::Gameplay::MusicState* music = game ? game->MusicState() : nullptr)
        s.killMusic = music->IsKillRunning();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
    const Objects::GrabSkill* grab = player ? player->ClassSkills().GetGrabSkill() : nullptr;
    Zividuz::Engine::GameObject* held = grab ? grab->EatenObject() : nullptr;
    s.holdsCorpsePart = held && typeid(*held) == typeid(Objects::Corpse::Part);
    return s;
}

std::string Describe(const std::map<uint64_t, Seen>& seen)
{
    std::ostringstream out;
    for (const auto& [step, s] : seen)
        out << "step " << step << ": worker health " << s.worker.health << " walking " << s.worker.walking
            << " died " << s.worker.died << " music " << s.killMusic << " part " << s.holdsCorpsePart << "\n";
    return out.str();
}

} // namespace

TEST(PlayHumansDamage, TheMapsCorpsesLieOnTheFloorAndTheGrabKillsTheWorker)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_damage"};
    run.worldModes = true;
    run.script = "wait " + std::to_string(grabStep) + "\nmouse move 265 262\nmouse down Right\n";
    for (uint64_t step = 60; step <= 420; step += 20)
        run.capture.push_back(step);
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) { seen[step] = LookAll(host); };
    run.eachStep = [](EngineSystem& host, uint64_t step) {
        if (step == killStep)
            if (Objects::Human* worker = Named(host, "worker"))
                worker->health = 0;
    };
    const TestSupport::PlayResult result = run.Play(600);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;

    // The dead scientist lies along its polyline, middle at its middle point.
    const Lying& dead = seen[grabStep].scientist;
    ASSERT_TRUE(dead.found) << result.log;
    EXPECT_LE(Vector2::Distance(dead.mid, Vector2(300, 216)), 4.0f);
    EXPECT_NEAR(Vector2::Distance(dead.upper, dead.mid), 13.0f, 4.0f);
    EXPECT_NEAR(Vector2::Distance(dead.lower, dead.mid), 13.0f, 4.0f);
    EXPECT_LT(dead.upper.X, dead.lower.X) << "the upper end at the polyline's first point";
    EXPECT_EQ(dead.health, 0);
    EXPECT_TRUE(dead.died);
    EXPECT_FALSE(dead.walking);

    // The living one lies on the floor where it was laid, alive.
    const Lying& living = seen[60].lyingWorker;
    ASSERT_TRUE(living.found);
    EXPECT_GT(living.health, 0);
    EXPECT_FALSE(living.walking);
    EXPECT_LE(Vector2::Distance(living.mid, Vector2(380, 216)), 16.0f);

    // The grab's counted hit fells the worker and costs it 200; the grab then holds a part of
    // its corpse. Emptied of health it dies in its next step, and the music hears of the kill.
    const std::string all = Describe(seen);
    ASSERT_TRUE(seen[grabStep].worker.found);
    EXPECT_TRUE(seen[grabStep].worker.walking) << all;
    EXPECT_EQ(seen[grabStep].worker.health, 1000) << all;
    const Seen& grabbed = seen[grabStep + 20];
    EXPECT_FALSE(grabbed.worker.walking) << all;
    EXPECT_EQ(grabbed.worker.health, 800) << all;
    EXPECT_TRUE(grabbed.holdsCorpsePart) << all;
    EXPECT_FALSE(grabbed.worker.died) << all;
    // The grab keeps pulling the shoulders away from the body: the worker is torn apart and dies
    // before the test would empty its health.
    EXPECT_FALSE(grabbed.killMusic) << all;
    const Seen& killed = seen[killStep + 20];
    EXPECT_TRUE(killed.worker.died) << all;
    EXPECT_EQ(killed.worker.health, 0) << all;
    EXPECT_TRUE(killed.killMusic) << all;
}

// By place and state: a level restored from a save has no table of named objects.
static Objects::Human* DeadNear(EngineSystem& host, Vector2 at)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    auto* humans = level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
    for (int32_t i = 0; humans && i < humans->Count(); ++i) {
        Objects::Human* h = (*humans)[i];
        if (h && h->health <= 0 && !h->isPlatformerPhysics &&
            Vector2::Distance(h->get_Corpse().get_BodyMiddle()->center->Interpolate(1.0f), at) < 16.0f)
            return h;
    }
    return nullptr;
}

TEST(PlayHumansDamage, AQuickSaveAndLoadBringTheDeadScientistBackWhereItLay)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_damage"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    constexpr uint64_t saveStep = 120, loadStep = 180, after = 240;
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    run.capture = {saveStep, after};
    std::map<uint64_t, Lying> seen;
    std::map<uint64_t, const void*> which;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        Objects::Human* h = DeadNear(host, Vector2(300, 216));
        seen[step] = Look(h);
        which[step] = h;
    };
    const TestSupport::PlayResult result = run.Play(after);
    ASSERT_TRUE(seen[saveStep].found) << result.log;
    const Lying& back = seen[after];
    ASSERT_TRUE(back.found) << result.log;
    EXPECT_NE(which[after], which[saveStep]) << "the level came from the save";
    EXPECT_LE(Vector2::Distance(back.mid, seen[saveStep].mid), 4.0f);
    EXPECT_LE(Vector2::Distance(back.upper, seen[saveStep].upper), 4.0f);
    EXPECT_TRUE(back.died);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
