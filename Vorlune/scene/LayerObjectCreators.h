#pragma once
#include "engine/math/FloatRect.h"
#include "engine/objects/Owned.h"
#include "physics/CollisionMask.h"

#include "Color.h"
#include "Point.h"
#include "Vector2.h"

#include <cstdint>
#include <functional>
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
    Framework::Vector2 position;
    float width = 0, height = 0;
    float levelChangeOnReceive = 0, levelChangeSpeed = 0;
    bool hotSpring = false;
    float windMultiplier = 0;
};

// The fields the fog reader sets on a new Fog before Fog::InitializeForLoad.
struct FogArguments {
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

// A rope or plant: the settings for the VerletObject, its ends and what is set after
// InitializeCore. The creator applies the collision flags: burnableFlags when the rope's
// initialisation made it burnable, otherwise flags.
struct VerletArguments {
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
    bool isOn = false;
    Framework::Vector2 begin, end;
    Framework::Color colors[6]{};
    bool isFixedA = false, isFixedB = false;
    Framework::Vector2 fixA, fixB;
};

// The trunk verlet (and the crown body, when there is one) gets flags NONE and collides with
// backgroundVerletMask.
struct TreeArguments {
    Framework::Vector2 begin, end;
    TreeSettings settings;
};

// How the layer readers make the gameplay objects of the water, fog and verlet layers: one
// creator per kind, registered where the gameplay class lives (tests register recording ones).
// A creator constructs the object, initialises it with the arguments and returns it; the level
// owns what is returned. A layer that needs a creator nobody registered fails its load.
struct LayerObjectCreators {
    using Made = Engine::Owned<Engine::GameObject>;
    std::function<Made(Engine::GameSystem*, const WaterArguments&)> water;
    std::function<Made(Engine::GameSystem*, const FogArguments&)> fog;
    std::function<Made(Engine::GameSystem*, const VerletArguments&)> verlet;
    std::function<Made(Engine::GameSystem*, const LampStripArguments&)> lampStrip;
    std::function<Made(Engine::GameSystem*, const TreeArguments&)> tree;

    // The creators the game's classes registered.
    static LayerObjectCreators& Registered();
};

} // namespace Zividuz::Scene
