#pragma once
// The carried weapons over the headless human world with the real particle set, a recorded AI
// hearing and a shooter, on the engine's tick clock.
#include "../gameplay/ParticleSetTestSupport.h"
#include "HumanWorld.h"

#include "gameplay/weapons/Firearm.h"
#include "gameplay/weapons/Flamethrower.h"
#include "gameplay/weapons/Phaser.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace WeaponTesting {

using namespace HumanTesting;
namespace Weapons = Zividuz::Gameplay::Weapons;
using Weapons::Weapon;
using Zividuz::Gameplay::ParticleSystemSet;
using Zividuz::Particles::CPUParticleSystem;

inline constexpr float pi = 3.14159265358979f;

// A weapon with only the base's behaviour.
struct BareWeapon : Weapon {
    explicit BareWeapon(Weapons::IWeaponWorld& world) : Weapon(world, "bare", 1) {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Shoot(Engine::GameObject*, Vector2, Vector2, bool) override {}
    using Weapon::DrawMuzzleFlash;
    using Weapon::Vibrate;
};

struct WeaponRig : Zividuz::Particles::Testing::ParticleWorld {
    Zividuz::Gameplay::Testing::ParticleSetWorld particleWorld{&sheet};
    std::unique_ptr<ParticleSystemSet> set = std::make_unique<ParticleSystemSet>(particleWorld);
    HumanWorld world;
    RecordedAISounds heard;
    Zividuz::Gameplay::Testing::Target shooter{Engine::Interface::HURTABLE, 3};
    // The engine's clock counts whole ticks, as the game's does.
    int64_t ticks = 100'000'000;

    WeaponRig()
    {
        world.particles = set.get();
        world.aiSound = &heard;
        world.clock.time = static_cast<double>(ticks) * 1e-7;
    }
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }

    std::unique_ptr<Weapon> Make(const std::string& name)
    {
        std::unique_ptr<Weapon> made = Weapon::CreateWeapon(world, name);
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
    template <class T>
    std::unique_ptr<T> MakeAs(const std::string& name)
    {
        std::unique_ptr<Weapon> made = Make(name);
        auto* typed = dynamic_cast<T*>(made.get());
        EXPECT_NE(typed, nullptr) << name;
        made.release();
        return std::unique_ptr<T>(typed);
    }
    // One step of game time.
    void Tick(int n = 1)
    {
        ticks += n * CreatureWorld::stepTicks;
        world.clock.time = static_cast<double>(ticks) * 1e-7;
    }
    std::string PathOf(const char* event) { return world.FindSoundDescription(event)->Path(); }
    // The carrier's sheet with the weapons' frames (each frame 16 x 8, the four side by side).
    Zividuz::Graphics::Spritesheet& CarrierSheet(Zividuz::Graphics::FastSpriteBatch::SpriteSheet* drawnInto = nullptr)
    {
        if (!carrier) {
            carrier = CreatureWorld::TestSheet({{"weapon_pistol", 16, 8, 4, {0.25f, 0.5f}, 254},
                                                {"weapon_assault_rifle", 16, 8, 4, {0.25f, 0.5f}, 254},
                                                {"weapon_shotgun", 16, 8, 4, {0.25f, 0.5f}, 254},
                                                {"weapon_flamethrower", 16, 8, 1, {0.25f, 0.5f}, 255}});
            carrier->SetSpriteSheet(drawnInto ? drawnInto : &sheet);
        }
        return *carrier;
    }
    std::unique_ptr<Zividuz::Graphics::Spritesheet> carrier;
};

} // namespace WeaponTesting
