#pragma once
// The obstacles' world over the headless creature world: the world's clock, generator, physics,
// sheets and real sound events; plain one-shots go to the world's record (`played`), AI
// one-shots are recorded here and passed to the world's `aiSound`; particle calls are recorded
// per system; the game world's speed damage answers `speedHurts`; the camera box is the
// world's `view`. UseForMaps makes a loaded map's obstacles over it.
#include "CreatureWorld.h"

#include "gameplay/objects/props/IObstacleWorld.h"
#include "gameplay/objects/props/Obstacle.h"

#include <memory>
#include <string>
#include <vector>

namespace CreatureTesting {

struct ObstacleWorld : Objects::IObstacleWorld {
    using Particles = Objects::ObstacleParticles;
    struct Particle {
        Particles system;
        Vector2 position, velocity, scale;
        Framework::Color color;
    };
    struct Burst {
        Particles system;
        Vector2 position;
        int32_t count;
        float speed;
        Vector2 velocity;
        Framework::Color color;
    };
    struct HurtCall {
        bool canHurt;
        Vector2 positionDifference, velocityDifference;
        Engine::GameObject* aggressor;
        Physics::Body* target;
        float modifier;
    };

    explicit ObstacleWorld(CreatureWorld& world) : world(&world) {}

    const Engine::IEngineTime& Clock() override { return world->clock; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    void PlayAIOneShot(Vector2 position, Vector2 velocity, float volume, float loudness,
                       Zividuz::Sounds::SoundDescription* sound, Zividuz::Sounds::AISoundType type) override
    {
        heard.push_back({sound ? std::string(sound->Path()) : "", position, velocity, volume, loudness, type, false});
        if (world->aiSound)
            world->aiSound->PlayOneShot(position, velocity, volume, loudness, sound, type, false, nullptr);
    }
    uint64_t CurrentPhysicsFrame() override { return world->host.frame; }
    Engine::EngineRandom& Random() override { return world->random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Sounds::SoundDescription* sound) override
    {
        world->PlayOneShot(position, volume, sound);
    }
    void AddParticle(Particles system, Vector2 position, Vector2 velocity, Vector2 scale,
                     Framework::Color color) override
    {
        added.push_back({system, position, velocity, scale, color});
    }
    void Explode(Particles system, Vector2 position, int32_t count, float speed, Vector2 velocity,
                 Framework::Color color) override
    {
        exploded.push_back({system, position, count, speed, velocity, color});
    }
    bool SpeedHurt(bool canHurt, Vector2 positionDifference, Vector2 velocityDifference, Engine::GameObject* aggressor,
                   Physics::Body& target, float modifier) override
    {
        hurts.push_back({canHurt, positionDifference, velocityDifference, aggressor, &target, modifier});
        return canHurt && speedHurts;
    }
    Engine::AABB CameraBounds() override { return world->view; }

    // The particles of one system, summed over its calls.
    int32_t Count(Particles system) const
    {
        int32_t n = 0;
        for (const Particle& p : added)
            n += p.system == system ? 1 : 0;
        for (const Burst& b : exploded)
            n += b.system == system ? b.count : 0;
        return n;
    }

    // A map's obstacles are made over this world (call before world.Load).
    void UseForMaps()
    {
        world->installCreators = [this](Scene::ObjectCreators& creators) {
            creators.Set<Scene::ObstacleArguments>(
                [this](Engine::GameSystem*, const Scene::ObstacleArguments& a) -> Engine::Owned<Engine::GameObject> {
                    auto obstacle = Engine::MakeOwned<Objects::Obstacle>();
                    obstacle->Initialize(*this, a.position, a.width, a.height, a.strength, nullptr, a.initDynamic);
                    made.push_back(obstacle.get());
                    return obstacle;
                });
        };
    }

    CreatureWorld* world;
    std::vector<RecordedAISounds::Heard> heard;
    std::vector<Particle> added;
    std::vector<Burst> exploded;
    std::vector<HurtCall> hurts;
    // What the game world's rule answers for a hit it may hurt.
    bool speedHurts = false;
    // The map's obstacles in the order made.
    std::vector<Objects::Obstacle*> made;
};

} // namespace CreatureTesting
