#pragma once
// The verlet chains' world over the headless creature world: recorded flames and collision
// sounds, a settable wind (none unless set) and view.
#include "CreatureWorld.h"

#include "gameplay/objects/verlets/VerletObject.h"

#include <string>
#include <utility>
#include <vector>

namespace CreatureTesting {

struct ChainFlame {
    Vector2 position, velocity;
    Engine::GameObject* burner;
};

struct ChainWorld : Objects::IVerletWorld {
    explicit ChainWorld(CreatureWorld& world) : world(&world) {}
    Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Engine::EngineRandom& Random() override { return world->random; }
    const Engine::IEngineTime& Clock() override { return world->clock; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    // Every chain sprite has a collision sound here.
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        lookedUp.push_back(path);
        return world->FindSoundDescription("sounds/hive/tendril_throw");
    }
    void PlayCollisionSound(Vector2 position, float volume, Zividuz::Sounds::SoundDescription*) override
    {
        sounds.emplace_back(position, volume);
    }
    void EmitFlame(Vector2 position, Vector2 velocity, Engine::GameObject* burner) override
    {
        flames.push_back({position, velocity, burner});
    }
    float WindStrength() override { return windStrength; }
    // The weather's field: a steady push that grows with height above y = 0.
    Vector2 Wind(Vector2 at) override { return windStrength == 0.0f ? Vector2() : wind * (1.0f - at.Y * 0.01f); }
    bool IsVisible(const Engine::AABB&) override { return visible; }

    CreatureWorld* world;
    float windStrength = 0.0f;
    bool visible = true;
    Vector2 wind;
    std::vector<std::string> lookedUp;
    std::vector<std::pair<Vector2, float>> sounds;
    std::vector<ChainFlame> flames;
};

} // namespace CreatureTesting
