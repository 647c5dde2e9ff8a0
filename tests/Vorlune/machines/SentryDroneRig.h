/*
 * Builds sentry drones over the machines' room, steps them together with physics and counts what
 * they did. `Make` creates a drone with its item drop and keeps both, and `Fly` adds the shared
 * scripted controller and the activation. A test then writes the controller's fields, runs `Step`,
 * and reads the drone, the recorded lists and the sound and particle counters. Drones made here
 * run on the room's one clock and one physics, so a step moves them all.
 */
#pragma once
// The sentry drones' headless world: the machines' room and creature double, a drone world
// that records the music's recounts, the thrown drone's hurts and the crimes it reports, and
// drones made as their seating makes them: `Initialize` with a scripted controller, then
// `Activate`.
#include "MachineWorld.h"

#include "engine/objects/Owned.h"
#include "gameplay/objects/machines/SentryDrone.h"
#include "gameplay/objects/machines/SentryDroneWorld.h"
#include "physics/joints/DistanceJoint.h"
#include "sound/SoundSource.h"

#include "AudioTypes.h"
#include "Studio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MachineTesting {

using Zividuz::Gameplay::Objects::SentryDrone;
using Zividuz::Gameplay::Objects::SentryDroneStartMode;

struct RecordingDroneWorld : Zividuz::Gameplay::Objects::SentryDroneWorld {
    explicit RecordingDroneWorld(IMachineWorld& machines) : SentryDroneWorld(machines) {}
    void UpdateEnemies() override { ++recounts; }
    bool SpeedHurt(bool, Vector2, Vector2 velocityDifference, Zividuz::Engine::GameObject* aggressor,
                   Physics::Body& target, float factor) override
    {
        speedHurts.push_back({aggressor, &target, velocityDifference, factor});
        return true;
    }
    void NoticeCrime(Zividuz::Engine::GameObject* human) override { crimes.push_back(human); }

    struct Hurt {
        Zividuz::Engine::GameObject* aggressor;
        Physics::Body* target;
        Vector2 velocity;
        float factor;
    };
    int recounts = 0;
    std::vector<Hurt> speedHurts;
    std::vector<Zividuz::Engine::GameObject*> crimes;
};

struct DroneRig : TurretRig {
    RecordingDroneWorld droneWorld{world};
    ScriptedController controller;
    std::vector<Zividuz::Engine::Owned<SentryDrone>> drones;
    std::vector<std::unique_ptr<Zividuz::Gameplay::Objects::ItemDrop>> drops;

    ~DroneRig() override
    {
        // Members are destroyed in reverse order, which would free the drops while the drones that
        // were given raw pointers to them still exist. Disposing and clearing the drones here
        // makes them go first.
        for (auto& drone : drones)
            drone->Dispose();
        drones.clear();
    }
    // A drone at the point, not yet activated; null controller: none.
    SentryDrone& Make(Vector2 at, Zividuz::Engine::Controller* mind)
    {
        // Held by pointer, so the drop's address stays the same when the vector grows with a
        // second drone.
        drops.push_back(std::make_unique<Zividuz::Gameplay::Objects::ItemDrop>());
        drops.back()->Initialize(droneWorld);
        auto drone = Zividuz::Engine::MakeOwned<SentryDrone>();
        drone->Initialize(droneWorld, at, mind, drops.back().get());
        drones.push_back(std::move(drone));
        return *drones.back();
    }
    SentryDrone& Fly(Vector2 at, SentryDroneStartMode mode = SentryDroneStartMode::IMMEDIATE)
    {
        // Drones made this way share one controller, so an input set by a test steers every one of
        // them.
        SentryDrone& drone = Make(at, &controller);
        drone.Activate(mode);
        return drone;
    }
    // One step of the drones, then physics.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++world.host.frame;
            // The clock moves before the updates, so a timer read inside a drone's update already
            // counts this step.
            world.clock.time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
            world.physics.SynchronizeWithMainThread();
            for (auto& drone : drones)
                drone->Update();
            world.physics.Update();
        }
        world.physics.SynchronizeWithMainThread();
    }
    int Played(const std::string& path)
    {
        int n = 0;
        // Recorded sounds carry the description's own path, so the given path is resolved first
        // and must name a sound the world can find.
        const std::string full = world.FindSoundDescription(path)->Path();
        for (const auto& p : world.played)
            n += p.path == full ? 1 : 0;
        return n;
    }
    // Playing and not fading out.
    static bool Sounding(const Zividuz::Sounds::SoundSource* source)
    {
        if (!source || !source->IsPlaying())
            return false;
        // Starts as stopped, so a query that leaves the state unwritten counts as silence.
        Audio::PlaybackState state = Audio::PlaybackState::STOPPED;
        source->GetPtr().GetPlaybackState(&state);
        return state != Audio::PlaybackState::STOPPING && state != Audio::PlaybackState::STOPPED;
    }
    int OwnedBy(Zividuz::Particles::CPUParticleSystem& pool, const Zividuz::Engine::GameObject* owner)
    {
        int n = 0;
        for (int i = 0; i < pool.UsedParticles(); ++i)
            n += pool.UserData()[static_cast<std::size_t>(i)].Value() == owner ? 1 : 0;
        return n;
    }
};

} // namespace MachineTesting
