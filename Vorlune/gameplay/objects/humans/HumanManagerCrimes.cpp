/*
 * Tracks which humans count as criminals and lists corpses inside a box. TryNoticeCrime only
 * queues a suspect; NoticeSuspects later looks for a human in view who can see it, and the first
 * such witness makes the suspect a criminal. Becoming a criminal sets defaultAffiliation and adds
 * a handle to the criminals list in the same step, so the two must be kept in agreement.
 * AddCriminalsToSight then feeds that list to a caller's list of bodies.
 */
#include "gameplay/objects/humans/HumanManager.h"

#include "engine/math/Segment.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "sound/AISoundSystem.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {

// An observer facing away from the suspect still notices it this close behind.
constexpr float behindNoticeDistance = 64.0f;

// Boxes that merely touch count as overlapping: maxX 10 against minX 10 passes.
bool OverlapsInclusive(const Engine::AABB& a, const Engine::AABB& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

// Returns true only on the change itself, so a repeated call neither lists the human twice nor
// reports it as new.
bool HumanManager::JustBecomeCriminal(Human& human)
{
    if (human.defaultAffiliation == AffiliationType::CRIMINALS)
        return false;
    human.defaultAffiliation = AffiliationType::CRIMINALS;
    criminals.emplace_back(&human);
    return true;
}

// The affiliation goes back to HUMANS even when the human is no longer in the list, as happens
// after NoticeSuspects has pruned it.
void HumanManager::CleanCriminalRecords(Human& human)
{
    if (human.defaultAffiliation != AffiliationType::CRIMINALS)
        return;
    human.defaultAffiliation = AffiliationType::HUMANS;
    const auto found = std::find_if(criminals.begin(), criminals.end(),
                                    [&](const Engine::Handle<Human>& h) { return h.Value() == &human; });
    if (found != criminals.end())
        criminals.erase(found);
}

void HumanManager::TryNoticeCrime(Engine::GameObject* gameObject)
{
    auto* human = dynamic_cast<Human*>(gameObject);
    if (human && human->defaultAffiliation != AffiliationType::CRIMINALS)
        suspects.emplace_back(human);
}

// Suspects wait in the queue while there is no world; with a world the queue is emptied on each
// call, whether or not anyone saw them.
void HumanManager::NoticeSuspects()
{
    if (!suspects.empty() && world) {
        // Without a camera nobody is on screen to see the crime.
        const std::optional<Engine::AABB> view = world->VisibleBounds();
        if (view) {
            Physics::PhysicsSystem& physics = world->PhysicsWorld();
            const Physics::BucketSpan span = Sounds::AISoundSystem::BucketSpanOf(*view, physics.ActiveLayer());
            std::vector<Physics::Body*>& bodies = world->TmpBodies();
            for (const Engine::Handle<Human>& handle : suspects) {
                Human* suspect = handle.Value();
                // The same human can be queued twice. Once its first entry has made it a criminal,
                // this test skips the second, so it is listed once.
                if (!suspect || suspect->defaultAffiliation == AffiliationType::CRIMINALS)
                    continue;
                const Vector2 at =
                    suspect->isPlatformerPhysics ? suspect->get_EyesPosition() : suspect->CorpseMiddlePosition();
                bodies.clear();
                physics.QueryBucketUnique(span, CollisionMask::CHARACTER, bodies);
                for (Physics::Body* body : bodies) {
                    auto* observer = dynamic_cast<Human*>(body->userData);
                    // The query works on whole buckets, so each body is tested against the view
                    // itself as well.
                    if (!observer || observer == suspect || !body->aabb.Overlaps(*view) ||
                        !observer->isPlatformerPhysics)
                        continue;
                    const Vector2 eyes = observer->get_EyesPosition();
                    const float dx = at.X - eyes.X;
                    // A dx of zero counts as being on the right. With the observer at x 100 facing
                    // left, a suspect at 150 is still noticed (50 is within 64), while one at 170
                    // is not.
                    const bool facing = (dx >= 0.0f ? 1 : -1) == observer->direction;
                    if (!facing && std::fabs(dx) > behindNoticeDistance)
                        continue;
                    if (physics.RaycastHits(Engine::Segment(eyes, at),
                                            CollisionMask::LEVEL_SOLID | CollisionMask::STATIC_OBSTACLE))
                        continue;
                    criminals.push_back(handle);
                    // An impersonated observer still exposes the suspect but does not hear the
                    // terrifying sound.
                    if (!observer->IsImpersonated())
                        observer->_Hearing_HearSound(at, 1.0f, Sounds::AISoundType::TERRIFYING);
                    suspect->defaultAffiliation = AffiliationType::CRIMINALS;
                    break;
                }
            }
            bodies.clear();
        }
        suspects.clear();
    }
    // Runs backwards so that an erase shifts only entries already checked.
    for (size_t i = criminals.size(); i-- > 0;) {
        const Human* criminal = criminals[i].Value();
        if (!criminal || criminal->health < 1 || criminal->defaultAffiliation != AffiliationType::CRIMINALS)
            criminals.erase(criminals.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void HumanManager::AddCriminalsToSight(const Human* exclude, std::vector<Physics::Body*>& bodies)
{
    for (const Engine::Handle<Human>& handle : criminals) {
        Human* criminal = handle.Value();
        if (criminal && criminal != exclude)
            if (Physics::Body* target = criminal->GetTargetBody())
                bodies.push_back(target);
    }
}

// Appends from the incoming count, which must not be negative. With spans of 8 and 6 and a count
// of 4, at most two corpses are added.
void HumanManager::GetCorpsesInAABB(const Engine::AABB& box, std::span<Vector2> positions,
                                    std::span<EcholocationResponse> responses, int32_t& count)
{
    const auto capacity = static_cast<int32_t>(std::min(positions.size(), responses.size()));
    for (int32_t i = 0; i < humanPool.Count() && count < capacity; ++i) {
        Human* human = humanPool[i];
        if (human->health >= 1 || human->isPlatformerPhysics || human->isArmored)
            continue;
        const Physics::Body& middle = human->CorpseMiddleBody();
        if (!OverlapsInclusive(middle.aabb, box))
            continue;
        // The halves of a corpse cut in two come with the corpse's parts; a whole one gives its middle.
        positions[static_cast<size_t>(count)] = human->CorpseMiddlePosition();
        responses[static_cast<size_t>(count)] = EcholocationResponse::CORPSE;
        ++count;
    }
}

} // namespace Zividuz::Gameplay::Objects
