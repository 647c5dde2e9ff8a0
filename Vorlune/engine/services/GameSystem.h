#pragma once
#include "engine/objects/DisposableResource.h"

#include <cstdint>
#include <optional>

namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Scene {
class Lighting;
class Level;
class Chamber;
} // namespace Zividuz::Scene
namespace Zividuz::Gameplay::Logic {
class Circuit;
}
namespace Zividuz::Gameplay {
class ParticleSystemSet;
class VariantEnemy;
class MusicState;
class Weather;
class OverworldState;
class IInGameMenu;
} // namespace Zividuz::Gameplay
namespace Zividuz::Sounds {
class AISoundSystem;
}

namespace Zividuz::Engine {

class IEngine;
class EngineRandom;
class Camera;
class ISoundSystem;

// The base of the game-mode worlds (menu, level, sandbox, model converter); exactly one runs
// at a time and the host drives it through these steps.
class GameSystem : public DisposableResource {
public:
    explicit GameSystem(IEngine& engine) : engineSystem(engine) {}

    virtual double SecondsSinceStart() = 0;
    virtual Physics::PhysicsSystem* Physics() = 0;
    virtual Scene::Lighting* Lighting() = 0;
    virtual EngineRandom* Random() = 0;
    virtual Gameplay::Logic::Circuit* Circuit() = 0;
    virtual Scene::Level* Level() = 0;
    virtual Gameplay::ParticleSystemSet* AllParticles() = 0;
    virtual Gameplay::VariantEnemy* VariantEnemy() = 0;
    virtual Gameplay::MusicState* MusicState() = 0;
    virtual Gameplay::Weather* Weather() = 0;
    virtual Gameplay::OverworldState* Overworld() = 0;
    virtual void SetPixelResolution(int pixelWidth, int pixelHeight) = 0;
    virtual Gameplay::IInGameMenu* InGameMenu() { return nullptr; }
    virtual Sounds::AISoundSystem* AISoundSystem() = 0;
    virtual Engine::Camera* Camera() = 0;
    virtual void ReloadLocale() {}
    virtual void ReloadControls() {}
    virtual void OnFinishLoading() {}
    virtual void OnChamberActivate(Scene::Chamber* chamber) { (void)chamber; }
    // An activated chamber's wind, for the weather of a mode that has one.
    virtual void SetChamberWind(float wind) { (void)wind; }
    virtual void Update() = 0;
    virtual void PhysicsUpdate() = 0;
    virtual void PrepareDraw(float elapsed, float lerp) = 0;
    virtual void Draw(float elapsed, float lerp) = 0;
    virtual void PrepareDrawUI(float elapsed, float lerp) = 0;
    virtual void DrawUI(float elapsed, float lerp) = 0;
    // A hash of the state that must come out the same whenever the same input meets the same
    // content (headless runs compare it); nothing for a mode that has no such state. Modes with
    // a physics world include its StateHash, the camera's position once there is one.
    virtual std::optional<uint64_t> StateHash() { return std::nullopt; }

    IEngine& Engine() const { return engineSystem; }
    ISoundSystem* SoundSystem() const;
    bool IsLoadingFromSave() const { return isLoadingFromSave; }

protected:
    IEngine& engineSystem;
    bool isCredits = false;
    bool isLoadingFromSave = false;
};

} // namespace Zividuz::Engine
