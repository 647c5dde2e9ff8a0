/*
 * Keeps a fire going on an object: particles, sound, light and the ticks on which the owner is
 * hurt. One of the two initializers has to run before a burning Update or a Draw, as both reach
 * into the world. Burn starts the fire, and Update then advances burnCounter, which times
 * everything but the drawing. Draw does not look at isBurning, so the caller decides when flames
 * are shown.
 */
#include "gameplay/objects/components/Burner.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/IEngineTime.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects::Components {

namespace {
const Framework::Color flameColor(255, 127, 25);
} // namespace

void Burner::Initialize(IBurnerWorld& w, Engine::GameObject* burning, int32_t period)
{
    owner = burning;
    hurtPeriod = period;
    InitializeForLoad(w);
}

// Fetches what belongs to the world and draws a new random, but leaves the burning state, owner
// and hurtPeriod as they were.
void Burner::InitializeForLoad(IBurnerWorld& w)
{
    world = &w;
    random = static_cast<float>(w.Random().Sample());
    flameBurst1 = &w.Sprites("Particles/flame_burst_0");
    flameBurst2 = &w.Sprites("Particles/flame_burst_1");
    flameSound = w.FindSoundDescription("sounds/weapons/single_flame");
    flameLight.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        flameLight.emplace(lighting->CreateLight(Framework::Vector2(), lightRadius, 32, flameColor, false, 1.0f,
                                                 Scene::Lighting::Light::maxInitialVertices));
}

void Burner::Burn(Engine::GameObject* aggressor)
{
    if (!isBurning) {
        lastBurnTime = world ? world->Clock().Time() : 0.0;
        random = world ? static_cast<float>(world->Random().Sample()) : 0.0f;
        // The random start keeps fires lit together from ticking together. With random 0.25 the
        // counter starts at 25, so a hurtPeriod of 60 gives the first tick on the 36th Update.
        burnCounter = static_cast<int32_t>(random * 100);
    }
    isBurning = true;
    lastBurnedBy = aggressor;
}

void Burner::Reset()
{
    isBurning = false;
    lastBurnTime = never;
    lastBurnedBy = {};
}

bool Burner::Update(Framework::Vector2 position, Framework::Vector2 velocity, bool submerged,
                    Engine::GameObject* source)
{
    // Water is checked before anything else, so a submerged step makes no flame, sound or tick.
    // Unlike Reset, it leaves lastBurnTime alone.
    if (submerged) {
        lastBurnedBy = {};
        isBurning = false;
        heatUpProgress = 0;
        return false;
    }
    if (!isBurning)
        return false;
    if (flameLight)
        flameLight->SetPosition(position);
    if (burnCounter % 32 == 0)
        world->PlayOneShot(position, 1.0f, flameSound);
    if (burnCounter % emissionPeriod == 0) {
        const Framework::Vector2 at =
            position + velocity + Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 8.0f;
        // Flames trail behind the motion and rise: a velocity of (10, 0) gives (-1, -1). Without a
        // given source, the one who last lit the fire is credited.
        world->SpawnFlame(at, velocity * -0.1f + Framework::Vector2(0, -1), source ? source : Aggressor());
    }
    // Tested before the counter advances, so a fire starting at 0 ticks on its first step.
    // hurtPeriod must not be 0, as it divides here.
    const bool tick = burnCounter % hurtPeriod == 0;
    ++burnCounter;
    return tick;
}

void Burner::Draw(Graphics::BatchManager& batches, Framework::Vector2 position, Framework::Vector2 velocity)
{
    // The random offset keeps burning objects from showing the same animation frame.
    const int64_t frame = static_cast<int64_t>(world->FrameCounter()) + static_cast<int64_t>(random * 10000);
    // The added (0, 2) gives a motionless object a direction too, namely (0, 1).
    const Framework::Vector2 dir = Engine::VorluneVector2Extensions::SafeNormalize(velocity + Framework::Vector2(0, 2));
    const float scale = 1 + 0.1f * velocity.Length();
    const Framework::Vector2 side(-dir.Y, dir.X);
    const Framework::Color white = Framework::Color::White();
    (*flameBurst1)[frame].DrawRotated(position + side * 8.0f, dir, white, scale);
    (*flameBurst1)[frame + flameBurst1->Count() / 2].DrawRotated(position - side * 8.0f, dir, white, scale);
    (*flameBurst2)[frame].DrawRotated(position + side * 4.0f, dir, white, scale);
    (void)batches;
    if (flameLight) {
        const double seconds = world->Clock().Time() - lastBurnTime;
        // Flickers between 0.6 and 1.0, starting from 0.8 at the moment of ignition.
        flameLight->intensity = 0.8f + 0.2f * static_cast<float>(std::sin(15.0 * seconds));
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*flameLight);
    }
}

} // namespace Zividuz::Gameplay::Objects::Components
