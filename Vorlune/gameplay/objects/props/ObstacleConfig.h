#pragma once
// The recipe of a breakable obstacle: sprites, sounds, cell size, margins, life and the constants
// of its bodies. The defaults are the vent panel of strength 1. Names are keys into the sprite
// catalogue and the sound events, never paths.
#include "Reflection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zividuz::Gameplay::Objects {

enum class ObstacleDestructionParticle : uint8_t { RUBBLE = 0, GLASS = 1 };
void DescribeType(Reflection::TypeBuilder<ObstacleDestructionParticle>& type);

struct ObstacleConfig {
    bool allowGlobalOffset = false;
    bool marginIsInward = true;
    bool startWithEnabledPhysics = true;
    bool drawSingleSprite = false;
    int32_t maxHealth = 30;
    ObstacleDestructionParticle destructionParticle = ObstacleDestructionParticle::RUBBLE;
    int32_t marginSizeX = 9;
    // Negative: as marginSizeX.
    int32_t marginSizeY = -1;
    int32_t spacing = 0;
    std::string spriteNormal = "Objects/obstacle1";
    std::string spriteDamaged = "Objects/obstacle1_damaged";
    std::string spriteDemolished = "Objects/obstacle1_destroyed";
    std::string poundWeakSound = "sounds/demolition/obstacles/vent_pound_weak";
    std::string poundStrongSound = "sounds/demolition/obstacles/vent_pound_strong";
    std::string demolitionWeakSound = "sounds/demolition/obstacles/vent_tearoff_weak";
    std::string demolitionStrongSound = "sounds/demolition/obstacles/vent_tearoff_strong";
    // Empty: none.
    std::string damagedDestructionSound;
    int32_t spriteVariant = 0;
    float minDeformation = 0.5f;
    float maxDeformation = 1.5f;
    float buoyancy = 0.1f;
    float mass = 1.0f;
    float sponge = 1.0f;
    float restitution = 0.0f;
    float destructionForceMultiplier = 1.0f;
    float unitRadius = 8.0f;
    float unitRealRadius = 12.0f;
    float speedHurtModifier = 1.0f;

    std::shared_ptr<ObstacleConfig> Clone() const { return std::make_shared<ObstacleConfig>(*this); }
    // The vertical margin in use.
    int32_t MarginY() const { return marginSizeY < 0 ? marginSizeX : marginSizeY; }

    static void Describe(Reflection::TypeBuilder<ObstacleConfig>& type);
};

} // namespace Zividuz::Gameplay::Objects
