#pragma once
#include "engine/math/AABB.h"
#include "engine/objects/Handle.h"
#include "sound/AISoundPropagation.h"
#include "physics/collision/BucketSpan.h"
#include "Vector2.h"

#include <cmath>
#include <vector>

namespace Zividuz::Engine {
class ICameraChamber;
}
namespace Zividuz::Physics {
class Body;
class ICollisionLayer;
class PhysicsSystem;
} // namespace Zividuz::Physics

namespace Zividuz::Sounds {

class SoundSystem;

// One listener told about one sound at the next Update.
struct AISoundPropagation {
    Engine::Handle<> enemy;
    Framework::Vector2 position;
    float attenuation = 0.0f;
    AISoundType soundType = AISoundType::HUMAN_SCREAM;

    friend bool operator==(const AISoundPropagation& a, const AISoundPropagation& b)
    {
        const bool sameAttenuation =
            a.attenuation == b.attenuation || (std::isnan(a.attenuation) && std::isnan(b.attenuation));
        return a.enemy == b.enemy && a.position == b.position && sameAttenuation && a.soundType == b.soundType;
    }
};

// What the propagation asks of the running level: the room the camera shows and the room at a
// point. The game world implements it with its camera and level.
class IAISoundRooms {
public:
    virtual ~IAISoundRooms() = default;
    // Null when the camera is in no chamber: then no room limits hearing.
    virtual const Engine::ICameraChamber* CurrentChamber() const = 0;
    // The chamber at the position, or the current one when the position lies in none.
    virtual const Engine::ICameraChamber* GetNewOrCurrentChamber(Framework::Vector2 position) = 0;
};

// Turns a game sound into hearing notifications for the objects in the camera's room that can
// hear it, delivered at the next Update. Main thread only, between physics passes.
class AISoundSystem final : public IAISoundPropagation {
public:
    static constexpr float maxHearingDistance = 600.0f;
    static constexpr int initialQueueCapacity = 64;

    // tmpBodies is the world's scratch body list, left empty after every call.
    AISoundSystem(std::vector<Physics::Body*>& tmpBodies, SoundSystem* soundSystem, Physics::PhysicsSystem& physicsSystem,
                  IAISoundRooms& rooms);

    void PlayOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float aiAttenuation,
                     SoundDescription* soundDescription, AISoundType soundType, bool isSilent,
                     IAISoundSieve* soundSieve) override;
    void PlayOneShot(Framework::Vector2 position, float volume, float aiAttenuation, SoundDescription* soundDescription,
                     AISoundType soundType, bool isSilent, IAISoundSieve* soundSieve)
    {
        PlayOneShot(position, {}, volume, aiAttenuation, soundDescription, soundType, isSilent, soundSieve);
    }
    void Update();

    const std::vector<AISoundPropagation>& Queue() const { return propagationQueue; }
    std::size_t QueueCapacity() const { return propagationQueue.capacity(); }

    // The buckets of a box in world pixels on the layer's grid: edges truncated through the
    // checked conversion and shifted to 32-pixel buckets, then cut to the grid. None for a box
    // with a non-finite or unrepresentable edge, or without a layer.
    static Physics::BucketSpan BucketSpanOf(const Engine::AABB& box, const Physics::ICollisionLayer* layer);

private:
    std::vector<Physics::Body*>* tmpBodies;
    std::vector<AISoundPropagation> propagationQueue;
    // The queue being delivered: a listener that makes a noise while hearing one queues into
    // the other buffer, heard at the next Update.
    std::vector<AISoundPropagation> deliveringQueue;
    SoundSystem* soundSystem;
    Physics::PhysicsSystem* physicsSystem;
    IAISoundRooms* rooms;
};

} // namespace Zividuz::Sounds
