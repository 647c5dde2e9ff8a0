#pragma once
// The net's answers about characters and humans: the corpse a felled character lies in, and
// whether a caught object is a human (armoured or not, and where it stands).
#include "gameplay/objects/skills/CobwebShootingSkill.h"

namespace Zividuz::Gameplay::Objects {

class GameNetKinds final : public CobwebShootingSkill::INetKinds {
public:
    Engine::GameObject* CorpseObject(Engine::GameObject& character) override;
    bool IsHuman(Engine::GameObject& o, bool& isArmored, Framework::Vector2& position) override;
};

} // namespace Zividuz::Gameplay::Objects
