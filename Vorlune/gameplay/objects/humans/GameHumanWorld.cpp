/*
 * Connects the humans to the running game by forwarding each request to the engine, camera, sound,
 * particles, physics or level. Services the humans cannot do without are fetched through Required,
 * which throws when they are absent. Optional ones are checked on each call, so a missing one
 * turns an effect into nothing and a query into null, an empty optional or a neutral value. Apart
 * from the verlet world, which is created on first use and kept, results are looked up anew on
 * each call, so a service that appears later is picked up.
 */
#include "gameplay/objects/humans/GameHumanWorld.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/services/ISettings.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/errors/EngineException.h"
#include "engine/input/GameInput.h"
#include "engine/input/PlayerControls.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/time/DutySlots.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/world/GameWorld.h"
#include "sound/music/MusicState.h"
#include "gameplay/objects/verlets/GameVerletWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

#include "Platform.h"
#include "PlatformEnums.h"
#include "Texture2D.h"

namespace Zividuz::Gameplay::Objects {

namespace {
// Turns a pointer into a reference or throws; the second argument completes the message, as in
// "The humans need the running world's physics."
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("The humans need the running world's ") + what + ".");
    return *value;
}
} // namespace

const Engine::IEngineTime& GameHumanWorld::Clock() { return game->Engine(); }

Engine::EngineRandom& GameHumanWorld::Random() { return Required(game->Random(), "random generator"); }

Graphics::SpriteCollection& GameHumanWorld::Sprites(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name];
}

// Null may mean that no sound system is running, so callers have to allow for it.
Sounds::SoundDescription* GameHumanWorld::FindSoundDescription(const std::string& path)
{
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    return sounds ? sounds->FindSoundDescription(path) : nullptr;
}

void GameHumanWorld::PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound)
{
    if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
        sounds->PlayOneShot(position, volume, sound);
}

// The source object goes along with the particle; without a particle set the flame is dropped
// silently.
void GameHumanWorld::SpawnFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* source)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Flames().AddParticle(position, velocity, Framework::Vector2(1, 1), Framework::Color::White(), 0.0f,
                                        source, 0.5f);
}

uint64_t GameHumanWorld::FrameCounter() { return game->Engine().CurrentFrame(); }

// Handed on as the game holds it: unlike PhysicsWorld, a missing lighting reaches the caller as
// null and not as an exception.
Scene::Lighting* GameHumanWorld::Lighting() { return game->Lighting(); }

Physics::PhysicsSystem& GameHumanWorld::PhysicsWorld() { return Required(game->Physics(), "physics"); }

Sounds::SoundSystem* GameHumanWorld::SoundSystem() { return game->Engine().GameSounds(); }

Sounds::IAISoundPropagation* GameHumanWorld::AISound() { return game->AISoundSystem(); }

void GameHumanWorld::SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                                 Framework::Color color)
{
    // Explode takes the speed before the velocity, the reverse of this method's own order.
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Sparks().Explode(position, count, speed, velocity, color, 1.0f, 1.0f);
}

Scene::Level* GameHumanWorld::Level() { return game->Level(); }

// Empty both when there is no camera and when the camera is in no chamber.
std::optional<Engine::AABB> GameHumanWorld::CurrentChamber()
{
    const Engine::Camera* camera = game->Camera();
    const Engine::ICameraChamber* chamber = camera ? camera->CurrentChamber() : nullptr;
    if (!chamber)
        return std::nullopt;
    return chamber->Bounds();
}

bool GameHumanWorld::IsPanicPropagatorOnDuty() { return game->Engine().Duties().panicPropagator.IsOnDuty(); }

double GameHumanWorld::SecondsSinceStart() { return game->SecondsSinceStart(); }

bool GameHumanWorld::IsEnemyDetectorOnDuty() { return game->Engine().Duties().enemyDetector.IsOnDuty(); }

// Gives the same camera rectangle as VisibleBounds, but lets the box convert it.
std::optional<Engine::AABB> GameHumanWorld::CameraBoundsWithinChamber()
{
    const Engine::Camera* camera = game->Camera();
    if (!camera)
        return std::nullopt;
    Engine::AABB box;
    box.Update(camera->BoundsWithinChamber());
    return box;
}

// Without a camera there is no sweep, so the AI stays enabled.
bool GameHumanWorld::IsAIDisabledBySweep()
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->sweep.IsFlagSetAndSweeping(Engine::CameraSweepFlag::AI_DISABLED);
}

Engine::Controller* GameHumanWorld::PlayerControls() { return game->Engine().Controls(); }

void GameHumanWorld::ShakeCamera(float amplitude, float duration)
{
    if (Engine::Camera* camera = game->Camera())
        camera->Shake(amplitude, duration);
}

void GameHumanWorld::DirectionalShakeCamera(Framework::Vector2 direction, float duration)
{
    if (Engine::Camera* camera = game->Camera())
        camera->DirectionalShake(direction, duration);
}

// The zero vector stands for a missing camera, and the caller cannot tell it from a camera centred
// on the origin.
Framework::Vector2 GameHumanWorld::CameraCenter()
{
    const Engine::Camera* camera = game->Camera();
    return camera ? camera->CenterPosition() : Framework::Vector2();
}

void GameHumanWorld::AddChamberAmbientColor(Framework::Color color, float amount)
{
    const Engine::Camera* camera = game->Camera();
    // The cast of a null pointer is null, so this one test covers a missing camera, no current
    // chamber and a chamber that is not a Scene::Chamber.
    if (auto* chamber = dynamic_cast<Scene::Chamber*>(camera ? camera->CurrentChamber() : nullptr))
        chamber->AddAmbientColor(color, amount);
}

void GameHumanWorld::PlayControllerVibration(const Engine::VibrationSetting& curve, float timeScaleDistribution,
                                             float intensityDistribution, float strength)
{
    if (Engine::GameInput* input = game->Engine().Input())
        input->PlayVibration(curve, timeScaleDistribution, intensityDistribution, strength);
}

ParticleSystemSet* GameHumanWorld::Particles() { return game->AllParticles(); }

// Built on the first request and reused afterwards. This object keeps ownership, so the returned
// pointer must not be deleted or used after it is gone.
IVerletWorld* GameHumanWorld::VerletWorld()
{
    if (!verlets)
        verlets = std::make_unique<GameVerletWorld>(*game);
    return verlets.get();
}

Graphics::Spritesheet& GameHumanWorld::HumanSpritesheet(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites").GetSpritesheet(name);
}

// With no camera to judge by, everything counts as visible, so callers that skip unseen humans
// keep handling them.
bool GameHumanWorld::IsVisible(const Engine::AABB& box)
{
    const Engine::Camera* camera = game->Camera();
    return !camera || camera->IsVisible(box);
}

Engine::Materials::MaterialSystem* GameHumanWorld::Materials() { return game->Engine().Materials(); }

Gameplay::VariantEnemy* GameHumanWorld::VariantEnemy() { return game->VariantEnemy(); }

// The caller owns the returned asset. Null means that there is no graphics device to create a
// texture on, or no manager to load it.
std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>> GameHumanWorld::LoadHumanColors()
{
    Engine::IEngine& engine = game->Engine();
    Engine::HotReloadManager* reload = engine.HotReload();
    if (!engine.Device() || !reload)
        return nullptr;
    return reload->LoadWatched<Framework::Texture2D>("Textures/Humans/MultichannelVariants");
}

std::optional<Engine::AABB> GameHumanWorld::VisibleBounds()
{
    const Engine::Camera* camera = game->Camera();
    if (!camera)
        return std::nullopt;
    const Framework::Rectangle& r = camera->BoundsWithinChamber();
    // The rectangle stores a corner and a size while the box takes two corners: X 100 with Width
    // 320 gives a right edge of 420.
    return Engine::AABB(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.X + r.Width),
                        static_cast<float>(r.Y + r.Height));
}

// Missing settings or a missing file read as switched off.
bool GameHumanWorld::DebugActiveShooter()
{
    Engine::ISettings* settings = game->Engine().Settings();
    const Engine::ConfigurationFile* file = settings ? settings->File() : nullptr;
    return file && file->debugActiveShooter.Value();
}

// The place of the kill is ignored; only the music state hears of it.
void GameHumanWorld::NotifyHumanKill(Framework::Vector2)
{
    if (Gameplay::MusicState* music = game->MusicState())
        music->NotifyKill();
}

bool GameHumanWorld::SpeedHurt(bool canHurt, Framework::Vector2 positionDifference,
                               Framework::Vector2 velocityDifference, Engine::GameObject* aggressor,
                               Physics::Body& target, float factor)
{
    // Speed damage is worked out by GameWorld alone; under another kind of game nothing is hurt
    // and the answer is false.
    auto* world = dynamic_cast<GameWorld*>(game);
    return world && world->SpeedHurt(canHurt, positionDifference, velocityDifference, aggressor, target, factor);
}

bool GameHumanWorld::IsLoadingFromSave() { return game->IsLoadingFromSave(); }

bool GameHumanWorld::FirstHeadRippedOff() { return game->Engine().FirstHeadRippedOff(); }

// Stores the flag only. The achievement is unlocked by the separate call below, so a caller that
// wants both must make both calls.
void GameHumanWorld::SetFirstHeadRippedOff(bool value) { game->Engine().SetFirstHeadRippedOff(value); }

void GameHumanWorld::UnlockFirstHeadRippedOff()
{
    game->Engine().Platform().Achievements().UnlockAchievement(PlatformAPI::PlatformAchievement::FIRST_HEAD_RIPPED_OFF);
}

} // namespace Zividuz::Gameplay::Objects
