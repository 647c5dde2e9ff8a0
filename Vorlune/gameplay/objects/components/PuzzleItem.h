#pragma once
// The creature's name for the puzzle-item base.
#include "gameplay/objects/baseobjects/PuzzleItem.h"

namespace Zividuz::Gameplay::Objects {

using PuzzleItem = BaseObjects::PuzzleItem;

} // namespace Zividuz::Gameplay::Objects
