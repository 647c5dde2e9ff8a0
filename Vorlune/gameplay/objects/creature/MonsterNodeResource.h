#pragma once
// Where a node comes from or goes back to: the stored-worm reserve, or nowhere. The player
// manager names it PlayerManager::NodeResource.
#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class MonsterNodeResource : int32_t { HIVE = 0, NONE = 1 };

} // namespace Zividuz::Gameplay::Objects
