/*
 * Fades a light's glow in and out depending on whether its source is covered. Update takes the
 * brightness and, when on duty, sets the visibility to aim for; DrawAdditive moves the visibility
 * on and draws brightness times visibility. GameLightHaloWorld answers the halo's questions from
 * the running game.
 */
#include "gameplay/objects/scenery/LightHalo.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/time/DutySlots.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"

namespace Zividuz::Gameplay::Objects {

bool GameLightHaloWorld::IsPointObscured(Framework::Vector2 point, const Engine::GameObject* passUserData)
{
    // Without a physics system nothing can cover the point, so it counts as clear.
    Physics::PhysicsSystem* physics = game->Physics();
    return physics && physics->IsPointObscured(point, Physics::CollisionMask::LIGHT_OPAQUE, passUserData) != nullptr;
}

bool GameLightHaloWorld::IsOnDuty() { return game->Engine().Duties().lightHaloCollisionDetection.IsOnDuty(); }

Graphics::SpriteCollection& GameLightHaloWorld::Sprites(const std::string& name)
{
    Graphics::SpritesheetContainer* sprites = game->Engine().Sprites();
    if (!sprites)
        throw Engine::EngineException("A light halo needs the running world's sprites.");
    return (*sprites)[name];
}

const Engine::IEngineTime& GameLightHaloWorld::Clock() { return game->Engine(); }

// Keeps a pointer to the world, which must outlive the halo. Visibility starts at 0, so a new halo
// stays dark until a test finds its point clear.
LightHalo::LightHalo(ILightHaloWorld& world)
    : world(&world), lightHalo(world.Sprites("Objects/light_halo").LastSprite()),
      haloIntensitySweep(world.Clock(), 0.0f, fadeSpeed)
{
    if (!lightHalo)
        throw Engine::EngineException("The sprite collection \"Objects/light_halo\" has no frame.");
}

void LightHalo::Update(Framework::Vector2 position, float intensity, const Engine::GameObject* passUserData)
{
    haloIntensity = intensity;
    if (haloIntensity <= 0.0f)
        return;
    // Off duty, the target of the last test stays in force. A dark halo has returned already and
    // does not ask the shared counter.
    if (!world->IsOnDuty())
        return;
    haloIntensitySweep.target = world->IsPointObscured(position, passUserData) ? 0.0f : 1.0f;
    // Covered: gone in this very step; uncovered: it fades back in while drawing.
    if (haloIntensitySweep.current > haloIntensitySweep.target)
        haloIntensitySweep.current = haloIntensitySweep.target;
}

void LightHalo::DrawAdditive(Framework::Vector2 position, Framework::Color color)
{
    // Runs before the early return, so the fade goes on even while the light is dark.
    haloIntensitySweep.ProcessLinear();
    const float visibility = haloIntensitySweep.current;
    if (haloIntensity <= 0.0f || visibility <= 0.0f)
        return;
    // Brightness 0.8 at half visibility scales the colour by 0.4.
    const float k = haloIntensity * visibility;
    lightHalo->Draw(position, color * k);
}

} // namespace Zividuz::Gameplay::Objects
