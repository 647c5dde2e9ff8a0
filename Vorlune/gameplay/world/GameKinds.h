#pragma once
// The game's answers to the skills' questions about kinds of objects they treat apart (portals,
// obstacles, door wings, corpses). This folder may include every object family, so each answer
// lives here and no object folder includes another. Installed once at start-up, as the object
// creators are registered.
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"

namespace Zividuz::Gameplay {

class GameGrabbedKinds final : public Objects::GrabSkill::IGrabbedKinds {
public:
    bool IsPortal(const Engine::GameObject& o, bool& isAutomatic, Framework::Vector2& automaticDirection) override;
    // Exactly an obstacle: its Pull.
    bool PullObstacle(Engine::GameObject& o, Objects::Zividuz& creature, Physics::Body& body,
                      Framework::Vector2 aimDelta) override;
    Physics::Body* CorpseClosestPart(Engine::GameObject& character, Framework::Vector2 point) override;
};

class GameVictimKinds final : public Objects::TentacleVortexSkill::IVictimKinds {
public:
    // Exactly an obstacle or a plain door: its UnattachByTentacleVortex.
    bool UnattachByTentacleVortex(Engine::GameObject& o, Objects::Zividuz& creature, Framework::Vector2 force,
                                  Physics::Body& body) override;
    Corpse CorpseOf(Engine::GameObject& o) override;
    void CutInHalf(Engine::GameObject& o) override;
};

// Sets GrabSkill::kinds, TentacleVortexSkill::kinds and CobwebShootingSkill::kinds to the game's answers.
void InstallGameKinds();

} // namespace Zividuz::Gameplay
