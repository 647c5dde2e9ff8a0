#pragma once
// Possession of humans: shared by every class profile. Level 1 launches a tadpole the player
// steers; level 2 or more starts the ultimate impersonation. While a possession runs the skill
// holds the abandoned body in its shape.
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include "Vector2.h"

#include <array>

namespace Zividuz::Graphics {
class PixelBatch;
}

namespace Zividuz::Gameplay::Objects {

class ImpersonationSkill : public MonsterSkill {
public:
    // Only the first nodes, as many as the largest class has, take part.
    static constexpr int maxNodes = 20;

    ImpersonationSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // The failure crosses in screen pixels: camera is the camera's display position.
    void DrawCrosses(Graphics::PixelBatch& pixels, float lerp, Framework::Vector2 camera);

    // Some node touched a wall recently or lies over background collision; fills backgroundNodes.
    bool IsImpersonationPossible();
    void SavePositions();
    // The soft spring that holds the nodes where they were when the possession began.
    void UpdateDuringImpersonation();

    Engine::TimeTracker feedbackTimer;
    std::array<bool, maxNodes> backgroundNodes{};
    std::array<Framework::Vector2, maxNodes> impersonationPositions{};

private:
    int NodeLimit() const;
};

} // namespace Zividuz::Gameplay::Objects
