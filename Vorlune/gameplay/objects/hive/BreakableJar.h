#pragma once
// What a creature stuck in a jar asks of the interactive body at its position: an upgrade
// container cracks one step and answers true when it breaks.
namespace Zividuz::Gameplay::Objects {

class BreakableJar {
public:
    virtual ~BreakableJar() = default;
    virtual bool SpawnBreak() = 0;
};

} // namespace Zividuz::Gameplay::Objects
