/*
 * Turns a bad value in a save into an exception that names the record and the member.
 */
#include "gameplay/objects/mechanisms/MechanismRecords.h"

#include "engine/errors/EngineException.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

void MechanismRecords::Corrupted(const std::string& record, const std::string& member, const std::string& detail)
{
    throw Engine::EngineException("Corrupted save: " + record + "." + member + " is " + detail + ".");
}

void MechanismRecords::CheckRange(const std::string& record, const std::string& member, int64_t value, int64_t first,
                                  int64_t last)
{
    // Both ends are allowed: with 0 to 3, a 3 passes and a 4 fails as "4, outside 0 to 3".
    if (value < first || value > last)
        Corrupted(record, member,
                  std::to_string(value) + ", outside " + std::to_string(first) + " to " + std::to_string(last));
}

void MechanismRecords::CheckFinite(const std::string& record, const std::string& member, float value)
{
    // Infinities fail here as well as NaN.
    if (!std::isfinite(value))
        Corrupted(record, member, "not a number");
}

} // namespace Zividuz::Gameplay::Objects
