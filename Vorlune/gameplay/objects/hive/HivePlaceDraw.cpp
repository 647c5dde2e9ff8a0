/*
 * Draws a nest in layers and moves its animation values along as it does so. Draw culls the nest
 * against the camera, paints the pictures, then steps the growth and interaction sweeps.
 * AdvanceDrawnState takes the same steps without painting, so both paths depend on the nest being
 * in view. ComputeLight derives one light state that feeds the scene light, the glow effect's sine
 * and the glow sheet's colour. The heart with its tendrils, mouth and teeth follows once
 * corruption has run for two seconds.
 */
#include "gameplay/objects/hive/HivePlace.h"

#include "engine/math/EngineMath.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchLayer.h"
#include "Effect.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "graphics/sprites/Sprite.h"
#include "Texture2D.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;

namespace {

constexpr double pi = 3.14159265358979323846;

// v turned by the direction (cos, sin).
Vector2 Rotated(Vector2 v, Vector2 direction)
{
    return Vector2(v.X * direction.X - v.Y * direction.Y, v.X * direction.Y + v.Y * direction.X);
}

} // namespace

// Parameter handles belong to the effect they were read from, so they are looked up again from the
// newly loaded asset. DrawPictures tests them for null before using them.
void HivePlace::GlowEffect_OnHotReload(GlowEffectAsset& asset)
{
    const Framework::EffectParameterCollection& parameters = asset.Asset().Parameters();
    textureParameter = parameters["Texture"];
    matrixParameter = parameters["WorldViewProjection"];
    sineParameter = parameters["Sine"];
}

// Stamps a vein patch into the level's layers once. spreadAllAtOnce gates the whole call and is
// cleared at the end even when nothing was stamped; isBeingAssimilated decides whether there is a
// stamp, and it stays set while the gate is closed.
void HivePlace::DrawPendingCorruption()
{
    if (!spreadAllAtOnce)
        return;
    if (isBeingAssimilated) {
        Engine::EngineRandom& generator = drawRandom;
        // Both numbers are drawn before the texture is tested, so the generator advances equally
        // with and without a texture.
        const int32_t k = generator.Next(2);
        const int32_t l = generator.Next(2);
        Scene::Level& level = world->Level();
        if (hiveVeins) {
            // The sheet is a two by two grid. For a 256 by 256 sheet with k = 1 and l = 0, the
            // source is the 128 by 128 square at (128, 0), placed 64 left of and above the
            // position to centre it.
            const int32_t w = hiveVeins->Width() / 2, h = hiveVeins->Height() / 2;
            const Vector2 topLeft = position - Vector2(static_cast<float>(w), static_cast<float>(h)) * 0.5f;
            const Framework::Rectangle source(k * w, l * h, w, h);
            if (Scene::Layer* background = level.Background())
                background->DrawTexture(hiveVeins, topLeft, source, 1, 1, Framework::Color(102, 102, 102, 255),
                                        Scene::SpriteLayerDrawMode::MASK_BY_ALPHA, false);
            if (Scene::Layer* foreground = level.Foreground())
                foreground->DrawTexture(hiveVeins, topLeft, source, 1, 1, Framework::Color(255, 255, 255, 255),
                                        Scene::SpriteLayerDrawMode::MASK_BY_ALPHA, false);
        }
        isBeingAssimilated = false;
    }
    spreadAllAtOnce = false;
}

void HivePlace::Draw(Graphics::BatchManager& batches)
{
    if (!IsInView())
        return;
    DrawPictures(batches);
    AdvanceSweeps(batches.time);
}

Engine::AABB HivePlace::CullBox()
{
    const Engine::AABB box(position.X - lightRadius, position.Y - lightRadius, position.X + lightRadius,
                           position.Y + lightRadius);
    return isOverworldEntry && goalCommon ? goalCommon->GetAABB(box) : box;
}

bool HivePlace::IsInView() { return world->IsVisible(CullBox()); }

// Gives the beat as a pair (a, b) and sets the growth target to match. A resting heart gets the
// fixed pair (0, 1). A beating one gets sine and cosine at 6.4 radians a second, about one beat a
// second, with negative halves cut to a quarter, so -1 becomes -0.25 and the swing is mostly
// outward.
void HivePlace::ComputeVerletBeat(double time, bool beating, float& a, float& b)
{
    if (!beating) {
        heartGrowth->target = 0.5f;
        a = 0.0f;
        b = 1.0f;
        return;
    }
    heartGrowth->target = 1.0f;
    a = Engine::EngineMath::QuickSin(6.4 * time);
    b = Engine::EngineMath::QuickCos(6.4 * time);
    if (a < 0)
        a *= 0.25f;
    if (b < 0)
        b *= 0.25f;
}

void HivePlace::DrawPictures(Graphics::BatchManager& batches)
{
    const Framework::Color white = Framework::Color::White();
    const float p = assimilationTime->Progress();
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    batches.BeginFastSprite();
    if (isOverworldEntry) {
        if (overworldEntryBackground)
            overworldEntryBackground->Draw(position, white);
        if (goalCommon) {
            goalCommon->DrawAnus(batches, position);
            // The opening is lit when progress sits exactly on the last cover frame.
            if (overworldProgress == coverFrames - 1)
                goalCommon->DrawAnusLight(position, 1.0f);
        }
    }
    if (hivePlaceSprite)
        hivePlaceSprite->Draw(position, isCorrupted && !isOverworldEntry
                                            ? Framework::Color::Lerp(white, Framework::Color(255, 0, 0, 255), p)
                                            : white);
    if (isOverworldEntry) {
        if (goalCommon)
            goalCommon->Draw(batches, position, targetLevelBeatenGoals, targetLevelGoals);
        const int32_t lastFrame = coverFrames - 1;
        // Progress may run past the sheet, so it is capped: with 8 frames, a progress of 12 shows
        // frame 7. A corrupted entry shows the last frame whatever its progress.
        const int32_t frame = isCorrupted ? lastFrame : std::min(overworldProgress, lastFrame);
        if (overworldEntryCover && overworldEntryCover->Count() > 0)
            (*overworldEntryCover)[frame].Draw(position, white);
    }
    batches.EndFastSprite();

    const float wave = std::sin(static_cast<float>(batches.time) * 1.8f);
    // Computed once, so the scene light and the glow sheet below share the same colour in a frame.
    const LightState lit = ComputeLight(wave);
    if (lit.joins) {
        if (light) {
            light->color = lit.color;
            light->intensity = lit.intensity;
            if (Scene::Lighting* lighting = world->Lighting())
                lighting->DrawLight(*light);
        }
        if (sineParameter)
            sineParameter->SetValue(lit.sine);
    }
    // The fast sprite batch cannot draw a sheet with an effect that lacks its matrix or its
    // texture: such a glow effect leaves the glow out and everything else drawn.
    if (IsPlain() && glowEffect && matrixParameter && textureParameter && hivePlaceGlow) {
        batches.BeginFastSprite(&glowEffect->Asset(), matrixParameter, textureParameter);
        hivePlaceGlow->Draw(position, lit.color);
        batches.EndFastSprite();
    }
    batches.EndLayer();

    if (isCorrupted) {
        // Seconds since the heart may appear, which is two seconds after the assimilation began;
        // negative before that.
        const double s = batches.time - assimilationTime->StartTime() - 2.0;
        if (s >= 0)
            DrawHeart(batches, s, IsLastActivated());
        if (!isOverworldEntry && writhingWorms && writhingWorms->Count() > 0) {
            batches.BeginFastSprite();
            const int32_t k = std::min(wormsStored, maxWrithingWorms);
            for (int32_t i = 0; i < k; ++i) {
                // Worms start 36 degrees apart and circle at one radian a second, odd ones the
                // other way round.
                const double angle = batches.time * ((i & 1) != 0 ? -1.0 : 1.0) + i * pi / 5.0;
                const Vector2 direction(Engine::EngineMath::QuickCos(angle), Engine::EngineMath::QuickSin(angle));
                // Runs at 30 frames a second, with a shift of 29 frames per worm so that
                // neighbours differ. At time 1.0 with i = 2 and 40 frames: (30 + 58) % 40 = 18 -
                // 10 = 8.
                const int32_t frame = (static_cast<int32_t>(30.0 * batches.time) + 29 * i) % writhingWorms->Count();
                (*writhingWorms)[frame].DrawRotated(position - direction * 16.0f, direction, Framework::Color::Gray());
            }
            batches.EndFastSprite();
        }
    }
}

void HivePlace::DrawHeart(Graphics::BatchManager& batches, double s, bool last)
{
    const Framework::Color white = Framework::Color::White();
    // Tendrils sprout at 15 a second: at s = 1.0 the first 15 are drawn. The clamp keeps the index
    // inside the tendril arrays.
    const int32_t n = std::clamp(static_cast<int32_t>(15.0 * s), 0, maxVerlets);
    const float g = heartGrowth->current;
    float a = 0, b = 1;
    batches.BeginFastSprite();
    ComputeVerletBeat(batches.time, last, a, b);
    if (heartVeins) {
        // Opacity follows growth and dips with the beat: g = 1 and a = 0 gives 0.9 * 255 = 229,
        // while g = 0.5 gives 102.
        const int32_t alpha = std::clamp(static_cast<int32_t>(((a - 1.0f) * 0.1f + g) * 255.0f), 0, 255);
        heartVeins->Draw(position, Framework::Color(255, 255, 255, static_cast<uint8_t>(alpha)));
    }
    for (int32_t i = 0; i < n; ++i) {
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        const Vector2 endA = verletPositions[static_cast<std::size_t>(i)] + Vector2(4.0f * a, 4.0f * b);
        // A point on the circle of radius 16 around the nest. The max keeps the root real should
        // the quick sine stray slightly beyond 1.
        const Vector2 curl = position + Vector2(a, std::sqrt(std::max(0.0f, 1.0f - a * a))) * 16.0f;
        rope.FixA(endA);
        // The free end travels from the heart's rim to its stored target as GetTime grows for this
        // tendril.
        rope.FixB(Vector2::Lerp(curl, verletTargets[static_cast<std::size_t>(i)], GetTime(s, i)));
        rope.Draw(batches, rope.Sprite());
    }
    const Vector2 off = squishyOffset->current * g;
    // The hearts reach full opacity at two thirds of their growth; g = 0.5 gives 0.75 * 255 = 191.
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(std::min(1.0f, 1.5f * g) * 255.0f), 0, 255));
    const Framework::Color heartColor(255, 255, 255, alpha);
    if (hearts && hearts->Count() >= 3) {
        (*hearts)[0].DrawRotated(position + Vector2(-5, -8) + off * 0.4f, 0.1f * a, heartColor, g - 0.1f * a, g - 0.1f * a);
        (*hearts)[1].DrawRotated(position + Vector2(9, 2) + off * 0.7f, -0.05f * a, heartColor, g + 0.1f * a, g + 0.1f * a);
        (*hearts)[2].DrawRotated(position + Vector2(-3, 9) + off, 0.07f * b, heartColor, g + 0.1f * b, g + 0.1f * b);
    }
    if (s > 2.0) {
        // Mouth opening: a one second fade-in, a factor of 0.5 to 1 from the interaction, and a
        // slight beat. At s = 2.5, no interaction and a = 0 it is 0.5 * 0.5 * 0.9 = 0.225.
        float m = std::min(1.0f, static_cast<float>(s - 2.0)) * (0.5f * interaction->current + 0.5f) * (0.1f * a + 0.9f);
        // A roar adds a half sine, zero at its start and end and 0.5 in the middle, so the mouth
        // opens and closes without a jump.
        if (!roarAnimation->IsFinished())
            m += 0.5f * Engine::EngineMath::QuickSin(roarAnimation->Progress() * pi);
        if (heartMouth)
            heartMouth->DrawRotated(position + Rotated(Vector2(2 * a, 2 * b) + off * 0.85f, mouthDirection),
                                    mouthDirection, white, m, 1.0f);
        if (heartTeeth) {
            heartTeeth->DrawRotated(position + Rotated(Vector2(3 * a, 3 * b) + off * 0.9f - Vector2(13 * m, 0), mouthDirection),
                                    mouthDirection, white, (1.0f - a) * 0.1f + 0.9f, 0.9f - 0.1f * b);
            // The second row is the same sprite mirrored by negative scales. It sits 13 * m on the
            // other side, so the rows part as the mouth opens.
            heartTeeth->DrawRotated(position + Rotated(Vector2(3 * a, 3 * b) + off * 0.9f + Vector2(13 * m, 0), mouthDirection),
                                    mouthDirection, white, -(0.1f * a + 0.9f), -(0.9f - (1.0f - b) * 0.1f));
        }
    }
    squishyOffset->ProcessAsymptotic();
    batches.EndFastSprite();
}

// Works from the assimilation progress, the interaction and the caller's wave, and changes no
// state.
HivePlace::LightState HivePlace::ComputeLight(float wave) const
{
    const float p = assimilationTime->Progress();
    const float c = isCorrupted ? p : 0.0f;
    const float glow = interaction->current;
    LightState light{};
    light.intensity = glow + 0.8f + 0.25f * c;
    // A corrupted nest that is not the last activated one stays at a fifth of its intensity until
    // the interaction passes 0.5, then climbs to full at 1.
    if (isCorrupted && !IsLastActivated())
        light.intensity *= std::max(0.0f, 2.0f * glow - 1.0f) * 0.8f + 0.2f;
    light.joins = IsPlain() || isCorrupted;
    light.sine = 2.0f * glow + 1.0f + wave;
    // The wave swings the colour between normal and assimilating. Corruption progress is
    // subtracted, so at c = 1 even the crest gives 0 and the normal colour holds until an
    // interaction tints it.
    const Framework::Color resting =
        Framework::Color::Lerp(normalColor, assimilatingColor, std::max(0.0f, 0.5f * wave + 0.5f - c));
    light.color = Framework::Color::Lerp(resting, assimilatingColor, glow);
    return light;
}

// The result tells the caller whether the nest was in view and its sweeps were therefore stepped.
bool HivePlace::AdvanceDrawnState()
{
    if (!IsInView())
        return false;
    AdvanceSweeps(world->Clock().Time());
    return true;
}

void HivePlace::AdvanceSweeps(double time)
{
    // The hearts' target follows the beat of the frame (drawn only after 2 s of corruption).
    if (isCorrupted && time - assimilationTime->StartTime() - 2.0 >= 0)
        heartGrowth->target = IsLastActivated() ? 1.0f : 0.5f;
    heartGrowth->ProcessLinear();
    interaction->ProcessLinear();
}

} // namespace Zividuz::Gameplay::Objects
