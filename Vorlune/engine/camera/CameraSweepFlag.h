/*
 * Defines the bit flags a sweep carries and registers their names for reflection.
 */
#pragma once
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>

namespace Zividuz::Engine {

// What a playing sweep switches off; its users test the bits with IsFlagSetAndSweeping.
enum class CameraSweepFlag : int32_t {
    // Asking IsFlagSetAndSweeping for NONE is true during any sweep, since no bit is required.
    NONE = 0,
    AI_DISABLED = 1,
    CONTROLS_DISABLED = 2,
    MONSTER_INVULNERABLE = 4,
    // All three bits together: 1 + 2 + 4.
    DEFAULT = 7,
};

inline void DescribeType(Reflection::TypeBuilder<CameraSweepFlag>& type)
{
    type.Name("Zividuz.Engine.CameraSweepFlag", vorluneModule);
    type.Enumerator("NONE", CameraSweepFlag::NONE);
    type.Enumerator("AI_DISABLED", CameraSweepFlag::AI_DISABLED);
    type.Enumerator("CONTROLS_DISABLED", CameraSweepFlag::CONTROLS_DISABLED);
    type.Enumerator("MONSTER_INVULNERABLE", CameraSweepFlag::MONSTER_INVULNERABLE);
    type.Enumerator("DEFAULT", CameraSweepFlag::DEFAULT);
}

} // namespace Zividuz::Engine
