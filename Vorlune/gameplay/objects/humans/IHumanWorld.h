#pragma once
// What the humans and their components need of the running world; GameHumanWorld fills it over
// a game system, tests with a headless world. Humans give their own world the burner's, the
// shield's and the item drop's interfaces, as the creature's world does the burner's, and
// their weapons the weapons' one.
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/math/AABB.h"
#include "gameplay/ai/IDetectorWorld.h"
#include "gameplay/objects/components/Burner.h"
#include "gameplay/objects/components/ItemDrop.h"
#include "gameplay/objects/components/Shield.h"
#include "gameplay/weapons/IWeaponWorld.h"

#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Engine {
class Controller;
}
namespace Framework {
class Texture2D;
}
namespace Zividuz::Engine::Materials {
class MaterialSystem;
}
namespace Zividuz::Gameplay {
class VariantEnemy;
}
namespace Zividuz::Graphics {
class Spritesheet;
}
namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Gameplay::Objects {

class Vehicle;

class IHumanWorld : public Components::IBurnerWorld,
                    public Components::IShieldWorld,
                    public Components::IItemDropWorld,
                    public Weapons::IWeaponWorld,
                    public AI::IDetectorWorld {
public:
    ~IHumanWorld() override = default;
    const Engine::IEngineTime& Clock() override = 0;
    Engine::EngineRandom& Random() override = 0;
    Graphics::SpriteCollection& Sprites(const std::string& name) override = 0;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override = 0;
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override = 0;
    Scene::Lighting* Lighting() override = 0;
    Physics::PhysicsSystem& PhysicsWorld() override = 0;
    Sounds::SoundSystem* SoundSystem() override = 0;
    Sounds::IAISoundPropagation* AISound() override = 0;
    // The box of the chamber the camera shows; none without a camera or a chamber.
    std::optional<Engine::AABB> CurrentChamber() override = 0;
    // The engine's player controls; null without them.
    virtual Engine::Controller* PlayerControls() = 0;
    // The scratch list of bodies shared by body queries.
    std::vector<Physics::Body*>& TmpBodies() override = 0;
    // Asks the engine's panic-propagator duty counter once: whether this caller works this step.
    virtual bool IsPanicPropagatorOnDuty() = 0;
    // The loaded sheet or suite of a human model; KeyNotFoundException naming it when none is.
    virtual Graphics::Spritesheet& HumanSpritesheet(const std::string& name) = 0;
    // Whether a box shows in the camera's view; everything shows without a camera.
    virtual bool IsVisible(const Engine::AABB& /*box*/) { return true; }
    // The footsteps' sounds and particles; none without a running engine.
    virtual Engine::Materials::MaterialSystem* Materials() { return nullptr; }
    // The variant enemies' shader; none before the world made it.
    virtual Gameplay::VariantEnemy* VariantEnemy() { return nullptr; }
    // The variant columns' texture, watched for reloads; none without a graphics device.
    virtual std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>> LoadHumanColors() { return nullptr; }
    // The part of the current chamber the camera shows; none without a camera.
    virtual std::optional<Engine::AABB> VisibleBounds() { return std::nullopt; }
    // The setting that outlines the selected shooters.
    virtual bool DebugActiveShooter() { return false; }
    // What a human needs of the vehicle it sits in; the vehicles answer once they exist.
    struct VehicleSeat {
        int32_t direction = 1;
        Framework::Vector2 exitPosition;
        Physics::Body* mainBody = nullptr;
    };
    virtual VehicleSeat SeatOf(Vehicle* vehicle)
    {
        (void)vehicle;
        return {};
    }
    // Deaths, corpses and their knocks: the music hears of a kill; a fast knock hurts what it
    // hits (false when it did not); whether the level is being restored from a save.
    virtual void NotifyHumanKill(Framework::Vector2 /*position*/) {}
    virtual bool SpeedHurt(bool /*canHurt*/, Framework::Vector2 /*positionDifference*/,
                           Framework::Vector2 /*velocityDifference*/, Engine::GameObject* /*aggressor*/,
                           Physics::Body& /*target*/, float /*factor*/)
    {
        return false;
    }
    virtual bool IsLoadingFromSave() { return false; }
    // The engine's flag of the first head torn off in this run, and its achievement.
    virtual bool FirstHeadRippedOff() { return false; }
    virtual void SetFirstHeadRippedOff(bool /*value*/) {}
    virtual void UnlockFirstHeadRippedOff() {}
};

} // namespace Zividuz::Gameplay::Objects
