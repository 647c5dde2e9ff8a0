/*
 * Names the four turret projectiles for reflection, BULLET to SCOUT_PROBE, through a builder
 * passed in by the caller, and holds the enum's registration object.
 */
#include "vocabulary/TurretProjectileType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<TurretProjectileType>& type)
{
    using E = TurretProjectileType;
    type.Name("Zividuz.Gameplay.Objects.TurretProjectileType", vorluneModule);
    type.Enumerator("BULLET", E::BULLET);
    type.Enumerator("FLAME", E::FLAME);
    type.Enumerator("ROCKET", E::ROCKET);
    type.Enumerator("SCOUT_PROBE", E::SCOUT_PROBE);
}

namespace {
const Reflection::Registration<TurretProjectileType> registration;
}

} // namespace Zividuz::Gameplay::Objects
