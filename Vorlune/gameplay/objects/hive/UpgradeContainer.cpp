/*
 * Runs the jars that hold a skill upgrade, from intact glass to the absorbed heart. Hits, pulls
 * and collisions feed CrackOpen, which tilts the jar and adds cracks until BreakJar leaves the
 * heart exposed. A creature touching the broken jar then starts an absorption, and Update grants
 * the upgrade when its timer ends. SpawnBreak is the other way out: repeated calls crack the jar
 * until a monster escapes. If a sequence level is set, the absorption is held back until the jar
 * is restored from its record, which restarts it.
 */
#include "gameplay/objects/hive/UpgradeContainer.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/HurtType.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/collision/BodyCollision.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"
#include "postprocessing/CellsEffect.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"
#include "scene/LevelException.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {
constexpr Framework::Color smokeGrey(51, 51, 51, 255);
constexpr const char* dataName = "Zividuz.Gameplay.Objects.UpgradeContainer+Data";

// These types make a jar optional: it gets another sprite and is recorded through SetOptionalState
// and UnlockSecret instead of SetJarState.
bool IsSharedUpgrade(SkillUpgradeType type)
{
    return type == SkillUpgradeType::ECHOLOCATION || type == SkillUpgradeType::GRAB ||
           type == SkillUpgradeType::ENERGY_UNITS || type == SkillUpgradeType::FIRE_RESISTANCE;
}

// Shared upgrades are matched by type first; the rest get the cover of the class that owns the
// upgrade, with the last cover for classes not listed.
const char* CoverName(SkillUpgradeType type)
{
    switch (type) {
    case SkillUpgradeType::ECHOLOCATION:
    case SkillUpgradeType::GRAB: return "Objects/biohazard_cover_additional";
    case SkillUpgradeType::ENERGY_UNITS: return "Objects/biohazard_cover_energy";
    case SkillUpgradeType::FIRE_RESISTANCE: return "Objects/biohazard_cover_fire_resistance";
    default: break;
    }
    switch (MonsterClassSkills::GetUpgradeClass(type)) {
    case MonsterClass::NONE: return "Objects/biohazard_cover_additional";
    case MonsterClass::INFILTRATOR: return "Objects/biohazard_cover_0";
    case MonsterClass::ENFORCER: return "Objects/biohazard_cover_1";
    default: return "Objects/biohazard_cover_2";
    }
}
} // namespace

UpgradeContainer::UpgradeContainer() : GameObject(capabilities) {}

// The collision callback captures this, so it is unsubscribed before the body goes away.
UpgradeContainer::~UpgradeContainer()
{
    if (interactionBody) {
        interactionBody->OnCollision.Unsubscribe(collisionToken);
        interactionBody->Deactivate();
    }
    if (steamSource)
        steamSource->ReleaseNow();
}

// Used on loading a save as well, with where naming the source in the message. An empty sequence
// is valid and means that no level is played.
void UpgradeContainer::Validate(SkillUpgradeType type, const std::string& text, const std::string& where)
{
    const int32_t value = static_cast<int32_t>(type);
    if (value < 0 || value >= static_cast<int32_t>(SkillUpgradeType::COUNT))
        throw Scene::LevelException(where + ": \"UpgradeType\" " + std::to_string(value) +
                                    " names no skill upgrade (0 to 13).");
    if (text.empty())
        return;
    const std::filesystem::path path(text);
    bool climbs = false;
    for (const auto& part : path)
        climbs = climbs || part == "..";
    // The text tests catch what the path class may let through: a leading backslash is no root on
    // systems that separate with slashes. The search for ".." also refuses harmless-looking names
    // such as "a..b".
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory() || climbs || text.front() == '/' ||
        text.front() == '\\' || text.find("..") != std::string::npos)
        throw Scene::LevelException(where + ": \"Sequence\" \"" + text + "\" must name a level inside the levels folder.");
}

void UpgradeContainer::Initialize(IUpgradeContainerWorld& w, uint32_t jarId, Vector2 at, SkillUpgradeType type,
                                  bool broken, Vector2 label, const std::string& sequenceName)
{
    id = jarId;
    position = at;
    upgradeType = type;
    labelOffset = label;
    sequence = sequenceName;
    // A jar placed broken also counts as absorbed, so it offers no upgrade; startsBroken keeps it
    // out of the level's jar records.
    isBroken = startsBroken = isAbsorbed = broken;
    // The circuit node starts at 1 and drops to 0 when the heart is absorbed or a monster escapes.
    state = &w.NewState(1.0f);
    InitializeCore(w);
}

void UpgradeContainer::InitializeForLoad(IUpgradeContainerWorld& w) { InitializeCore(w); }

// Shared by new and restored jars. It reads position, upgradeType, isBroken, glassCrack and
// returnFromSequence, so the caller has to set these first.
void UpgradeContainer::InitializeCore(IUpgradeContainerWorld& w)
{
    world = &w;
    heart = &w.Sprites("Monsters/heart_upgrade")[0];
    explosionSplat = &w.Sprites("Objects/explosion_splat")[0];
    cracks = &w.Sprites("Monsters/upgrade_container_cracks");
    // Without a sound system steamSource stays null, and the steam methods test for that.
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        steamSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    steamSound = w.FindSoundDescription("sounds/environment/steam_flow");
    explosionSound = w.FindSoundDescription("sounds/demolition/jar_explosion");
    comingOutSound = w.FindSoundDescription("sounds/demolition/coming_out_of_jar");
    upgradeSound = w.FindSoundDescription("sounds/monster/tendril_upgrade");
    crackSound = w.FindSoundDescription("sounds/demolition/glass_crack");

    isOptional = IsSharedUpgrade(upgradeType);
    const char* jar = isOptional ? "Monsters/opt_upgrade_container" : "Monsters/upgrade_container";
    container = &w.Sprites(jar)[0];
    Graphics::SpriteCollection& broken = w.Sprites(std::string(jar) + "_broken");
    // A random broken sprite is picked at creation, so the look is settled before the jar breaks.
    // An empty sheet falls back to index 0 without a draw from the generator.
    containerBroken = &broken[broken.Count() > 0 ? w.Random().Next(broken.Count()) : 0];
    biohazardCover = &w.Sprites(CoverName(upgradeType))[0];

    const float heartStart = isBroken ? 0.0f : 1.0f;
    heartLife.emplace(w.Clock(), heartStart, 0.7f);
    absorbingTimer.emplace(w.Clock(), absorbingSeconds);
    // Both timers begin finished, so a fresh jar shows no explosion light; they are set when the
    // event happens.
    absorbingTimer->Finish();
    explosion.emplace(w.Clock(), explosionSeconds);
    explosion->Finish();
    center = position + Vector2(0.0f, -20.0f);

    Scene::Lighting* lighting = w.Lighting();
    if (lighting) {
        explosionLight.emplace(lighting->CreateLight(center, 500.0f, 16.0f, Framework::Color(255, 127, 51, 255), true,
                                                     4.0f, Scene::Lighting::Light::maxInitialVertices));
        explosionLight->UpdateMesh();
    }

    point = std::make_unique<Physics::PhysicalPoint>(center, Vector2(), 1.0f, 1.0f, 0.0f);
    // The body works on the raw point pointer, so the jar keeps both as members and creates the
    // point first.
    interactionBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), point.get(), 16.0f, 1.0f,
                                                                        false, 1.0f);
    interactionBody->grabImportance = Physics::GrabPriority::USEFUL_PLUS;
    interactionBody->collideWith = CollisionMask::LIGHT_BIOMASS | CollisionMask::RAGDOLL |
                                   CollisionMask::DYNAMIC_OBSTACLE | CollisionMask::TRANSPARENT_IF_SLOW |
                                   CollisionMask::PUZZLE_ITEMS | CollisionMask::DARK_BIOMASS | CollisionMask::COCOON;
    interactionBody->restitution = 0.0f;
    interactionBody->sponge = 0.0f;
    interactionBody->repel = 0.0f;
    // Lets code that receives the body find the jar again, just as the collision handler finds a
    // MonsterNode through the other body.
    interactionBody->userData = this;
    UpdateFlags();
    collisionToken = interactionBody->OnCollision.Subscribe(
        [this](const Physics::BodyCollision& c) { InteractionBody_OnCollision(c); });
    interactionBody->Activate();
    interactionBody->SetIsDynamic(false);

    // The jar was restored after its sequence level. The absorption starts afresh and the flag is
    // cleared, which lets Update finish it. The checkpoint is put off until the first Update,
    // outside the restore.
    if (returnFromSequence) {
        absorbingTimer->Set();
        returnFromSequence = false;
        saveAdhocCheckpoint = true;
        if (Postprocessing::CellsEffect* cells = w.Cells()) {
            cells->RandomizeCells(w.Random());
            cells->SetLevel(1.0f);
            cells->SetAnimation(0.0f);
            // From the covered screen the new target plays the fade sound once.
            cells->FadeTo(0.0f, 0.2f);
        }
    }

    if (lighting) {
        light.emplace(lighting->CreateLight(center, 500.0f, 16.0f, Framework::Color(127, 0, 0, 255), true, 1.0f,
                                            Scene::Lighting::Light::maxInitialVertices));
        light->UpdateMesh();
    }
    // The box used for culling: 96 by 96 around the position, widened by the light so that the jar
    // is still drawn while just its glow is on screen.
    aabb = Engine::AABB(position.X - 48.0f, position.Y - 48.0f, position.X + 48.0f, position.Y + 48.0f);
    if (light)
        aabb.UpdateAdd(light->aabb);
    // A restored jar with two or more cracks takes up its steam again at the matching strength.
    if (!isBroken && glassCrack > 1)
        UpdateSteamAction();
}

// Reports the jar to the level by id, unabsorbed ones too. Jars placed broken are skipped since
// they have nothing to collect.
void UpgradeContainer::PostLevelLoad()
{
    if (startsBroken)
        return;
    if (isOptional)
        world->SetOptionalState(id, isAbsorbed);
    else
        world->SetJarState(id, isAbsorbed);
}

// Derives grabbing and collision from the three state flags. Intact jars can be hit and handled,
// broken ones meet biomass so a creature's touch is noticed, and absorbing or absorbed ones take
// no part.
void UpgradeContainer::UpdateFlags()
{
    interactionBody->grabImportance = isAbsorbing || isAbsorbed || isBroken ? Physics::GrabPriority::CANT_GRAB
                                                                             : Physics::GrabPriority::USEFUL_PLUS;
    if (isAbsorbing || isAbsorbed)
        interactionBody->collisionFlags = CollisionMask::NONE;
    else if (isBroken)
        interactionBody->collisionFlags = CollisionMask::BIOMASS;
    else
        interactionBody->collisionFlags = CollisionMask::MELEE_RECEIVER | CollisionMask::INTERACTIVE;
}

// Returns true when this push breaks the jar. The force tilts it and crackCount is how many cracks
// a counted push adds.
bool UpgradeContainer::CrackOpen(Vector2 force, int32_t crackCount)
{
    if (isBroken)
        return false;
    // Weak forces leave the tilt alone. A force of 30 along X adds 3, within plus or minus
    // maxSkew.
    if (force.Length() > 5.0f)
        skew = std::clamp(skew + force.X * 0.1f, -maxSkew, maxSkew);
    // The first push cracks at once. Later ones count when the tilt has moved by maxSkew since the
    // last crack, which previousGlassLife remembers. Once the tilt is pinned at its limit, pushing
    // on the same way adds nothing; the jar has to be rocked back.
    if (glassCrack == 0 || std::abs(skew - previousGlassLife) >= maxSkew) {
        previousGlassLife = skew;
        glassCrack += crackCount;
        world->PlayOneShot(center, 1.0f, crackSound);
        world->Burst(IUpgradeContainerWorld::Particles::RUBBLE, center, 3, 1.5f, Vector2(), Framework::Color::White());
        if (glassCrack > 1)
            UpdateSteamAction();
    }
    // A large step may overshoot: with 6 crack frames, 4 + 4 = 8 is set back to 6 before the jar
    // breaks.
    if (glassCrack >= cracks->Count()) {
        glassCrack = cracks->Count();
        BreakJar(force);
        return true;
    }
    return false;
}

void UpgradeContainer::ReleaseSteam()
{
    if (!steamSource)
        return;
    // The action parameter goes to 0 before the release, so the sound is told to wind down and not
    // just let go.
    if (steamSource->IsPlaying())
        steamSource->SetParameter(actionParameterIndex, 0.0f);
    steamSource->ReleaseNow();
}

// isAbsorbed stays false here and the heart shrinks to 0.8 instead of vanishing, so the upgrade
// can still be taken from the broken jar.
void UpgradeContainer::BreakJar(Vector2 force)
{
    isBroken = true;
    // Picked up by the next suitable Update, which casts the rays for the falling rubble once.
    spawnRubble = true;
    heartLife->target = 0.8f;
    // Comes after isBroken is set, since the flags are derived from it.
    UpdateFlags();
    ReleaseSteam();
    world->PhysicsWorld().Explode(center, 10.0f, 300.0f, CollisionMask::ALL, CollisionMask::BIOMASS);
    using P = IUpgradeContainerWorld::Particles;
    world->Burst(P::GLASS_SHARDS, center, 30, 6.7f, force * 0.02f, Framework::Color::White());
    world->Burst(P::SMOKE, center, 30, 2.0f, Vector2(), smokeGrey);
    world->Burst(P::SPARKS, center, 200, 10.2f, Vector2(), Framework::Color::White());
    explosion->Set();
    world->PaintSplat(*explosionSplat, center);
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(center, Vector2(), 1.0f, 1.0f, explosionSound, Sounds::AISoundType::TERRIFYING, false, nullptr);
    world->Shake(100.0f, 2.0f);
}

// One step of a monster breaking out, called repeatedly; true means it is out. The first step from
// an upright jar tilts it at random between -10 and 10, and later ones throw it to the opposite
// limit. Each adds one crack whatever the tilt, so an untouched jar with 6 crack frames opens on
// the sixth call.
bool UpgradeContainer::SpawnBreak()
{
    if (isBroken)
        return false;
    if (skew == 0.0f)
        skew = 20.0f * static_cast<float>(world->Random().Sample()) - 10.0f;
    else
        skew = skew > 0.0f ? -maxSkew : maxSkew;
    ++glassCrack;
    world->PlayOneShot(center, 1.0f, crackSound);
    if (glassCrack >= cracks->Count()) {
        MonsterComesOutOfJar(Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 4.0f);
        return true;
    }
    world->Shake(40.0f, 0.2f);
    return false;
}

// Unlike BreakJar, this marks the jar absorbed and lets the heart fade to 0, so no upgrade is left
// to take.
void UpgradeContainer::MonsterComesOutOfJar(Vector2 force)
{
    state->SetState(0.0f);
    state->SendUpdatedValue();
    isBroken = isAbsorbed = true;
    spawnRubble = false;
    heartLife->target = 0.0f;
    ReleaseSteam();
    UpdateFlags();
    using P = IUpgradeContainerWorld::Particles;
    world->Burst(P::PRESSURIZED_SMOKE, center, 120, 9.0f, Vector2(), Framework::Color::White());
    world->Burst(P::GLASS_SHARDS, center, 60, 6.7f, force * 0.02f, Framework::Color::White());
    // The explosion sound stands in when the escape sound was not found.
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(center, Vector2(), 1.0f, 1.0f, comingOutSound ? comingOutSound : explosionSound,
                        Sounds::AISoundType::TERRIFYING, false, nullptr);
    // Recorded as a solved jar even when optional: the level counts the escape among its jars.
    world->SetJarState(id, true);
    world->Shake(20.0f, 2.0f);
}

void UpgradeContainer::Explode(Vector2 force) { AddSpin(force.X); }

void UpgradeContainer::UpdateSteamAction()
{
    if (!steamSource)
        return;
    // Strength grows with the cracks: 2 cracks of 6 frames give 2 / 5 = 0.4, capped at 1.
    const float v = std::min(static_cast<float>(glassCrack) / static_cast<float>(cracks->Count() - 1), 1.0f);
    if (!steamSource->IsPlaying()) {
        // The sound is prepared first, because the parameter index is looked up on it, and started
        // after the parameter is set, so it begins at the right strength. The index is kept for
        // later changes.
        steamSource->PlaySoundDelayed(steamSound, position, Vector2());
        actionParameterIndex = steamSource->GetParameterIndex(Sounds::SoundPath("action"));
        if (steamSource->IsPlaying())
            steamSource->SetParameter(actionParameterIndex, v);
        steamSource->StartSound();
    } else {
        steamSource->SetParameter(actionParameterIndex, v);
    }
}

// Covers the screen before the sequence level; InitializeCore uncovers it again when the jar is
// restored. Without the effect nothing happens.
void UpgradeContainer::StartSequenceCover()
{
    Postprocessing::CellsEffect* cells = world->Cells();
    if (!cells)
        return;
    cells->RandomizeCells(world->Random());
    // FadeTo plays the fade sound only for a new target.
    cells->FadeTo(1.0f, 1.0f);
}

void UpgradeContainer::InteractionBody_OnCollision(const Physics::BodyCollision& collision)
{
    if (isAbsorbing || isAbsorbed || !collision.b)
        return;
    // Contacts other than the nodes of a creature are ignored.
    auto* node = dynamic_cast<MonsterNode*>(collision.b->userData);
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature)
        return;
    // A fast hit with a damaging skill adds four cracks. It may break the jar, so isBroken is read
    // again below and the same contact can start the absorption.
    if (!isBroken && creature->ClassSkills().IsSkillDamaging() && collision.velocityDifference.Length() > 6.0f)
        CrackOpen(collision.velocityDifference, 4);
    if (!isBroken || !creature->WantsToPerformExternalInteraction("interaction_upgrade", this))
        return;
    world->PlayOneShot(center, 1.0f, upgradeSound);
    heartLife->target = 1.0f;
    // Held as a handle, so Update looks the creature up anew and can tell when there is none.
    monsterAbsorbingSkill = Engine::Handle<>(creature);
    creature->SqueezeTo(center, -1.0f, 1.4f, true);
    isAbsorbing = true;
    interactionBody->collisionFlags = CollisionMask::NONE;
    absorbingTimer->Set();
    UpdateFlags();
    if (!sequence.empty()) {
        // Set before the level is left, so a record saved from here on carries it. While it is
        // set, Update does not finish the absorption.
        returnFromSequence = true;
        StartSequenceCover();
        world->CompleteWithoutBeating(sequence);
    }
}

void UpgradeContainer::Update()
{
    if (saveAdhocCheckpoint) {
        world->SaveCheckpoint();
        saveAdhocCheckpoint = false;
    }
    const uint64_t frame = world->FrameCounter();
    if (isBroken && heartLife->current > 0.0f) {
        // Smoke thins out as p grows: at p = 0.5 a puff comes on every 15th frame, at p = 1 on
        // every 30th.
        const float p = explosion->GetCustomProgress(5.0f);
        const uint64_t every = static_cast<uint64_t>(std::max(1, static_cast<int32_t>(p * 30.0f)));
        if (p > 0.0f && frame % every == 0) {
            const float r1 = static_cast<float>(world->Random().Sample());
            const float r2 = static_cast<float>(world->Random().Sample());
            world->Particle(IUpgradeContainerWorld::Particles::SMOKE, center, Vector2(r1 - 0.5f, 0.6f * r2 - 0.5f));
        }
        // Rubble waits until shortly after the blast and is spawned once.
        if (p > 0.1f && spawnRubble) {
            std::vector<Physics::RaycastResult> hits;
            // Rays fan from 216 to 306 degrees, toward negative Y, in random steps of 0.1 to 0.2
            // radians. That makes about 8 to 16 rays.
            for (float a = 1.2f * std::numbers::pi_v<float>; a < 1.7f * std::numbers::pi_v<float>;
                 a += 0.1f + 0.1f * static_cast<float>(world->Random().Sample())) {
                hits.clear();
                const Vector2 end = center + Vector2(std::cos(a), std::sin(a)) * 1000.0f;
                if (world->PhysicsWorld().ProcessRaycast(Engine::Segment(center, end), CollisionMask::LEVEL_SOLID,
                                                         Physics::RaycastMode::NORMAL, hits, false) &&
                    !hits.empty()) {
                    // The hits are not assumed to be sorted, so the nearest is searched for.
                    // Adding the normal moves the particle off the surface it struck.
                    const auto nearest = std::min_element(hits.begin(), hits.end(), Physics::RaycastResult::comparison);
                    world->Particle(IUpgradeContainerWorld::Particles::RUBBLE, nearest->point + nearest->normal,
                                    Vector2(0.0f, -2.4f * static_cast<float>(world->Random().Sample())));
                }
            }
            spawnRubble = false;
        }
        if (isAbsorbing)
            world->NotifyUpgrade();
    }
    if (glassCrack > 0 && !isBroken) {
        // Steam sounds while the jar's box overlaps the chamber test; it is released outside and
        // started again on return.
        if (world->ChamberOverlaps(aabb)) {
            if (steamSource && !steamSource->IsPlaying())
                UpdateSteamAction();
        } else {
            ReleaseSteam();
        }
        if (steamSource)
            steamSource->Update();
        // Steam puffs on every sixth frame: one jet from the first crack, a second one from the
        // second crack on.
        if (frame % 6 == 0) {
            if (glassCrack > 1)
                world->Particle(IUpgradeContainerWorld::Particles::PRESSURIZED_SMOKE, position + Vector2(0.0f, -12.0f),
                                Vector2(8.0f, -2.0f));
            world->Particle(IUpgradeContainerWorld::Particles::PRESSURIZED_SMOKE, position + Vector2(0.0f, -20.0f),
                            Vector2(-6.0f, -3.0f));
        }
    }
    Zividuz* creature = AbsorbingCreature();
    if (creature) {
        // Grants the upgrade once: the timer has run out, no sequence is pending, and isAbsorbed
        // set below closes the way back in.
        if (!returnFromSequence && isAbsorbing && !isAbsorbed && absorbingTimer->IsFinished()) {
            if (isOptional) {
                world->SetOptionalState(id, true);
                world->UnlockSecret(id);
            } else {
                world->SetJarState(id, true);
            }
            if (PlayerManager* players = creature->Manager())
                players->UpgradeSkillTypes(upgradeType);
            creature->Unsqueeze(creature->squeezingTargetPosition, 1.4f);
            // Clearing the handle along with isAbsorbing makes the following updates take neither
            // branch.
            monsterAbsorbingSkill = Engine::Handle<>();
            state->SetState(0.0f);
            state->SendUpdatedValue();
            isAbsorbed = true;
            isAbsorbing = false;
            heartLife->target = 0.0f;
            UpdateFlags();
        }
    } else if (isAbsorbing) {
        isAbsorbing = false;
        heartLife->Set(1.0f);
    }
}

// Null when the handle holds nothing or something other than a creature, because the cast yields
// null for both.
Zividuz* UpgradeContainer::AbsorbingCreature() const
{
    return dynamic_cast<Zividuz*>(monsterAbsorbingSkill.Value());
}

// The sprite's direction as a unit vector. Full tilt gives a slope of 0.2, about 11 degrees; an
// upright jar gives (1, 0).
Vector2 UpgradeContainer::TiltDirection() const
{
    return Engine::VorluneVector2Extensions::SafeNormalize(Vector2(1.0f, skew * 0.2f / maxSkew));
}

void UpgradeContainer::Draw(double seconds)
{
    // heartLife is stepped further down, so the heart's growth and fading pause while the jar is
    // out of view, and Update reads the value as it was last drawn.
    if (!world->IsVisible(aabb))
        return;
    const Framework::Color white = Framework::Color::White();
    biohazardCover->Draw(position + Vector2(labelOffset.X * 40.0f, labelOffset.Y * 80.0f), white);
    const Vector2 d = TiltDirection();
    heartLife->ProcessLinear();
    const float h = heartLife->current;
    const float s = static_cast<float>(std::sin(seconds));
    Scene::Lighting* lighting = world->Lighting();
    if (h > 0.0f) {
        heart->DrawRotated(position, d, white, h * (0.9f + 0.1f * s));
        if (light) {
            // An intact jar's light pulses between 0 and h with the sine; a broken one glows
            // steadily at h.
            light->intensity = isBroken ? h : h * (0.5f + 0.5f * s);
            if (lighting)
                lighting->DrawLight(*light);
        }
    }
    if (!explosion->IsFinished() && explosionLight) {
        // Holds at 4 for the first three quarters of the explosion, then falls to 0: at progress
        // 0.9 it is 1.6.
        explosionLight->intensity = std::min(4.0f, 16.0f * (1.0f - explosion->Progress()));
        if (lighting)
            lighting->DrawLight(*explosionLight);
    }
    if (isBroken) {
        containerBroken->DrawRotated(position, d, white);
        return;
    }
    container->DrawRotated(position, d, white);
    // The remainder keeps the index inside the sheet, and the test for negative counts is needed
    // because the remainder of a negative number is negative.
    if (glassCrack >= 0 && cracks->Count() > 0)
        (*cracks)[glassCrack % cracks->Count()].DrawRotated(position, d, white);
}

bool UpgradeContainer::_Hurtable_AbsorbsDamage(Engine::HurtType type, Physics::Body*)
{
    return type == Engine::HurtType::MELEE || type == Engine::HurtType::COLLISION ||
           type == Engine::HurtType::HARPOON_PULL;
}

void UpgradeContainer::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject*, float amount, Vector2 force, Vector2,
                                      Physics::Body* body)
{
    // The base of 210 makes even a small force tilt the jar: a length of 0.05 with amount 0
    // becomes 10.5, above the threshold of 5. Other kinds of harm have no effect.
    if (_Hurtable_AbsorbsDamage(type, body))
        CrackOpen(force * (amount + 210.0f), 1);
}

Physics::Body* UpgradeContainer::_Interactive_OnContinueInteraction(MonsterNode*, Physics::Body*, Vector2 force,
                                                                    bool& forceRelease)
{
    // Pulling works through the same tilt rule as hits. The grip is let go when the jar breaks
    // under it or has nothing left to take.
    forceRelease = isAbsorbed ? true : CrackOpen(force, 1);
    return interactionBody.get();
}

Logic::CircuitNode* UpgradeContainer::get_CircuitNode() { return state; }

Scene::ObjectSystem* UpgradeContainer::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new UpgradeContainerSystem(subtype);
}

void UpgradeContainer::Describe(Reflection::TypeBuilder<UpgradeContainer>& type)
{
    type.Name("Zividuz.Gameplay.Objects.UpgradeContainer", vorluneModule).Base<Engine::GameObject>();
}

// Record

void UpgradeContainer::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(dataName, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("id", &Data::id);
    type.Field("position", &Data::position);
    type.Field("isAbsorbing", &Data::isAbsorbing);
    type.Field("isAbsorbed", &Data::isAbsorbed);
    type.Field("isBroken", &Data::isBroken);
    type.Field("upgradeType", &Data::upgradeType);
    type.Field("glassCrack", &Data::glassCrack);
    type.Field("skew", &Data::skew);
    type.Field("startsBroken", &Data::startsBroken);
    type.Field("labelOffset", &Data::labelOffset);
    type.Field("monsterAbsorbingSkill", &Data::monsterAbsorbingSkill);
    type.Field("sequence", &Data::sequence);
    type.Field("returnFromSequence", &Data::returnFromSequence);
    type.Field("state", &Data::state);
    type.Field("heartLife", &Data::heartLife);
    type.Field("absorbingTimer", &Data::absorbingTimer);
    type.Field("explosion", &Data::explosion);
}

// Expects an initialised jar, since the heart and both timers are dereferenced. previousGlassLife
// is not recorded; loading sets it to the tilt.
void UpgradeContainer::Data::OnSave(Saves::DataInstances& instances, UpgradeContainer& jar)
{
    id = jar.id;
    position = jar.position;
    isAbsorbing = jar.isAbsorbing;
    isAbsorbed = jar.isAbsorbed;
    isBroken = jar.isBroken;
    // Stored as a plain number, which Validate checks against the known range on loading.
    upgradeType = static_cast<int32_t>(jar.upgradeType);
    glassCrack = jar.glassCrack;
    skew = jar.skew;
    startsBroken = jar.startsBroken;
    labelOffset = jar.labelOffset;
    monsterAbsorbingSkill = instances.SaveRef(jar.AbsorbingCreature());
    sequence = jar.sequence;
    returnFromSequence = jar.returnFromSequence;
    state = instances.SaveRef(jar.state);
    heartLife.CopyFrom(*jar.heartLife);
    absorbingTimer.CopyFrom(*jar.absorbingTimer);
    explosion.CopyFrom(*jar.explosion);
}

// Checks the plain values before touching the jar, then fills the members, then initialises, then
// puts the saved animation values back. InitializeCore depends on the members being in place.
void UpgradeContainer::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, UpgradeContainer& jar)
{
    const std::string where = std::string("Corrupted save: ") + dataName + " of jar " + std::to_string(id);
    Validate(static_cast<SkillUpgradeType>(upgradeType), sequence, where);
    for (const auto* timer : {&absorbingTimer, &explosion})
        if (!std::isfinite(timer->p) || timer->p < 0.0f)
            throw Engine::EngineException(where + ": a timer is broken.");
    if (!std::isfinite(skew) || !std::isfinite(heartLife.current) || !std::isfinite(heartLife.target))
        throw Engine::EngineException(where + ": \"skew\" or \"heartLife\" is not a number.");
    // A world offered by the instances wins; otherwise the jar creates one over the game system
    // and owns it, as it keeps a plain pointer to it.
    IUpgradeContainerWorld* w = instances.Service<IUpgradeContainerWorld>();
    if (!w) {
        auto* system = dynamic_cast<Engine::GameSystem*>(game);
        if (!system)
            throw Engine::EngineException(std::string(dataName) + ": no level to restore into.");
        jar.ownedWorld = MakeGameUpgradeContainerWorld(*system);
        w = jar.ownedWorld.get();
    }
    jar.id = id;
    jar.position = position;
    jar.isAbsorbing = isAbsorbing;
    jar.isAbsorbed = isAbsorbed;
    jar.isBroken = isBroken;
    jar.upgradeType = static_cast<SkillUpgradeType>(upgradeType);
    jar.glassCrack = glassCrack;
    // The last crack's tilt is taken to be the present one, so a restored jar needs a full maxSkew
    // of movement before its next crack.
    jar.previousGlassLife = jar.skew = std::clamp(skew, -maxSkew, maxSkew);
    jar.startsBroken = startsBroken;
    jar.labelOffset = labelOffset;
    jar.monsterAbsorbingSkill = Engine::Handle<>(instances.Load<Zividuz>(monsterAbsorbingSkill));
    // A reference above 0 means a creature was saved, so failing to find it is an error; 0 is a
    // jar without one.
    if (monsterAbsorbingSkill.i > 0 && !jar.monsterAbsorbingSkill.IsValid())
        throw Engine::EngineException(where + ": \"monsterAbsorbingSkill\" names no creature.");
    jar.sequence = sequence;
    jar.returnFromSequence = returnFromSequence;
    jar.state = instances.Load<Logic::Nodes::State>(state);
    if (!jar.state)
        throw Engine::EngineException(where + ": \"state\" names no state node.");
    // Read now because InitializeForLoad clears the flag on the jar.
    const bool restartsAbsorption = jar.returnFromSequence;
    // The restore step rebuilds the heart and timers; the saved ones go in afterwards, except an
    // absorption the return from a sequence has just restarted.
    jar.InitializeForLoad(*w);
    heartLife.CopyTo(*jar.heartLife);
    explosion.CopyTo(*jar.explosion);
    // Copying the saved timer after a sequence would overwrite the one InitializeCore has just
    // set.
    if (!restartsAbsorption)
        absorbingTimer.CopyTo(*jar.absorbingTimer);
}

// System

UpgradeContainerSystem::UpgradeContainerSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<UpgradeContainer>(Scene::ObjectTypeOrder::UPGRADE_CONTAINER, subtype)
{
    // One pass order serves both the update layer and the first background layer, where the jars
    // are drawn.
    SetLayer(Scene::ObjectLayers::UPDATE, passOrder);
    SetLayer(Scene::ObjectLayers::BG1, passOrder);
}

void UpgradeContainerSystem::PostLevelLoad()
{
    for (UpgradeContainer* jar : entities)
        jar->PostLevelLoad();
}

void UpgradeContainerSystem::Update()
{
    for (UpgradeContainer* jar : entities)
        jar->Update();
}

void UpgradeContainerSystem::DrawBackground1(BatchManager& batches)
{
    for (UpgradeContainer* jar : entities)
        jar->Draw(batches.time);
}

void UpgradeContainerSystem::Describe(Reflection::TypeBuilder<UpgradeContainerSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.UpgradeContainerSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void UpgradeContainerSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.UpgradeContainerSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void UpgradeContainerSystem::Data::OnSave(Saves::DataInstances& instances, UpgradeContainerSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void UpgradeContainerSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, UpgradeContainerSystem& system)
{
    // The list holds references to jars that have records of their own; the two texts name the
    // list and the item for error messages.
    system.entities =
        instances.LoadRefs<UpgradeContainer>(entities, "Zividuz.Gameplay.Objects.UpgradeContainerSystem+Data.entities", "jar");
}

namespace {
const Reflection::Registration<UpgradeContainer> jarRegistration;
const Reflection::Registration<UpgradeContainer::Data> jarDataRegistration;
const Reflection::Registration<UpgradeContainerSystem> systemRegistration;
const Reflection::Registration<UpgradeContainerSystem::Data> systemDataRegistration;
} // namespace

void RegisterUpgradeContainerSavedTypes()
{
    Saves::SavedTypes::Add("UpgradeContainer", Reflection::TypeOf<UpgradeContainer::Data>());
    Saves::SavedTypes::Add("UpgradeContainerSystem", Reflection::TypeOf<UpgradeContainerSystem::Data>());
}

namespace {
// Hands the function over during start-up, so both record names are registered without a call from
// elsewhere in this file.
const Saves::SaveRegistration saveRecords(&RegisterUpgradeContainerSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
