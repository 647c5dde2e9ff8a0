/*
 * Turns a played sound into delayed hearing notices for game objects. PlayOneShot scales the
 * event's distances, gathers bodies from the physics buckets around the source and queues a record
 * for each one that passes the chamber, interface, sieve and distance tests. Update later delivers
 * the queue to the listeners whose handles still give an object, so nobody hears a sound before
 * the next Update. The body list is scratch storage lent to the constructor and is left empty
 * after a query.
 */
#include "sound/AISoundSystem.h"

#include "engine/camera/ICameraLevel.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "sound/SoundDescription.h"
#include "sound/SoundSystem.h"
#include "NumericCast.h"
#include "physics/Body.h"
#include "physics/collision/BucketQueries.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <utility>

namespace Zividuz::Sounds {

AISoundSystem::AISoundSystem(std::vector<Physics::Body*>& tmpBodies, SoundSystem* soundSystem,
                             Physics::PhysicsSystem& physicsSystem, IAISoundRooms& rooms)
    : tmpBodies(&tmpBodies), soundSystem(soundSystem), physicsSystem(&physicsSystem), rooms(&rooms)
{
    // Update swaps the two queues, so both start with room.
    propagationQueue.reserve(initialQueueCapacity);
    deliveringQueue.reserve(initialQueueCapacity);
}

Physics::BucketSpan AISoundSystem::BucketSpanOf(const Engine::AABB& box, const Physics::ICollisionLayer* layer)
{
    if (!layer)
        return Physics::BucketSpan::None();
    const auto minX = Framework::CheckedCast<int32_t>(box.minX);
    const auto minY = Framework::CheckedCast<int32_t>(box.minY);
    const auto maxX = Framework::CheckedCast<int32_t>(box.maxX);
    const auto maxY = Framework::CheckedCast<int32_t>(box.maxY);
    if (!minX || !minY || !maxX || !maxY)
        return Physics::BucketSpan::None();
    constexpr int shift = Physics::ICollisionLayer::bucketSizeBits;
    // The shift rounds down, so -1 lands in bucket -1 rather than 0; the clamp then fits the span
    // to the grid.
    const Physics::BucketSpan span{*minX >> shift, *maxX >> shift, *minY >> shift, *maxY >> shift};
    return Physics::BucketQueries::ClampToGrid(span, layer->BucketsW(), layer->BucketsH());
}

void AISoundSystem::PlayOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume,
                                float aiAttenuation, SoundDescription* soundDescription, AISoundType soundType,
                                bool isSilent, IAISoundSieve* soundSieve)
{
    // A missing event was reported when it was looked up; without its distances no one hears.
    if (volume == 0.0f || !soundDescription)
        return;
    // Silent only mutes the audible playback; listeners are still told below.
    if (!isSilent && soundSystem)
        soundSystem->PlayOneShot(position, velocity, volume, soundDescription);

    float minDistance = 0.0f, maxDistance = 0.0f;
    soundDescription->Description().GetMinimumDistance(&minDistance);
    soundDescription->Description().GetMaximumDistance(&maxDistance);
    const float scale = aiAttenuation * volume * SoundSystem::metersToPixels;
    minDistance *= scale;
    maxDistance = std::min(maxHearingDistance, maxDistance * scale);
    // The clamp (or a zero multiplier) can leave no range between the two: everyone in range
    // is then within the minimum distance.
    const float range = maxDistance - minDistance;
    // Keeps a zero range away from the division below; the negated test also takes in a NaN range.
    const bool withinMinimum = !(range > 0.0f);

    Engine::AABB box(position.X - maxDistance, position.Y - maxDistance, position.X + maxDistance,
                     position.Y + maxDistance);
    const Engine::ICameraChamber* chamber = rooms->CurrentChamber();
    if (chamber) {
        const Engine::AABB& bounds = chamber->Bounds();
        box = {std::max(box.minX, bounds.minX), std::max(box.minY, bounds.minY), std::min(box.maxX, bounds.maxX),
               std::min(box.maxY, bounds.maxY)};
    }
    physicsSystem->QueryBucketUnique(BucketSpanOf(box, physicsSystem->ActiveLayer()), *tmpBodies);

    for (Physics::Body* body : *tmpBodies) {
        const Framework::Vector2 at = body->center->Position();
        // The query works in whole buckets, so a body from a neighbouring chamber can turn up
        // here.
        if (chamber && rooms->GetNewOrCurrentChamber(at) != chamber)
            continue;
        Engine::GameObject* owner = body->userData;
        if (owner && !owner->Is(Engine::Interface::CAN_HEAR_SOUNDS))
            continue;
        if (soundSieve && !soundSieve->CanObjectHearSound(owner))
            continue;
        if (!owner)
            continue;
        // The box is a square, and its corners lie beyond the hearing radius.
        const float distance = (at - position).Length();
        if (distance > maxDistance)
            continue;
        // Grows with distance: for minimum 100, maximum 300 and volume 0.5, a body at 200 gets 100
        // / 200 * 0.5 = 0.25.
        const float attenuation = withinMinimum ? 0.0f : std::min(1.0f, (distance - minDistance) / range) * volume;
        // Held as a handle because the object may be gone by the time Update runs.
        propagationQueue.push_back({Engine::Handle<>(owner), position, attenuation, soundType});
    }
    tmpBodies->clear();
}

void AISoundSystem::Update()
{
    // Swapping first lets a listener play a sound during the loop: its records go to the other
    // queue and wait for the next Update instead of growing the vector being walked.
    std::swap(propagationQueue, deliveringQueue);
    for (const AISoundPropagation& record : deliveringQueue)
        if (Engine::GameObject* listener = record.enemy.Value())
            listener->_Hearing_HearSound(record.position, record.attenuation, record.soundType);
    deliveringQueue.clear();
    // Both buffers keep the largest size reached, so a grown queue is not grown again.
    if (propagationQueue.capacity() < deliveringQueue.capacity())
        propagationQueue.reserve(deliveringQueue.capacity());
}

} // namespace Zividuz::Sounds
