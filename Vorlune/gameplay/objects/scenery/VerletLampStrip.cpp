/*
 * Hangs a row of bulbs from a cord simulated as a chain of points, one bulb at each point except
 * the two ends. Bulb k belongs to cord point k + 1, and the joints, updates and drawing all rely
 * on that pairing. Each bulb is held by a distance joint that is active only while the chamber is
 * active and the bulb's cord is uncut; the tied flags record which joints are on. One main state
 * node, handed out as the circuit node, is connected to a set of further state nodes. The system
 * passes chamber changes, updates and draws on to its strips.
 */
#include "gameplay/objects/scenery/VerletLampStrip.h"

#include "gameplay/logic/Nodes.h"
#include "graphics/BatchManager.h"
#include "physics/PhysicalPoint.h"
#include "physics/joints/DistanceJoint.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectSystemContainer.h"

namespace Zividuz::Gameplay::Objects {

VerletLampStrip::VerletLampStrip() : GameObject(Engine::Interface::CIRCUIT_OBJECT) {}

// Release may run both here and from DisposeManaged; the second run finds empty lists and does
// nothing.
VerletLampStrip::~VerletLampStrip() { Release(); }

void VerletLampStrip::DisposeManaged() { Release(); }

VerletObjectSettings VerletLampStrip::CordSettings()
{
    // A copy, so the changes below do not touch the shared defaults.
    VerletObjectSettings s = VerletObjectSettings::defaultSettings;
    s.massMultiplier = 3.0f;
    s.segmentLength = 8;
    s.sprite = "Objects/lamp_cord";
    return s;
}

VerletLampStrip& VerletLampStrip::Initialize(ILampWorld& w, bool isOn, Vector2 begin, Vector2 end, Color a, Color b,
                                             Color c, Color d, Color e, Color f)
{
    colors = {a, b, c, d, e, f};
    const float on = isOn ? 1.0f : 0.0f;
    mainState = &w.NewState(on);
    // The further nodes start at the same value as the main node, so the strip is consistent
    // before any signal arrives.
    for (auto& s : states) {
        s = &w.NewState(on);
        mainState->ConnectTo(s, -1);
    }
    ownedCord = Engine::MakeOwned<VerletObject>();
    verletObject = ownedCord.get();
    verletObject->Initialize(w.Verlets(), begin, end, CordSettings());
    verletObject->SetCollisionFlags(Physics::CollisionMask::NONE);
    verletObject->SetCollideWith(VerletObject::backgroundVerletMask);
    const int32_t n = verletObject->Count();
    // The ends are skipped: a cord of 10 points gets 8 bulbs, and one of 2 points or fewer gets
    // none.
    for (int32_t i = 1; i < n - 1; ++i) {
        const Vector2 p = verletObject->Item(i)->Position();
        auto bulb = Engine::MakeOwned<Lamp>();
        // Colours repeat every six points, counted from the cord's start. The first bulb sits at i
        // = 1 and so takes the second colour; the first colour appears at i = 6.
        bulb->Initialize(w, p, p, colors[static_cast<size_t>(i % 6)], 1.0f, 32.0f, 16.0f, false, bulbSprite, true, 0.6f,
                         0.0f);
        // The plain pointer is taken before the owner is moved into its list; moving the owner
        // does not move the lamp.
        lamps.push_back(bulb.get());
        ownedLamps.push_back(std::move(bulb));
    }
    InitializeForLoad(w);
    return *this;
}

// Builds one joint for each bulb, so the cord and the lamps must exist before the call. Old joints
// are released first, which allows it to run again.
void VerletLampStrip::InitializeForLoad(ILampWorld& w)
{
    Release();
    world = &w;
    const size_t bulbs = lamps.size();
    joints.resize(bulbs);
    tied.assign(bulbs, false);
    for (size_t k = 0; k < bulbs; ++k) {
        Physics::PhysicalPoint* tie = lamps[k]->LooseCord();
        Physics::PhysicalPoint* at = verletObject->Item(static_cast<int32_t>(k + 1));
        joints[k] = std::make_unique<Physics::DistanceJoint>(&w.PhysicsWorld(), at, tie, -1.0f);
        // Made into the world, the joint waits there for its chamber's activation.
        tied[k] = true;
        // SetTied returns early when the flag already matches. The flag was therefore set to true
        // just above, so that this call really deactivates the new joint.
        SetTied(k, false);
    }
}

void VerletLampStrip::Release()
{
    // Each joint is switched off before clear() destroys it, so no active joint is deleted.
    for (size_t k = 0; k < joints.size(); ++k)
        if (joints[k])
            joints[k]->Deactivate();
    joints.clear();
    tied.clear();
}

void VerletLampStrip::SetTied(size_t k, bool on)
{
    // Keeps Activate and Deactivate strictly alternating, so callers may ask for the same state
    // repeatedly.
    if (tied[k] == on)
        return;
    if (on)
        joints[k]->Activate();
    else
        joints[k]->Deactivate();
    tied[k] = on;
}

Logic::CircuitNode* VerletLampStrip::get_CircuitNode() { return mainState; }

// The bulbs are tested as well as the cord, because they can hang outside the cord's box.
bool VerletLampStrip::Overlaps(const Engine::AABB& box) const
{
    if (verletObject && verletObject->AABB().Overlaps(box))
        return true;
    for (const Lamp* bulb : lamps)
        if (bulb->get_AABB().Overlaps(box))
            return true;
    return false;
}

void VerletLampStrip::Update()
{
    verletObject->Update();
    for (size_t k = 0; k < lamps.size(); ++k) {
        // Frees a bulb once its cord is cut. The test runs before the lamp's own update, so a cut
        // made during that update takes effect here on the next call.
        if (lamps[k]->get_IsCordCutOff() && tied[k])
            SetTied(k, false);
        lamps[k]->Update();
    }
}

void VerletLampStrip::Draw(Graphics::BatchManager& batches)
{
    verletObject->Draw(batches);
    for (size_t k = 0; k < lamps.size(); ++k) {
        // A cut bulb is still drawn, but without its link to the cord. The link uses the cord
        // point's interpolated position, to match the frame being drawn.
        if (!lamps[k]->get_IsCordCutOff())
            lamps[k]->DrawCordJoint(batches, verletObject->Item(static_cast<int32_t>(k + 1))->Interpolate(batches.lerp));
        lamps[k]->Draw(batches);
    }
}

void VerletLampStrip::DrawAdditive(Graphics::BatchManager& batches)
{
    for (Lamp* bulb : lamps)
        bulb->DrawAdditive(batches);
}

void VerletLampStrip::OnChamberActivate()
{
    verletObject->OnChamberActivate();
    // Bulbs that were cut stay loose, so coming back to the chamber does not hang them up again.
    for (size_t k = 0; k < lamps.size(); ++k)
        if (!lamps[k]->get_IsCordCutOff())
            SetTied(k, true);
    for (Lamp* bulb : lamps)
        bulb->OnChamberActivate();
}

void VerletLampStrip::OnChamberDeactivate()
{
    verletObject->OnChamberDeactivate();
    // Unties every joint, cut or not; SetTied ignores those already off.
    for (size_t k = 0; k < lamps.size(); ++k)
        SetTied(k, false);
    for (Lamp* bulb : lamps)
        bulb->OnChamberDeactivate();
}

Scene::ObjectSystem* VerletLampStrip::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new VerletLampStripSystem(subtype);
}

VerletLampStripSystem::VerletLampStripSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<VerletLampStrip>(Scene::ObjectTypeOrder::VERLET_LAMP_STRIP, subtype)
{
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::VERLET_LAMP_STRIP);
    // One layer for each kind of work the system overrides: updating, background drawing and
    // additive drawing.
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::BG1, order);
    SetLayer(Scene::ObjectLayers::ADDITIVE, order);
}

void VerletLampStripSystem::OnChamberActivate()
{
    for (VerletLampStrip* strip : entities)
        strip->OnChamberActivate();
}

void VerletLampStripSystem::OnChamberDeactivate()
{
    for (VerletLampStrip* strip : entities)
        strip->OnChamberDeactivate();
}

void VerletLampStripSystem::Update()
{
    for (VerletLampStrip* strip : entities)
        strip->Update();
}

void VerletLampStripSystem::DrawBackground1(BatchManager& batches)
{
    for (VerletLampStrip* strip : entities)
        strip->Draw(batches);
}

void VerletLampStripSystem::DrawAdditive(BatchManager& batches)
{
    for (VerletLampStrip* strip : entities)
        strip->DrawAdditive(batches);
}

void VerletLampStripSystem::TakeOverIntersectingObjects(Scene::Chamber&, Scene::Chamber& to)
{
    for (std::size_t i = 0; i < entities.size();) {
        VerletLampStrip* strip = entities[i];
        // Touching the new chamber's bounds is enough to move the strip, even if most of it lies
        // outside them.
        if (strip->Overlaps(to.Bounds())) {
            // The strip leaves this list before it joins the other chamber, so it is never in
            // both. The index is not advanced, because the next strip has slid into this place.
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
            to.AddObject(*strip, Scene::ObjectSystemContainer::sortedInsertion, objectType.subtype);
        } else {
            ++i;
        }
    }
}

} // namespace Zividuz::Gameplay::Objects
