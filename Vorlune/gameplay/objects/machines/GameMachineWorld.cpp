// The machines' world over a running game system.
#include "gameplay/objects/machines/IMachineWorld.h"

#include "engine/camera/Camera.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/errors/EngineException.h"
#include "engine/input/GameInput.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/time/DutySlots.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/verlets/GameVerletWorld.h"
#include "gameplay/world/GameWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a missing service into an exception that names it. It guards what a machine cannot run
// without: the random generator, physics, sprites and the circuit. Sound, camera, lighting and
// controller input may be absent and are answered with null, a default or no action.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A machine needs the running world's ") + what + ".");
    return *value;
}

// Asks the game system afresh on each call, so a camera or level that changes is seen at once.
// Kept here are just the scratch list and the verlet world. The game is borrowed and must outlive
// this object.
class GameMachineWorld final : public IMachineWorld {
public:
    explicit GameMachineWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return Required(game->Engine().Sprites(), "sprites")[name];
    }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override
    {
        if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
            sounds->PlayOneShot(position, volume, sound);
    }
    Sounds::SoundSystem* SoundSystem() override { return game->Engine().GameSounds(); }
    Sounds::IAISoundPropagation* AISound() override { return game->AISoundSystem(); }
    void ShakeCamera(float amplitude, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->Shake(amplitude, duration);
    }
    void DirectionalShakeCamera(Framework::Vector2 direction, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->DirectionalShake(direction, duration);
    }
    Framework::Vector2 CameraCenter() override
    {
        const Engine::Camera* camera = game->Camera();
        // Without a camera the answer is the origin, which a caller cannot tell from a real centre
        // there; VisibleBounds does tell the two apart.
        return camera ? camera->CenterPosition() : Framework::Vector2();
    }
    std::optional<Engine::AABB> CurrentChamber() override
    {
        const Engine::Camera* camera = game->Camera();
        const Engine::ICameraChamber* chamber = camera ? camera->CurrentChamber() : nullptr;
        // Empty both without a camera and with a camera that has no chamber yet.
        if (!chamber)
            return std::nullopt;
        return chamber->Bounds();
    }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    void AddChamberAmbientColor(Framework::Color color, float amount) override
    {
        if (Scene::Chamber* chamber = CameraChamber())
            chamber->AddAmbientColor(color, amount);
    }
    void PlayControllerVibration(const Engine::VibrationSetting& curve, float timeScaleDistribution,
                                 float intensityDistribution, float strength) override
    {
        if (Engine::GameInput* input = game->Engine().Input())
            input->PlayVibration(curve, timeScaleDistribution, intensityDistribution, strength);
    }
    ParticleSystemSet* Particles() override { return game->AllParticles(); }
    IVerletWorld* VerletWorld() override
    {
        // Made on the first request and kept, so later calls return the same object and machines
        // that never ask pay nothing.
        if (!verlets)
            verlets = std::make_unique<GameVerletWorld>(*game);
        return verlets.get();
    }

    uint64_t FrameCounter() override { return game->Engine().CurrentFrame(); }
    double SecondsSinceStart() override { return game->SecondsSinceStart(); }
    bool IsDetectorOnDuty() override { return game->Engine().Duties().enemyDetector.IsOnDuty(); }
    std::optional<Engine::AABB> VisibleBounds() override
    {
        const Engine::Camera* camera = game->Camera();
        if (!camera)
            return std::nullopt;
        // Turns position and size into two corners: X 100, Y 50, Width 320, Height 180 becomes the
        // box (100, 50) to (420, 230).
        const Framework::Rectangle& r = camera->BoundsWithinChamber();
        return Engine::AABB(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.X + r.Width),
                            static_cast<float>(r.Y + r.Height));
    }
    Scene::Chamber* CameraChamber() override
    {
        const Engine::Camera* camera = game->Camera();
        // The camera knows its chamber by an interface, so the cast finds the scene's own type. It
        // gives null for a missing chamber and for one of another type, and AddChamberAmbientColor
        // relies on that test.
        return dynamic_cast<Scene::Chamber*>(camera ? camera->CurrentChamber() : nullptr);
    }
    Logic::Nodes::State& NewState(bool on) override
    {
        // The circuit must exist by the time a machine asks for a node; otherwise this throws.
        return *Required(game->Circuit(), "circuit").State(on);
    }
    // One list serves every caller of this world. Clear it before filling it, and do not hold its
    // contents across a call that may run another body query.
    std::vector<Physics::Body*>& TmpBodies() override { return tmpBodies; }
    Scene::Pathfinder* LevelPathfinder() override
    {
        Scene::Level* level = game->Level();
        return level ? level->GetPathfinder() : nullptr;
    }
    bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                   Engine::GameObject* aggressor, Physics::Body& target, float factor) override
    {
        // The rule belongs to GameWorld; over another kind of game system nothing is hurt and the
        // answer is false.
        auto* gameWorld = dynamic_cast<GameWorld*>(game);
        return gameWorld && gameWorld->SpeedHurt(canHurt, positionDifference, velocityDifference, aggressor, target, factor);
    }

private:
    Engine::GameSystem* game;
    std::vector<Physics::Body*> tmpBodies;
    std::unique_ptr<IVerletWorld> verlets;
};

} // namespace

std::unique_ptr<IMachineWorld> MakeGameMachineWorld(Engine::GameSystem& game)
{
    return std::make_unique<GameMachineWorld>(game);
}

} // namespace Zividuz::Gameplay::Objects
