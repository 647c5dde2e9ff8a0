#pragma once
// What a death worm needs of the hive place it runs to: where it is, whether it is corrupted
// (only corrupted hives take worms in), and crediting a worm that arrived.
#include "Vector2.h"

namespace Zividuz::Gameplay::Objects {

class WormHive {
public:
    virtual ~WormHive() = default;
    virtual Framework::Vector2 WormTarget() const = 0;
    virtual bool IsCorrupted() const = 0;
    virtual void AddWorm() = 0;
};

} // namespace Zividuz::Gameplay::Objects
