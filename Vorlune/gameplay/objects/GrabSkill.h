#pragma once
// The grab: shared by every class profile, driven by the interaction button.
#include "engine/objects/Handle.h"
#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class GrabSkill : public MonsterSkill {
public:
    GrabSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    // Still without its behaviour: no bowels and no eating node.
    void RemoveAllBowels() {}
    void UpdateBowels() {}
    void DrawBowels(Graphics::BatchManager& batches) { (void)batches; }
    Engine::Handle<MonsterNode> eatingNode;
};

} // namespace Zividuz::Gameplay::Objects
