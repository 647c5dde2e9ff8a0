#pragma once
#include "engine/math/FloatRect.h"
#include "engine/objects/Owned.h"
#include "physics/CollisionMask.h"
#include "scene/objects/ObjectTypeOrder.h"

#include "Color.h"
#include "Point.h"
#include "Vector2.h"

#include <cstdint>
#include <string>

namespace Zividuz::Engine {
class GameObject;
class GameSystem;
} // namespace Zividuz::Engine

namespace Zividuz::Scene {

// A static light of a chamber as the light layer asks for it: the light's constructor
// arguments, kept until the lighting builds the light from them.
struct StaticLightSeed {
    enum class MeshMode { UPDATE_MESH_ON_INIT };
    static constexpr int32_t maxInitialVertices = 63;

    Framework::Vector2 position;
    float radius = 0, bleeding = 0;
    Framework::Color color{0, 0, 0, 0};
    bool isCastingShadows = false;
    float intensity = 0;
    int32_t initialVertices = maxInitialVertices;
    MeshMode mode = MeshMode::UPDATE_MESH_ON_INIT;
};

enum class FogType : int32_t { LAYERS = 0, UNIFORM = 1, RAIN = 2, CLOUDS = 3, SNOW = 4 };
// Upper-cased by ASCII rules; a text that names no member gives LAYERS.
FogType ParseFogType(std::string_view text);

enum class VerletMode : int32_t { ROPE = 0, PLANT = 1 };

// A rope's settings as a map writes them (every field is read, absent ones as zero).
struct VerletObjectSettings {
    float customLength = 0;
    int32_t segmentLength = 0;
    float hardness = 0;
    int32_t seed = 0;
    float leafProbability = 0;
    float spring = 0;
    float massMultiplier = 0;
    VerletMode mode = VerletMode::ROPE;
    bool isWeightEquallyDistributed = false;
    bool isCatenary = true;
    std::string sprite, leafSprite;
    bool canBiomassColor = false;
    float buoyancyMultiplier = 0;
    float windMultiplier = 0;
};

struct TreeSettings {
    std::string crownBaseSprite, crownSpriteLayer1, crownSpriteLayer2, crownSpriteLayer3;
    VerletObjectSettings trunkSettings;
};

// What the water layer passes to Water::Initialize.
struct WaterArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::WATER;
    Framework::Vector2 position;
    float width = 0, height = 0;
    float levelChangeOnReceive = 0, levelChangeSpeed = 0;
    bool hotSpring = false;
    float windMultiplier = 0;
};

// The fields the fog reader sets on a new Fog before Fog::InitializeForLoad.
struct FogArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::FOG;
    Engine::FloatRect rect;
    FogType type = FogType::LAYERS;
    Framework::Color color{0, 0, 0, 0};
    Framework::Vector2 offset, direction{1, 0};
    Framework::Point speed, speedDirection;
};

// Background ropes collide with the level, water, opaque verlets and pipes.
inline constexpr Physics::CollisionMask backgroundVerletMask = Physics::CollisionMask::LEVEL_BLOCK |
                                                               Physics::CollisionMask::WATER_BLOCK |
                                                               Physics::CollisionMask::VERLET_OPAQUE |
                                                               Physics::CollisionMask::PIPE_BLOCK;

// A rope or plant (both are VerletObjects, made by the VERLET creator): the settings for the VerletObject, its ends and what is set after
// InitializeCore. The creator applies the collision flags: burnableFlags when the rope's
// initialisation made it burnable, otherwise flags.
struct VerletArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::VERLET;
    VerletObjectSettings settings;
    Framework::Vector2 begin, end;
    bool isFixedA = false, isFixedB = false;
    Framework::Vector2 fixA, fixB;
    bool limitDisplayedLength = false;
    Physics::CollisionMask flags = Physics::CollisionMask::NONE;
    Physics::CollisionMask burnableFlags = Physics::CollisionMask::DESTRUCTIBLE_BG;
    Physics::CollisionMask collideWith = backgroundVerletMask;
};

struct LampStripArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::VERLET_LAMP_STRIP;
    bool isOn = false;
    Framework::Vector2 begin, end;
    Framework::Color colors[6]{};
    bool isFixedA = false, isFixedB = false;
    Framework::Vector2 fixA, fixB;
};

// The trunk verlet (and the crown body, when there is one) gets flags NONE and collides with
// backgroundVerletMask.
struct TreeArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::TREE;
    Framework::Vector2 begin, end;
    TreeSettings settings;
};

} // namespace Zividuz::Scene
