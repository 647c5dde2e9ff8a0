/*
 * Draws a goal's opening, its red glow and its row of bulbs, and throws the spark of a breaking
 * bulb. The constructor fetches sprites, lights and the breaking sound from the world once, and
 * the draw methods then only place and tint them. No count of opened goals is kept here: the
 * caller passes it to each call. In a world without lighting the lights stay empty, so the sprites
 * are drawn and the glow is skipped.
 */
#include "gameplay/objects/mechanisms/GoalCommon.h"

#include "engine/math/RandomExtensions.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;

GoalCommon::GoalCommon(IHivePlaceWorld& w) : world(&w)
{
    if (Scene::Lighting* lighting = world->Lighting()) {
        for (auto& light : lights)
            light.emplace(lighting->CreateLight(Vector2(), 32.0f, 16.0f, indicatorColor, false, 0.5f,
                                                Scene::Lighting::Light::maxInitialVertices));
        openLight.emplace(lighting->CreateLight(Vector2(), openLightRadius, 16.0f, Color(255, 0, 0, 255), true, 0.8f,
                                                Scene::Lighting::Light::maxInitialVertices));
    }
    breachSprites = &world->Sprites("Objects/goal_security_indicator");
    goalActivatedBackground = world->Sprites("Objects/goal_activated_background").LastSprite();
    destructionSound = world->FindSoundDescription("sounds/demolition/lamp_hit");
}

// A total of 0 still shows one bulb, and a total of 5 shows three.
int32_t GoalCommon::BulbCount(int32_t total) { return std::clamp(total, 1, 3); }

Vector2 GoalCommon::BulbOffset(int32_t bulb, int32_t bulbs)
{
    if (bulbs <= 1)
        return Vector2(0, -44);
    switch (bulb) {
    case 0: return Vector2(-54, 0);
    case 1: return Vector2(54, 0);
    default: return Vector2(0, -44);
    }
}

Engine::AABB GoalCommon::GetAABB(const Engine::AABB& box)
{
    // The light is created at the origin and placed only by DrawAnusLight. Merging its box before
    // that would stretch the goal's box towards the origin.
    Engine::AABB merged = box;
    if (wasDrawn && openLight)
        merged.UpdateAdd(openLight->aabb);
    return merged;
}

void GoalCommon::DrawAnus(Graphics::BatchManager& batches, Vector2 centre) { DrawAnus(batches.time, centre); }

void GoalCommon::DrawAnus(double time, Vector2 centre)
{
    if (!goalActivatedBackground)
        return;
    const float t = static_cast<float>(time);
    const Vector2 v(2.0f * std::cos(1.4f * t), 2.0f * std::sin(1.3f * t));
    // m stays between -0.06 and -0.02, so the front layer's two factors run from 0.94 to 0.98 and
    // from 0.92 to 0.96, one growing as the other shrinks. The three darker layers shift against v
    // and the front one with it.
    const float m = (std::cos(4.2f * t) - 2.0f) * 0.02f;
    const Graphics::Sprite& s = *goalActivatedBackground;
    s.Draw(centre - v * 0.25f, Color(51, 51, 51, 255), -0.25f - m, m - 0.25f);
    s.Draw(centre - v * 0.5f, Color(76, 76, 76, 255), m - 0.5f, 0.5f - m);
    s.Draw(centre - v * 0.7f, Color(128, 128, 128, 255), 0.8f - m, m - 0.8f);
    s.Draw(centre + v, Color::White(), m + 1.0f, 0.9f - m);
}

void GoalCommon::DrawAnusLight(Vector2 centre, float amount)
{
    if (!openLight)
        return;
    openLight->intensity = amount * 0.8f;
    openLight->SetPosition(centre);
    if (Scene::Lighting* lighting = world->Lighting())
        lighting->DrawLight(*openLight);
    wasDrawn = true;
}

void GoalCommon::Draw(Graphics::BatchManager&, Vector2 centre, int32_t opened, int32_t total)
{
    DrawBulbs(centre, opened, total);
}

void GoalCommon::DrawBulbs(Vector2 centre, int32_t opened, int32_t total)
{
    const int32_t bulbs = BulbCount(total);
    Scene::Lighting* lighting = world->Lighting();
    for (int32_t i = 0; i < bulbs; ++i) {
        const Vector2 at = centre + BulbOffset(i, bulbs);
        // Bulbs go out in index order. With 5 goals and 2 opened, bulbs 0 and 1 use frame 0
        // without a light, and bulb 2 uses frame 1 with one.
        if (opened > i) {
            (*breachSprites)[0].Draw(at, Color::White());
            continue;
        }
        (*breachSprites)[1].Draw(at, Color::White());
        auto& light = lights[static_cast<std::size_t>(i)];
        if (light && lighting) {
            light->SetPosition(at);
            lighting->DrawLight(*light);
        }
    }
}

// Only the spark happens here; the bulb's look follows from the count given to DrawBulbs. With 5
// opened of 5, min(5, 3) - 1 picks bulb 2, the top one.
void GoalCommon::DestroyBulb(Vector2 centre, int32_t opened, int32_t total)
{
    const int32_t bulbs = BulbCount(total);
    if (opened >= 1)
        Spark(centre + BulbOffset(std::min(opened, bulbs) - 1, bulbs));
}

void GoalCommon::Spark(Vector2 position)
{
    Engine::EngineRandom& random = world->Random();
    const Vector2 target = position + Engine::RandomExtensions::InsideUnitCircle(random) * 48.0f;
    const Vector2 direction = Engine::RandomExtensions::OnUnitCircle(random);
    world->Discharge(position, target, direction, 96);
    world->Burst(HiveParticle::SMOKE, position, 10, 0.4f, Color::White(), 1.0f, 1.0f);
    world->Burst(HiveParticle::SPARKS, position, 50, 1.9f, Color::White(), 1.0f, 1.0f);
    world->PlayOneShot(position, 1.0f, destructionSound);
}

} // namespace Zividuz::Gameplay::Objects
