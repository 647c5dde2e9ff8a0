/*
 * Runs a gate of two sliding leaves with covers, tied to two circuit nodes: state asks for open or
 * closed, and operating reads 1 while the gate moves. Update is a small state machine over phase:
 * from a still phase it starts a motion when state disagrees, counts motionSteps, and lets
 * EndMotion return it to a still phase. The places of leaves and covers are computed from phase
 * and Progress, for the bodies and the drawing alike. InitializeForLoad needs mode, gatePosition
 * and state beforehand, which Initialize and Data::OnLoad see to.
 */
#include "gameplay/objects/mechanisms/FloodGate.h"

#include "engine/errors/EngineException.h"
#include "engine/math/RandomExtensions.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/DoorSlerp.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/AISoundPropagation.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* gateRecord = "Zividuz.Gameplay.Objects.FloodGate+Data";
constexpr float pi = 3.14159265f;

} // namespace

FloodGate::FloodGate() : GameObject(capabilities) { ladders.reserve(8); }

// The collision handlers capture this, so they are removed before the gate's memory goes.
FloodGate::~FloodGate()
{
    if (bodiesA)
        bodiesA->UnsubscribeCollision(collisionTokenA);
    if (bodiesB)
        bodiesB->UnsubscribeCollision(collisionTokenB);
}

void FloodGate::Validate(FloodGateMode mode, const std::string& where)
{
    const auto value = static_cast<int32_t>(mode);
    if (value != 0 && value != 1)
        throw Scene::LevelException(where + ": \"Mode\" " + std::to_string(value) +
                                    " is no flood gate mode (0 HORIZONTAL or 1 VERTICAL).");
}

// The cover first shifts sideways, then travels, then settles. u runs from 0 at t = 0.2 to 1 at t
// = 0.8, while g is full from 0.1 to 0.9, so all travel happens with the bump at its height. At t
// = 0.1 the result is still at from but pushed by the whole bump; at 0.5 it is halfway. At t = 0
// and t = 1 the bump is 0 and the ends are met.
Vector2 FloodGate::ComputeSwing(Vector2 from, Vector2 to, float bump, float t, Vector2 n)
{
    const float u = std::clamp((t - 0.2f) * 1.6666666f, 0.0f, 1.0f);
    const float g = std::min(1.0f, std::min(10.0f * t, 10.0f * (1.0f - t)));
    const float l = 0.5f - 0.5f * std::cos(u * pi);
    const float m = 0.5f - 0.5f * std::cos(g * pi);
    return from + (to - from) * l - Vector2(-n.Y, n.X) * (bump * m);
}

void FloodGate::SeparateRams(Vector2& pa, Vector2& pb, float a, float b, int32_t axis)
{
    const float da = axis == 0 ? pa.X : pa.Y;
    const float db = axis == 0 ? pb.X : pb.Y;
    // a and b are the distances from each ram's point to its inner edge, so d is how far A's edge
    // lies past B's. With A at 10, B at 40, a = 20 and b = -20 the edges are 30 and 20 and d is
    // 10: the rams go to 5 and 45 and just touch.
    const float d = a + (da - db) - b;
    if (!(d > 0.0f))
        return;
    if (axis == 0) {
        pa.X -= d / 2;
        pb.X += d / 2;
    } else {
        pa.Y -= d / 2;
        pb.Y += d / 2;
    }
}

FloodGate& FloodGate::Initialize(IMechanismWorld& w, Scene::Chamber* inChamber, Vector2 at, FloodGateMode gateMode,
                                 bool opened)
{
    chamber = inChamber;
    gatePosition = at;
    mode = gateMode;
    state = &w.NewState(opened ? 1.0f : 0.0f);
    operating = &w.NewState(0.0f);
    InitializeForLoad(w);
    return *this;
}

// Also serves a gate that already has bodies: their handlers are removed and the bodies disposed
// before new ones are made. It ends in a still phase chosen by state, so a gate saved in
// mid-motion comes back fully open or closed.
void FloodGate::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    knockTime.emplace(w.Clock(), 0.2f);
    knockSound = w.FindSoundDescription("sounds/demolition/obstacles/vent_pound_strong");
    openSound = w.FindSoundDescription("sounds/doors/large_door_open");
    closeSound = w.FindSoundDescription("sounds/doors/large_door_close");
    gateA = w.Sprites("Objects/floodgate_vertical_base_a").LastSprite();
    gateB = w.Sprites("Objects/floodgate_vertical_base_b").LastSprite();
    ramA = w.Sprites("Objects/floodgate_vertical_ram_a").LastSprite();
    ramB = w.Sprites("Objects/floodgate_vertical_ram_b").LastSprite();
    coverA = w.Sprites("Objects/floodgate_cover_vert_a").LastSprite();
    coverB = w.Sprites("Objects/floodgate_cover_vert_b").LastSprite();
    teethA = w.Sprites("Objects/floodgate_cover_teeth_vert_a").LastSprite();
    teethB = w.Sprites("Objects/floodgate_cover_teeth_vert_b").LastSprite();
    coverShadowA = w.Sprites("Objects/floodgate_cover_shadow_vert_a").LastSprite();
    coverShadowB = w.Sprites("Objects/floodgate_cover_shadow_vert_b").LastSprite();
    background = w.Sprites("Objects/floodgate_background_vert").LastSprite();
    ladder = w.Sprites("Objects/floodgate_ladder").LastSprite();

    const bool horizontal = mode == FloodGateMode::HORIZONTAL;
    const float wA = coverA ? coverA->Width() : 0.0f, wB = coverB ? coverB->Width() : 0.0f;
    const float x = gatePosition.X, y = gatePosition.Y;
    // Both modes use the same sprites; HORIZONTAL turns them by the vector (0, 1) and flips the Y
    // scale. The axes of the offsets swap too: the leaves part along X here and along Y in the
    // other branch.
    if (horizontal) {
        rotation = Vector2(0.0f, 1.0f);
        scale = Vector2(1.0f, -1.0f);
        doorOpenedOffsetA = Vector2(-halfSize, 0.0f);
        doorOpenedOffsetB = Vector2(halfSize, 0.0f);
        gateAOffset = Vector2(0.0f, 0.0f);
        gateBOffset = Vector2(halfSize, 0.0f);
        coverAOffset = Vector2(0.0f, wA / 2 - 2);
        coverBOffset = Vector2(static_cast<float>(gateWidth), wB / 2 - 2);
        swingOpened = Vector2(static_cast<float>(gateWidth), 0.0f);
        coverClip = Engine::FloatRect(x, y - 18.0f, 128.0f, 68.0f);
    } else {
        rotation = Vector2(1.0f, 0.0f);
        scale = Vector2(1.0f, 1.0f);
        doorOpenedOffsetA = Vector2(0.0f, -halfSize);
        doorOpenedOffsetB = Vector2(0.0f, halfSize);
        gateAOffset = Vector2(0.0f, 0.0f);
        gateBOffset = Vector2(0.0f, halfSize);
        coverAOffset = Vector2(wA / 2 - 2, 0.0f);
        coverBOffset = Vector2(wB / 2 - 2, static_cast<float>(gateWidth));
        swingOpened = Vector2(0.0f, -static_cast<float>(gateWidth));
        coverClip = Engine::FloatRect(x - 18.0f, y, 68.0f, 128.0f);
    }
    swingClosed = Vector2();
    aabb = Engine::AABB(coverClip.position.X, coverClip.position.Y, coverClip.position.X + coverClip.size.X,
                        coverClip.position.Y + coverClip.size.Y);

    if (bodiesA) {
        bodiesA->UnsubscribeCollision(collisionTokenA);
        bodiesA->Dispose();
    }
    if (bodiesB) {
        bodiesB->UnsubscribeCollision(collisionTokenB);
        bodiesB->Dispose();
    }
    const int32_t w0 = horizontal ? halfGateWidth : gateHeight, h0 = horizontal ? gateHeight : halfGateWidth;
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    bodiesA = Engine::MakeOwned<Components::GateBodies>(physics, gatePosition, w0, h0, gateAOffset,
                                                        Components::GateBodiesConfig::Default, this);
    bodiesB = Engine::MakeOwned<Components::GateBodies>(physics, gatePosition, w0, h0, gateBOffset,
                                                        Components::GateBodiesConfig::Default, this);
    ladders.clear();
    if (horizontal)
        DetectLadders();
    // The handlers capture this; the tokens are kept so that the destructor, DisposeManaged and a
    // further run can remove them.
    collisionTokenA = bodiesA->SubscribeCollision([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
    collisionTokenB = bodiesB->SubscribeCollision([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
    phase = Phase::CLOSED;
    motionSteps = 0;
    isAnimating = false;
    if (state && state->IsOn())
        SetOpened();
}

void FloodGate::DetectLadders()
{
    for (int32_t column = 0; column <= 8; ++column)
        if (const std::optional<IMechanismWorld::Tile> tile = world->ForegroundTile(gatePosition, column))
            if (tile->canClimb)
                ladders.push_back(tile->topLeft);
}

float FloodGate::Progress() const
{
    // Sixty steps count as one second, so a motion of 2 seconds would be at 0.25 after 30 steps.
    // In a still phase motionSteps is 0, the result is 0, and the 1.0f merely gives a valid
    // divisor.
    const float seconds = phase == Phase::OPENING ? openingSeconds : phase == Phase::CLOSING ? closingSeconds : 1.0f;
    return std::min(1.0f, static_cast<float>(motionSteps) / (seconds * 60.0f));
}

Vector2 FloodGate::LeafOffset(int32_t skin, Phase at, float p) const
{
    const Vector2 opened = skin == 0 ? doorOpenedOffsetA : doorOpenedOffsetB;
    switch (at) {
    case Phase::OPENED: return opened;
    case Phase::CLOSED: return Vector2();
    case Phase::OPENING: {
        // Rests for half the motion, creeps, then eases in.
        const float s = std::clamp((p - 0.5f) * 2.0f, 0.0f, 1.0f);
        // The door curve is run backward. Up to p = 0.5 s is 0 and the leaf stays shut; at p =
        // 0.75 s is 0.5, the curve gives 0.9 and the leaf is a tenth open; at p = 1 it is fully
        // open.
        return opened * (1.0f - DoorSlerp::ComputeDoorSlerp(1.0f - s));
    }
    case Phase::CLOSING:
        // The leaf has done nine tenths of its way by p = 0.25 and is shut by p = 0.5, while the
        // covers go on swinging after that.
        return opened + (Vector2() - opened) * DoorSlerp::ComputeDoorSlerp(std::clamp(p * 2.0f, 0.0f, 1.0f));
    }
    return Vector2();
}

Vector2 FloodGate::GetCenter(float k) const
{
    // k runs along the gate from its middle, 64 from the start of the 128 long clip area; k from
    // -80 to 80 thus reaches 16 past either end.
    return mode == FloodGateMode::HORIZONTAL ? Vector2(gatePosition.X + k + 64.0f, gatePosition.Y + 16.0f)
                                             : Vector2(gatePosition.X + 16.0f, gatePosition.Y + k + 64.0f);
}

void FloodGate::StartMotion(Phase motion)
{
    // Phase and step count change together, since Progress divides the one by a duration chosen
    // from the other. The operating node goes to 1 here and back to 0 in EndMotion.
    phase = motion;
    motionSteps = 0;
    Publish(1.0f);
}

void FloodGate::Update()
{
    const bool on = state->IsOn();
    // A motion starts from a still phase, so a change of state while the leaves move does not turn
    // them back.
    if (!on && phase == Phase::OPENED) {
        // Cleared on closing and not on opening, so a puff that a closing has set off is not
        // repeated by the next opening.
        ramSmokePuff = coverSmokePuff = false;
        StartMotion(Phase::CLOSING);
        if (Sounds::IAISoundPropagation* ai = world->AISound())
            ai->PlayOneShot(gatePosition, Vector2(), 1.0f, 1.0f, closeSound, Sounds::AISoundType::ENVIRONMENT, false,
                            nullptr);
    } else if (on && phase == Phase::CLOSED) {
        Engine::EngineRandom& random = world->Random();
        for (int32_t k = -80; k <= 80; k += 8)
            world->Burst(IMechanismWorld::Particles::SMOKE, GetCenter(static_cast<float>(k)), 1, 0.25f,
                         Color::White() * Engine::RandomExtensions::NextFloatRange(random, 0.5f, 1.0f));
        StartMotion(Phase::OPENING);
        if (Sounds::IAISoundPropagation* ai = world->AISound())
            ai->PlayOneShot(gatePosition, Vector2(), 1.0f, 1.0f, openSound, Sounds::AISoundType::ENVIRONMENT, false,
                            nullptr);
    }

    if (phase == Phase::OPENING || phase == Phase::CLOSING) {
        ++motionSteps;
        if (Progress() >= 1.0f)
            EndMotion();
    }

    // Tested again because EndMotion may just have changed phase. That step then takes the else
    // branch, where isAnimating lets SnapTo run once to settle the bodies.
    if (phase == Phase::OPENING || phase == Phase::CLOSING) {
        const float p = Progress();
        if (p >= ramPuffProgress)
            TrySpawningSmokePuff(ramSmokePuff, true, 80.0f, 0.0f);
        bodiesA->UpdatePosition(LeafOffset(0, phase, p));
        bodiesB->UpdatePosition(LeafOffset(1, phase, p));
        isAnimating = true;
    } else {
        if (isAnimating)
            SnapTo(on);
        isAnimating = false;
        // Reached at rest too, so an operating node that comes back from a save above 0.02 is set
        // to 0 on the first still step.
        if (operating->Value() > 0.02f)
            Publish(0.0f);
    }
}

// The motion has run its course: the still state it leads to, and its end's effects.
void FloodGate::EndMotion()
{
    const bool closing = phase == Phase::CLOSING;
    phase = closing ? Phase::CLOSED : Phase::OPENED;
    motionSteps = 0;
    Publish(0.0f);
    if (closing)
        TrySpawningSmokePuff(coverSmokePuff, false, 80.0f, 1.0f);
}

// flag is the caller's mark that the puff has been spent. spread scales the row of 11 small
// bursts, k = -80 to 80 by 16: 1 lays them along the whole gate, 0 piles them on its centre, as
// the ram puff does.
void FloodGate::TrySpawningSmokePuff(bool& flag, bool sparks, float amplitude, float spread)
{
    if (flag)
        return;
    const Vector2 centre = GetCenter(0.0f);
    world->Burst(IMechanismWorld::Particles::SMOKE, centre, 5, 0.3f, Color::White());
    Engine::EngineRandom& random = world->Random();
    for (int32_t k = -80; k <= 80; k += 16)
        world->Burst(IMechanismWorld::Particles::SMOKE, GetCenter(static_cast<float>(k) * spread), 1, 0.25f,
                     Color::White() * Engine::RandomExtensions::NextFloatRange(random, 0.25f, 1.0f));
    if (sparks)
        world->Burst(IMechanismWorld::Particles::SPARKS, centre, 25, 4.0f, Color::White());
    world->Shake(amplitude, 0.2f);
    flag = true;
}

void FloodGate::SetOpened()
{
    phase = Phase::OPENED;
    motionSteps = 0;
    // At progress 1 the opening curve gives the full offset, and at 0 it gives zero for SetClosed,
    // so the still places agree with the ends of the motion.
    bodiesA->SetPosition(LeafOffset(0, Phase::OPENING, 1.0f));
    bodiesB->SetPosition(LeafOffset(1, Phase::OPENING, 1.0f));
}

void FloodGate::SetClosed()
{
    phase = Phase::CLOSED;
    motionSteps = 0;
    bodiesA->SetPosition(LeafOffset(0, Phase::OPENING, 0.0f));
    bodiesB->SetPosition(LeafOffset(1, Phase::OPENING, 0.0f));
}

void FloodGate::SnapTo(bool opened)
{
    if (opened)
        SetOpened();
    else
        SetClosed();
}

void FloodGate::OnChamberActivate()
{
    // A motion cut off by leaving the chamber is not resumed: the leaves go straight to the place
    // state asks for, with no sound or puff.
    SnapTo(state->IsOn());
    isAnimating = false;
    Publish(0.0f);
}

void FloodGate::OnChamberDeactivate() { Publish(0.0f); }

void FloodGate::Publish(float value)
{
    if (operating)
        operating->SetState(value);
}

void FloodGate::Body_OnCollision(const Physics::BodyCollision& collision)
{
    // A dynamic_cast of null gives null, so a missing body, a body without a monster node and a
    // node without a parent all end in a quiet return.
    auto* leaf = dynamic_cast<Physics::Bodies::SinglePointBody*>(collision.a);
    if (!leaf || !collision.b)
        return;
    auto* node = dynamic_cast<MonsterNode*>(collision.b->userData);
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature)
        return;
    const Vector2 at = leaf->center->Position();
    // The timer restarts once all three tests pass, so weak or harmless touches do not hold back
    // the next real knock. The speed must exceed knockSpeed; an equal one is not enough.
    if (!knockTime->IsFinished() || !creature->ClassSkills().IsSkillDamaging() ||
        collision.velocityDifference.Length() <= knockSpeed)
        return;
    knockTime->Set();
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(at, Vector2(), 0.6f, 0.4f, knockSound, Sounds::AISoundType::TERRIFYING, false, nullptr);
}

Vector2 FloodGate::CoverSwing() const
{
    // n lies along the gate, and the bump goes at right angles to it. Closing swaps the ends but
    // keeps n, so the covers bulge to the same side both ways.
    const Vector2 n = Framework::Vector2::Normalize(doorOpenedOffsetB);
    switch (phase) {
    case Phase::CLOSED: return swingClosed;
    case Phase::OPENED: return swingOpened;
    case Phase::OPENING: return ComputeSwing(swingClosed, swingOpened, 8.0f, Progress(), n);
    case Phase::CLOSING: return ComputeSwing(swingOpened, swingClosed, 8.0f, Progress(), n);
    }
    return swingClosed;
}

void FloodGate::DrawLevelBackground()
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    if (background)
        background->DrawRotated(gatePosition, rotation, Color::White(), scale.X, scale.Y);
    if (ladder)
        for (const Vector2& at : ladders)
            ladder->Draw(at, Color::White());
}

void FloodGate::Draw()
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    const float p = Progress();
    const Vector2 offA = LeafOffset(0, phase, p), offB = LeafOffset(1, phase, p);
    Vector2 pa = gatePosition + offA + gateAOffset;
    Vector2 pb = gatePosition + offB + gateBOffset;
    if (ramA && ramB) {
        // Distances from each pivot to the inner end of its ram, each drawn in by 1, so an overlap
        // of up to 2 is left alone. A ram 64 high with its pivot at 0.5 gives a = 31 and b = -31.
        // The separation shifts the drawn rams alone, not the gate sprites or the bodies.
        const float a = ramA->Height() * (1.0f - ramA->FractionPivot().Y) - 1.0f;
        const float b = 1.0f - ramB->Height() * ramB->FractionPivot().Y;
        SeparateRams(pa, pb, a, b, mode == FloodGateMode::HORIZONTAL ? 0 : 1);
        ramA->DrawRotated(pa, rotation, Color::White(), scale.X, scale.Y);
        ramB->DrawRotated(pb, rotation, Color::White(), scale.X, scale.Y);
    }
    if (gateA)
        gateA->DrawRotated(gatePosition + gateAOffset + offA, rotation, Color::White(), scale.X, scale.Y);
    if (gateB)
        gateB->DrawRotated(gatePosition + gateBOffset + offB, rotation, Color::White(), scale.X, scale.Y);

    const Vector2 s = CoverSwing();
    const bool horizontal = mode == FloodGateMode::HORIZONTAL;
    // The sign makes the covers part in both modes: swingOpened is +gateWidth on X for HORIZONTAL
    // and -gateWidth on Y for VERTICAL, so cover A goes toward negative and cover B toward
    // positive. The teeth travel equally far but take 1.8 times the bump, 14.4 against 8 at its
    // height.
    const Vector2 c = horizontal ? s : -s;
    const Vector2 t = horizontal ? Vector2(s.X, 1.8f * s.Y) : Vector2(-1.8f * s.X, -s.Y);
    const auto clipped = [&](const Graphics::Sprite* sprite, Vector2 at) {
        if (sprite)
            sprite->DrawClipped(at, Color::White(), coverClip, horizontal);
    };
    // Drawn from back to front: shadows, covers, teeth. coverClip cuts off what has slid outside
    // the gate's area.
    clipped(coverShadowA, gatePosition + coverAOffset - c);
    clipped(coverShadowB, gatePosition + coverBOffset + c);
    clipped(coverA, gatePosition + coverAOffset - c);
    clipped(coverB, gatePosition + coverBOffset + c);
    clipped(teethA, gatePosition + coverAOffset - t);
    clipped(teethB, gatePosition + coverBOffset + t);
}

void FloodGate::DisposeManaged()
{
    if (bodiesA) {
        bodiesA->UnsubscribeCollision(collisionTokenA);
        bodiesA->Dispose();
    }
    if (bodiesB) {
        bodiesB->UnsubscribeCollision(collisionTokenB);
        bodiesB->Dispose();
    }
}

Scene::ObjectSystem* FloodGate::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new FloodGateSystem(subtype);
}

Logic::CircuitNode* FloodGate::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- records

void FloodGate::Describe(Reflection::TypeBuilder<FloodGate>& type)
{
    type.Name("Zividuz.Gameplay.Objects.FloodGate", vorluneModule).Base<Engine::GameObject>();
}

void FloodGate::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(gateRecord, vorluneModule).Base<Saves::DataModel<>>();
    // Phase and step count are not part of the record; InitializeForLoad works the still phase out
    // from state.
    type.Field("chamber", &Data::chamber);
    type.Field("state", &Data::state);
    type.Field("operating", &Data::operating);
    type.Field("gatePosition", &Data::gatePosition);
    type.Field("mode", &Data::mode);
}

void FloodGate::Data::OnSave(Saves::DataInstances& instances, FloodGate& gate)
{
    chamber = instances.SaveRef(gate.chamber);
    state = instances.SaveRef(gate.state);
    operating = instances.SaveRef(gate.operating);
    gatePosition = gate.gatePosition;
    mode = gate.mode;
}

void FloodGate::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, FloodGate& gate)
{
    MechanismRecords::CheckRange(gateRecord, "mode", static_cast<int32_t>(mode), 0, 1);
    MechanismRecords::CheckFinite(gateRecord, "gatePosition", gatePosition.X);
    MechanismRecords::CheckFinite(gateRecord, "gatePosition", gatePosition.Y);
    gate.state = instances.Load<Logic::Nodes::State>(state);
    gate.operating = instances.Load<Logic::Nodes::State>(operating);
    // Update dereferences both nodes without a test, so a record lacking either is refused here,
    // before the gate gets a world.
    if (!gate.state)
        MechanismRecords::Corrupted(gateRecord, "state", "no state node");
    if (!gate.operating)
        MechanismRecords::Corrupted(gateRecord, "operating", "no state node");
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(gateRecord) + ": no level to restore into.");
        gate.ownedWorld = MakeGameMechanismWorld(*game);
        w = gate.ownedWorld.get();
    }
    gate.chamber = instances.Load<Scene::Chamber>(chamber);
    gate.gatePosition = gatePosition;
    gate.mode = mode;
    gate.InitializeForLoad(*w);
}

// ---------------------------------------------------------------- the system

FloodGateSystem::FloodGateSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<FloodGate>(Scene::ObjectTypeOrder::FLOODGATE, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
    SetLayer(Scene::ObjectLayers::BG1);
}

void FloodGateSystem::DisposeManaged()
{
    for (FloodGate* gate : entities)
        if (!gate->IsDisposed())
            gate->Dispose();
}

void FloodGateSystem::OnChamberActivate()
{
    for (FloodGate* gate : entities)
        gate->OnChamberActivate();
}

void FloodGateSystem::OnChamberDeactivate()
{
    for (FloodGate* gate : entities)
        gate->OnChamberDeactivate();
}

void FloodGateSystem::Update()
{
    for (FloodGate* gate : entities)
        gate->Update();
}

void FloodGateSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    // The pass has the fast sprite batch open.
    for (FloodGate* gate : entities)
        gate->DrawLevelBackground();
}

void FloodGateSystem::DrawBackground1(Graphics::BatchManager& batches)
{
    if (entities.empty())
        return;
    // One layer is opened for all gates together, and the return above spares it when there are
    // none.
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    for (FloodGate* gate : entities)
        gate->Draw();
    batches.EndLayer();
}

void FloodGateSystem::Describe(Reflection::TypeBuilder<FloodGateSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.FloodGateSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void FloodGateSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.FloodGateSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<FloodGate> gateRegistration;
const Reflection::Registration<FloodGate::Data> gateDataRegistration;
const Reflection::Registration<FloodGateSystem> systemRegistration;
const Reflection::Registration<FloodGateSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::FloodGateArguments> creator(
    [](Engine::GameSystem* game, const Scene::FloodGateArguments& a) {
        const Scene::Level* level = game ? game->Level() : nullptr;
        // The mode is tested first, so a bad map value is reported even with no game. ownedWorld
        // is set before Initialize, which stores a pointer to it.
        FloodGate::Validate(a.mode, (level ? level->FileName() : std::string("the level")) + ", a flood gate");
        if (!game)
            throw Engine::EngineException("A flood gate needs a running game.");
        auto gate = Engine::MakeOwned<FloodGate>();
        gate->ownedWorld = MakeGameMechanismWorld(*game);
        gate->Initialize(*gate->ownedWorld, a.chamber, a.position, a.mode, a.isOpened);
        return Engine::Owned<Engine::GameObject>(std::move(gate));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
