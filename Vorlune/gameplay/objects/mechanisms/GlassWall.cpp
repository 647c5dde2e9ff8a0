/*
 * Keeps a glass wall between two corners that cracks under hits, breaks, and stops obscuring the
 * AI's view while a monster touches it. InitializeForLoad builds the gate bodies, one detector per
 * gate body, and the geometry that drawing and damage share. A hit only lowers health and adds a
 * crack; the next Update turns health below 1 into the break, with its sound and particles. The
 * system draws the walls in two passes, and Data saves and restores them.
 */
#include "gameplay/objects/mechanisms/GlassWall.h"

#include "engine/errors/EngineException.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "NumericCast.h"
#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Random = Engine::RandomExtensions;

constexpr const char* wallRecord = "Zividuz.Gameplay.Objects.GlassWall+Data";
constexpr Color smokeColor{51, 51, 51, 255};

float Dot(Vector2 a, Vector2 b) { return a.X * b.X + a.Y * b.Y; }

} // namespace

// InitializeForLoad works on a copy of this and changes one of the two FLOOR roundings to CEILING,
// the one along the wall's long side.
const Components::GateBodiesConfig GlassWall::defaultGateBodiesConfig{
    6, 8.0f, 1.0f, Components::GateBodiesRoundMode::FLOOR, Components::GateBodiesRoundMode::FLOOR, true};

GlassWall::GlassWall() : GameObject(capabilities)
{
    // Room for four hits without reallocation; both vectors can grow past that. They must stay
    // equally long, since entry i of one belongs to entry i of the other.
    cracks.reserve(4);
    crackTypes.reserve(4);
}

GlassWall::~GlassWall() { ReleaseDetectors(); }

// The first corner must have the smaller coordinates, because the size is the second minus the
// first and decides the orientation.
GlassWall& GlassWall::Initialize(IMechanismWorld& w, Vector2 from, Vector2 to, bool reinforced)
{
    leftTop = from;
    rightBottom = to;
    isReinforced = reinforced;
    InitializeForLoad(w);
    return *this;
}

// May run again on the same wall, so the old gate bodies are disposed and the detectors dropped
// before new ones are built. The corners, isReinforced and isDestroyed must be set beforehand.
void GlassWall::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    crackSprite = &w.Sprites("Objects/glass_wall_bullet_hole");
    glassWallSprite = w.Sprites("Objects/glass_wall").LastSprite();
    glassWallOverlaySprite = w.Sprites("Objects/glass_wall_reinforced").LastSprite();
    glassWallSpriteAdditive =
        w.Sprites(isReinforced ? "Objects/glass_wall_additive_reinforced" : "Objects/glass_wall_additive").LastSprite();
    breakingGlassSound = w.FindSoundDescription("sounds/demolition/breaking_window");

    size = rightBottom - leftTop;
    // A square wall isn't wider than it is high, so it counts as vertical.
    const bool horizontal = size.X > size.Y;
    Components::GateBodiesConfig config = defaultGateBodiesConfig;
    if (horizontal)
        config.horizontalRounding = Components::GateBodiesRoundMode::CEILING;
    else
        config.verticalRounding = Components::GateBodiesRoundMode::CEILING;
    if (bodies)
        bodies->Dispose();
    ReleaseDetectors();
    bodies = Engine::MakeOwned<Components::GateBodies>(w.PhysicsWorld(), leftTop, Framework::SaturatingCast<int32_t>(size.X),
                                                       Framework::SaturatingCast<int32_t>(size.Y), Vector2(), config, this);
    // Created before any detector is activated, because Body_OnCollision restarts it.
    monsterDetectionTimeout.emplace(w.Clock(), 0.25f);
    // A detector of radius 24 sits on the centre of each gate body, so a monster is noticed along
    // the whole row.
    for (int32_t i = 0; i < bodies->Count(); ++i) {
        auto point = std::make_unique<Physics::PhysicalPoint>((*bodies)[i].center->Position(), Vector2(), 1.0f, 1.0f, 1.0f);
        auto body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), point.get(), 24.0f, 1.0f, false,
                                                                        1.0f);
        body->collisionFlags = CollisionMask::NONE;
        body->collideWith = CollisionMask::BIOMASS;
        body->restitution = 0.0f;
        body->sponge = 0.0f;
        body->repel = 0.0f;
        body->userData = this;
        body->SetIsDynamic(false);
        body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
        body->Activate();
        // Moving the unique_ptr doesn't move the point itself, so the raw pointer the body took
        // stays valid.
        detectorPoints.push_back(std::move(point));
        monsterDetectorBodies.push_back(std::move(body));
    }

    middle = (leftTop + rightBottom) * 0.5f;
    // The unit vector along the long side: left to right, or bottom to top, as Y grows downward. A
    // wall from (0, 0) to (16, 96) gets direction (0, -1), middle (8, 48), reinforcementPosition
    // (8, 96) and, thanks to the absolute value, longSideLength 96.
    direction = horizontal ? Vector2(1.0f, 0.0f) : Vector2(0.0f, -1.0f);
    reinforcementPosition = horizontal ? Vector2(leftTop.X, (leftTop.Y + rightBottom.Y) / 2)
                                       : Vector2((leftTop.X + rightBottom.X) / 2, rightBottom.Y);
    longSideLength = std::fabs(Dot(direction, size));
    // The long side comes first because the sprite is turned to direction when drawn: the 16 by 96
    // wall above gives (96, 16).
    glassSize = horizontal ? Vector2(size.X, size.Y) : Vector2(size.Y, size.X);
    endSprite1 = w.Sprites(horizontal ? "Objects/glass_wall_left_end" : "Objects/glass_wall_bottom_end").LastSprite();
    endSprite2 = w.Sprites(horizontal ? "Objects/glass_wall_right_end" : "Objects/glass_wall_top_end").LastSprite();
    isObscured = true;
    // A wall restored as broken has its new bodies put into the destroyed state at once, without
    // sound or shards.
    if (isDestroyed)
        SetDestroyed();
}

// Bodies go first, because each was built with a raw pointer to its point.
void GlassWall::ReleaseDetectors()
{
    monsterDetectorBodies.clear();
    detectorPoints.clear();
}

// Each contact with a monster restarts the quarter-second timeout, so the wall doesn't obscure
// while the touching goes on. The flag keeps SetAIObscurer from being called again on every
// contact.
void GlassWall::Body_OnCollision(const Physics::BodyCollision& collision)
{
    if (!collision.b || !dynamic_cast<MonsterNode*>(collision.b->userData))
        return;
    monsterDetectionTimeout->Set();
    if (isObscured) {
        bodies->SetAIObscurer(false);
        isObscured = false;
    }
}

void GlassWall::Update()
{
    // No contact for the length of the timeout means the monster has left, so the wall obscures
    // again.
    if (monsterDetectionTimeout->IsFinished() && !isObscured) {
        bodies->SetAIObscurer(true);
        isObscured = true;
    }
    if (isDestroyed || health >= 1)
        return;
    // Sets isDestroyed, so later updates return above and the effects play once.
    SetDestroyed();
    world->PlayOneShot(middle, 1.0f, breakingGlassSound);
    Engine::EngineRandom& random = world->Random();
    // The loop reads the count and centres after SetDestroyed, so the gate bodies must keep them
    // through that call. Each centre throws six shards from within 16 units of it and one burst of
    // smoke: 5 bodies give 30 shards.
    for (int32_t i = 0; i < bodies->Count(); ++i) {
        const Vector2 p = (*bodies)[i].center->Position();
        for (int32_t k = 0; k < 6; ++k) {
            const Vector2 at = p + Random::InsideUnitCircle(random) * 16.0f;
            const Vector2 velocity = Random::InsideUnitCircle(random) * 1.5f;
            world->AddParticle(IMechanismWorld::Particles::GLASS_SHARDS, at, velocity, Color::White());
        }
        world->Burst(IMechanismWorld::Particles::SMOKE, p + Random::InsideUnitCircle(random) * 4.0f, 4, 1.5f, smokeColor);
    }
}

// Shared by the break in Update and by the restore of a broken wall. The detectors are only
// withdrawn here; the objects stay until ReleaseDetectors.
void GlassWall::SetDestroyed()
{
    isDestroyed = true;
    bodies->SetDestroyed();
    for (auto& body : monsterDetectorBodies)
        body->RemoveReferences();
}

// A reinforced wall, an unlisted damage type or a wall with no health left ignores the hit, crack
// included. The break itself waits for Update, so no bodies are removed during the hit.
void GlassWall::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject*, float amount, Vector2, Vector2 p, Body*)
{
    using Engine::HurtType;
    const bool cracks_ = type == HurtType::MACHINE_GUN || type == HurtType::MELEE || type == HurtType::EXPLOSION ||
                         type == HurtType::COLLISION || type == HurtType::HARPOON_PULL;
    if (isReinforced || !cracks_ || health < 1)
        return;
    // Computed in 64 bits so that an extreme amount can't overflow: 100 minus the lowest int32 is
    // 2147483748, which is clamped to INT32_MAX. A hit larger than the health leaves 0.
    const int64_t left = static_cast<int64_t>(health) - Framework::SaturatingCast<int32_t>(amount);
    health = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
    // The sign tells which side of the long axis was hit, and n is the unit normal toward that
    // side. For a horizontal wall with middle (100, 50) hit at (130, 60), side is -10, s is -1 and
    // n is (0, 1). A hit exactly on the axis makes s and n zero.
    const float side = direction.Y * (p.X - middle.X) - direction.X * (p.Y - middle.Y);
    const float s = side > 0.0f ? 1.0f : side < 0.0f ? -1.0f : 0.0f;
    const Vector2 n = Vector2(direction.Y, -direction.X) * s;
    // The hit is projected onto the long axis and moved 8 units to the side it came from, so
    // cracks line up whatever the depth of the hit point. The example gives (100, 50) + (30, 0) +
    // (0, 8) = (130, 58).
    const Vector2 at = middle + direction * Dot(direction, p - middle) + n * 8.0f;
    // Points from the hit side into the wall: in the example n times -10 is (0, -10), normalized
    // to (0, -1).
    const Vector2 crackDirection = Engine::VorluneVector2Extensions::SafeNormalize(n * -Dot(n, p - middle));
    cracks.emplace_back(at, crackDirection);
    // Machine gun hits pick a random type and the other kinds of damage use 3. Draw takes the
    // value modulo the frame count, so a shorter sprite collection still gives a valid index.
    crackTypes.push_back(type == HurtType::MACHINE_GUN ? static_cast<uint8_t>(world->Random().Next(0, 3)) : uint8_t{3});
}

// The first sprite is the left or bottom end and the second the right or top one, matching the way
// direction runs.
void GlassWall::DrawEnds(Color color)
{
    if (endSprite1)
        endSprite1->Draw(middle - direction * (longSideLength / 2), color);
    if (endSprite2)
        endSprite2->Draw(middle + direction * (longSideLength / 2), color);
}

// A broken wall loses its glass and cracks here but keeps its two ends.
void GlassWall::Draw()
{
    if (!isDestroyed) {
        if (glassWallSpriteAdditive)
            glassWallSpriteAdditive->DrawRotated(middle, direction, Color::White(), glassSize);
        // With no frames the loop is skipped, which also avoids a modulo by zero.
        const int32_t frames = crackSprite ? crackSprite->Count() : 0;
        for (std::size_t i = 0; i < cracks.size() && frames > 0; ++i)
            (*crackSprite)[static_cast<int32_t>(crackTypes[i] % frames)].DrawRotated(cracks[i].first, cracks[i].second,
                                                                                    Color::White());
        // The width check prevents a division by zero. The ratio is the wall's length in sprite
        // widths: 96 with a sprite 32 wide gives 3.
        if (isReinforced && glassWallOverlaySprite && glassWallOverlaySprite->Width() > 0.0f)
            glassWallOverlaySprite->DrawChain(reinforcementPosition, direction, Color::White(), 0.0f,
                                              glassSize.X / glassWallOverlaySprite->Width());
    }
    DrawEnds(Color::White());
}

// Draws nothing for a broken wall, not even the ends, which are black in this pass.
void GlassWall::DrawTranslucent()
{
    if (isDestroyed)
        return;
    if (isReinforced && glassWallSprite)
        glassWallSprite->DrawRotated(middle, direction, Color::White(), glassSize);
    DrawEnds(Color::Black());
}

void GlassWall::DisposeManaged()
{
    ReleaseDetectors();
    if (bodies)
        bodies->Dispose();
}

Scene::ObjectSystem* GlassWall::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new GlassWallSystem(subtype);
}

// ---------------------------------------------------------------- records

void GlassWall::Describe(Reflection::TypeBuilder<GlassWall>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GlassWall", vorluneModule).Base<Engine::GameObject>();
}

void GlassWall::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(wallRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("leftTop", &Data::leftTop);
    type.Field("rightBottom", &Data::rightBottom);
    type.Field("isReinforced", &Data::isReinforced);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("health", &Data::health);
    type.Field("cracks", &Data::cracks);
    type.Field("crackTypes", &Data::crackTypes);
}

// Each crack is packed into one Vector4, position in X and Y and direction in Z and W. The list is
// cleared first so that a record used twice doesn't keep old entries.
void GlassWall::Data::OnSave(Saves::DataInstances&, GlassWall& wall)
{
    leftTop = wall.leftTop;
    rightBottom = wall.rightBottom;
    isReinforced = wall.isReinforced;
    isDestroyed = wall.isDestroyed;
    health = wall.health;
    cracks.clear();
    for (const auto& [at, along] : wall.cracks)
        cracks.emplace_back(at.X, at.Y, along.X, along.Y);
    crackTypes = wall.crackTypes;
}

// The checks come before the first write to the wall, and InitializeForLoad comes last because it
// reads the restored values.
void GlassWall::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, GlassWall& wall)
{
    for (const float v : {leftTop.X, leftTop.Y, rightBottom.X, rightBottom.Y})
        MechanismRecords::CheckFinite(wallRecord, "leftTop", v);
    // Draw reads crackTypes[i] for each crack, so a shorter list would be read past its end.
    if (cracks.size() != crackTypes.size())
        MechanismRecords::Corrupted(wallRecord, "crackTypes",
                                    std::to_string(crackTypes.size()) + " entries for " + std::to_string(cracks.size()) +
                                        " cracks");
    for (const Framework::Vector4& crack : cracks)
        for (const float v : {crack.X, crack.Y, crack.Z, crack.W})
            MechanismRecords::CheckFinite(wallRecord, "cracks", v);
    // A world offered by the loader is used as it is; otherwise the wall makes one from the game
    // and owns it.
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(wallRecord) + ": no level to restore into.");
        wall.ownedWorld = MakeGameMechanismWorld(*game);
        w = wall.ownedWorld.get();
    }
    wall.leftTop = leftTop;
    wall.rightBottom = rightBottom;
    wall.isReinforced = isReinforced;
    wall.isDestroyed = isDestroyed;
    // A negative saved health becomes 0; if the wall isn't marked destroyed, its first Update then
    // breaks it.
    wall.health = std::max(0, health);
    wall.cracks.clear();
    for (const Framework::Vector4& crack : cracks)
        wall.cracks.emplace_back(Vector2(crack.X, crack.Y), Vector2(crack.Z, crack.W));
    wall.crackTypes = crackTypes;
    wall.InitializeForLoad(*w);
}

// ---------------------------------------------------------------- the system

GlassWallSystem::GlassWallSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<GlassWall>(Scene::ObjectTypeOrder::GLASS_WALL, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE, static_cast<int32_t>(Scene::ObjectTypeOrder::GLASS_WALL_UPDATE));
    SetLayer(Scene::ObjectLayers::TRANSLUCENT);
    SetLayer(Scene::ObjectLayers::FG1);
}

// A wall may already have been disposed on its own, so those are skipped.
void GlassWallSystem::DisposeManaged()
{
    for (GlassWall* wall : entities)
        if (!wall->IsDisposed())
            wall->Dispose();
}

void GlassWallSystem::Update()
{
    for (GlassWall* wall : entities)
        wall->Update();
}

void GlassWallSystem::DrawForeground1(Graphics::BatchManager&)
{
    // The pass has the fast sprite batch open.
    for (GlassWall* wall : entities)
        wall->Draw();
}

void GlassWallSystem::DrawTranslucent(Graphics::BatchManager& batches)
{
    Framework::GraphicsDevice& device = batches.Device();
    // The blend state is set before the batch begins and put back after it ends, so the whole
    // batch uses AlphaBlend and later drawing finds the state it had.
    const Framework::BlendState kept = device.BlendState();
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    batches.BeginFastSpritePixel();
    for (GlassWall* wall : entities)
        wall->DrawTranslucent();
    batches.EndFastSpritePixel();
    device.SetBlendState(kept);
}

void GlassWallSystem::Describe(Reflection::TypeBuilder<GlassWallSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GlassWallSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void GlassWallSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GlassWallSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<GlassWall> wallRegistration;
const Reflection::Registration<GlassWall::Data> wallDataRegistration;
const Reflection::Registration<GlassWallSystem> systemRegistration;
const Reflection::Registration<GlassWallSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::GlassWallArguments> creator(
    [](Engine::GameSystem* game, const Scene::GlassWallArguments& a) {
        if (!game)
            throw Engine::EngineException("A glass wall needs a running game.");
        auto wall = Engine::MakeOwned<GlassWall>();
        // The wall must own the world before Initialize, which stores only a raw pointer to it.
        wall->ownedWorld = MakeGameMechanismWorld(*game);
        wall->Initialize(*wall->ownedWorld, a.leftTop, a.rightBottom, a.isReinforced);
        return Engine::Owned<Engine::GameObject>(std::move(wall));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
