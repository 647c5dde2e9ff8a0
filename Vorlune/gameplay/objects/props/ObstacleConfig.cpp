/*
 * Spells out, for the reflection layer, the type names, enumerator names and field names of the
 * obstacle configuration and its debris enum. Each description function fills the builder it is
 * handed, pairing a string with a member pointer or enum value, and holds no state of its own. The
 * namespace-scope objects at the end tie both types to the registration template.
 */
#include "gameplay/objects/props/ObstacleConfig.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

// A free function because an enum cannot carry a member Describe as the config struct does.
void DescribeType(Reflection::TypeBuilder<ObstacleDestructionParticle>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ObstacleDestructionParticle", vorluneModule);
    type.Enumerator("RUBBLE", ObstacleDestructionParticle::RUBBLE);
    type.Enumerator("GLASS", ObstacleDestructionParticle::GLASS);
}

// Each string stands apart from its member pointer: the compiler checks the pointer but not the
// text, so renaming a member leaves its reflected name as it was.
void ObstacleConfig::Describe(Reflection::TypeBuilder<ObstacleConfig>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ObstacleConfig", vorluneModule);
    type.Field("allowGlobalOffset", &ObstacleConfig::allowGlobalOffset);
    type.Field("marginIsInward", &ObstacleConfig::marginIsInward);
    type.Field("startWithEnabledPhysics", &ObstacleConfig::startWithEnabledPhysics);
    type.Field("drawSingleSprite", &ObstacleConfig::drawSingleSprite);
    type.Field("maxHealth", &ObstacleConfig::maxHealth);
    type.Field("destructionParticle", &ObstacleConfig::destructionParticle);
    type.Field("marginSizeX", &ObstacleConfig::marginSizeX);
    type.Field("marginSizeY", &ObstacleConfig::marginSizeY);
    type.Field("spacing", &ObstacleConfig::spacing);
    type.Field("spriteNormal", &ObstacleConfig::spriteNormal);
    type.Field("spriteDamaged", &ObstacleConfig::spriteDamaged);
    type.Field("spriteDemolished", &ObstacleConfig::spriteDemolished);
    type.Field("poundWeakSound", &ObstacleConfig::poundWeakSound);
    type.Field("poundStrongSound", &ObstacleConfig::poundStrongSound);
    type.Field("demolitionWeakSound", &ObstacleConfig::demolitionWeakSound);
    type.Field("demolitionStrongSound", &ObstacleConfig::demolitionStrongSound);
    type.Field("damagedDestructionSound", &ObstacleConfig::damagedDestructionSound);
    type.Field("spriteVariant", &ObstacleConfig::spriteVariant);
    type.Field("minDeformation", &ObstacleConfig::minDeformation);
    type.Field("maxDeformation", &ObstacleConfig::maxDeformation);
    type.Field("buoyancy", &ObstacleConfig::buoyancy);
    type.Field("mass", &ObstacleConfig::mass);
    type.Field("sponge", &ObstacleConfig::sponge);
    type.Field("restitution", &ObstacleConfig::restitution);
    type.Field("destructionForceMultiplier", &ObstacleConfig::destructionForceMultiplier);
    type.Field("unitRadius", &ObstacleConfig::unitRadius);
    type.Field("unitRealRadius", &ObstacleConfig::unitRealRadius);
    type.Field("speedHurtModifier", &ObstacleConfig::speedHurtModifier);
}

namespace {
// Constructed in declaration order within this file, so the enum's object comes before the
// config's. No code here uses either by name.
const Reflection::Registration<ObstacleDestructionParticle> particleRegistration;
const Reflection::Registration<ObstacleConfig> registration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
