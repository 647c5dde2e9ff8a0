// The behaviours' level played as a player would: "-level humans_behaviours" in the real host,
// with no input. The player's creature stands west of the middle, where a dark creature wanders
// under its own mind; the workers east of them see the player's creature, panic and flee or
// cower, and the pistol guard keeps its distance and fires at it.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/ai/BiomassAIController.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
using Mind = Zividuz::Gameplay::AI::HumanController;
using Zividuz::Gameplay::AI::BiomassAIController;

// What one worker did over the whole run. The flags latch: once set they stay set, so a panic that
// has ended by the last step still counts.
struct Watched {
    Vector2 start;
    bool panicked = false;
    bool fled = false;
    bool cowered = false;
    // Y grows downwards, so the lowest point is the largest Y. It is gathered only while the human
    // is calm.
    float lowestFeet = 0;
};

struct Seen {
    int humans = 0;
    bool darkHasTheAI = false;
    // Empty until the dark creature is first seen, so no position has to stand for "not yet
    // known".
    std::optional<Vector2> darkStart;
    float darkMoved = 0;
    bool guardArmed = false;
    bool guardFiring = false;
    int guardBullets = 0;
    // Keyed by role. Two humans given the same role would share one entry.
    std::map<std::string, Watched> people;
};

// Plays the level once and gathers what the tests judge. Observations are returned, while the
// run's own result, with its log and state hash, goes out through the parameter.
Seen PlayBehaviours(TestSupport::PlayResult& played)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_behaviours"};
    run.worldModes = true;
    Seen seen;
    const Objects::Human* guard = nullptr;
    bool listening = false;
    // A human gets its role at first sight and keeps it by pointer, so a worker that later flees
    // past the shelf's height is not renamed.
    std::map<const Objects::Human*, std::string> names;
    run.eachStep = [&](EngineSystem& host, uint64_t) {
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
        auto* humans = level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
        auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
        // Steps before the level is populated are skipped, so start positions come from the first
        // step with humans in it.
        if (!humans || !players || humans->Count() == 0)
            return;
        // Must come before the position reads below, which should not overlap work on the physics
        // thread.
        if (Zividuz::Physics::PhysicsSystem* physics = game->Physics(); physics && physics->IsInsideThread())
            physics->SynchronizeWithMainThread();
        Objects::PlayerManager& manager = players->Manager();
        Objects::Zividuz* dark = nullptr;
        for (int i = 0; i < manager.Count(); ++i)
            if (Objects::IsDark(manager[i]->ClassSkills().CurrentClass()))
                dark = manager[i];
        // Without a dark creature the whole step goes unrecorded, the humans included.
        if (!dark)
            return;
        if (dynamic_cast<BiomassAIController*>(dark->Controller()))
            seen.darkHasTheAI = true;
        if (!seen.darkStart)
            seen.darkStart = dark->CurrentPosition();
        // The farthest sideways distance from the start, not the path walked: from 100 to 90 and
        // then to 105 gives 10. Falling adds nothing.
        seen.darkMoved = std::max(seen.darkMoved, std::fabs(dark->CurrentPosition().X - seen.darkStart->X));
        Objects::Zividuz* player = manager.Player();
        if (!player)
            return;
        const Vector2 creature = player->CurrentPosition();
        seen.humans = humans->Count();
        for (int32_t i = 0; i < humans->Count(); ++i) {
            Objects::Human* h = (*humans)[i];
            if (!names.contains(h)) {
                const bool armed = h->get_Weapon() != nullptr;
                // The weapon is tested first, so height only sorts the unarmed: Y 160 is the
                // shelf, 170 already the floor.
                const std::string name = armed ? "guard" : h->get_Position().Y < 170 ? "shelf worker" : "floor worker";
                names[h] = name;
                Watched& w = seen.people[name];
                w.start = h->get_Position();
                w.lowestFeet = w.start.Y;
                if (armed)
                    guard = h;
            }
            Watched& w = seen.people[names[h]];
            Mind& mind = h->Controller();
            // A panicking human runs over ledges; a calm one never does (placed a little above
            // its floor, it settles first).
            if (mind.mode == Mind::BehaviorMode::NORMAL)
                w.lowestFeet = std::max(w.lowestFeet, h->get_Position().Y);
            // The guard leaves the loop here, so its entry never gets the panic flags.
            if (h == guard) {
                seen.guardArmed = seen.guardArmed || mind.mode == Mind::BehaviorMode::ARMED;
                seen.guardFiring = seen.guardFiring || mind.offensiveAction;
                continue;
            }
            // Cowering and fleeing count only in panic. Fleeing needs offset and heading to agree
            // in sign: a worker 50 to the right of the creature flees with x at 1, not at -1.
            if (mind.mode != Mind::BehaviorMode::PANIC)
                continue;
            w.panicked = true;
            w.cowered = w.cowered || mind.actionMode == Mind::ActionMode::TERRIFIED;
            // Its run away from the creature (the walk itself is the human's status step's).
            if (mind.isRunning && mind.x != 0 && (h->get_Position().X - creature.X) * mind.x > 0)
                w.fled = true;
        }
        Zividuz::Gameplay::ParticleSystemSet* particles = game->AllParticles();
        // The handler is added once; adding it every step would count one bullet many times. It
        // waits for the guard because births are matched against that pointer.
        if (particles && !listening && guard) {
            listening = true;
            auto* bullets = &particles->Bullets();
            // The bullets pointer is a local of this step and is copied; the two references reach
            // variables that outlive the step.
            bullets->OnBirth().Add([&seen, bullets, &guard](int32_t k) {
                if (bullets->UserData()[static_cast<size_t>(k)].Value() == guard)
                    ++seen.guardBullets;
            });
        }
    };
    played = run.Play(300);
    return seen;
}

TEST(PlayHumansBehaviours, TheWorkersFleeTheCreatureTheGuardFiresAndTheDarkCreatureWanders)
{
    TestSupport::PlayResult played;
    const Seen seen = PlayBehaviours(played);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    EXPECT_EQ(seen.humans, 3);
    EXPECT_TRUE(seen.darkHasTheAI) << "a dark creature of a level runs the biomass AI";
    EXPECT_GT(seen.darkMoved, 16.0f) << "it wanders from its first steps";
    for (const char* name : {"floor worker", "shelf worker"}) {
        SCOPED_TRACE(name);
        // Stops here if the role never appeared, since at() would throw.
        ASSERT_TRUE(seen.people.contains(name));
        const Watched& w = seen.people.at(name);
        EXPECT_TRUE(w.panicked);
        EXPECT_TRUE(w.fled || w.cowered) << "it runs away from the creature or cowers";
        // A calm worker starting at Y 160 may settle to 183, but 184 fails.
        EXPECT_LT(w.lowestFeet - w.start.Y, 24.0f) << "nobody walks off the shelf while calm";
    }
    ASSERT_TRUE(seen.people.contains("guard"));
    EXPECT_TRUE(seen.guardArmed);
    EXPECT_TRUE(seen.guardFiring);
    EXPECT_GT(seen.guardBullets, 0) << "its pistol's bullets fly";
}

TEST(PlayHumansBehaviours, TwoRunsEndInTheSameState)
{
    TestSupport::PlayResult first, second;
    PlayBehaviours(first);
    PlayBehaviours(second);
    // Two missing hashes would compare equal and prove nothing.
    ASSERT_TRUE(first.stateHash);
    EXPECT_EQ(first.stateHash, second.stateHash);
}

} // namespace
