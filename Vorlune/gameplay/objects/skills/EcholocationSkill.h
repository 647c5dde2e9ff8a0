#pragma once
// The roar: shared by every class profile, driven by the utility button. Humans hear it as a
// scaring taunt; a second later the hive places in and around the chamber answer, and for the
// next second marks on the screen point toward each answer.
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"

#include "Color.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zividuz::Gameplay::Objects {

class EcholocationSkill : public MonsterSkill {
public:
    static constexpr int32_t maxResponses = 64;
    // How far around the current chamber a hive place still hears the roar.
    static constexpr float hearingMargin = 80.0f;

    EcholocationSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // Stops a running roar; answers not given yet never come.
    void Reset() override;
    void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    void VocalizeHivePlaces();
    // The screen point a mark for the answer at `answer` hangs from, with the creature at
    // `standing` when the answers came; cam is the screen's top-left pixel in the world.
    static Framework::Vector2 ResponseAnchor(Framework::Vector2 answer, Framework::Vector2 cam, Framework::Vector2 standing,
                                             float width, float height);
    // The colour of an answer's mark while the marks are q of the way through their second.
    static Framework::Color ResponseColor(EcholocationResponse type, float q);

    Engine::TimeTracker tauntProgress;
    Engine::TimeTracker responseProgress;
    Engine::TimeTracker tauntCooldown;
    std::array<Sounds::SoundDescription*, 2> soundDescriptions{};
    std::array<Sounds::SoundDescription*, 2> muffledHiveSoundDescriptions{};
    std::array<Sounds::SoundDescription*, 2> hiveSoundDescriptions{};
    std::array<Framework::Vector2, maxResponses> responses{};
    std::array<EcholocationResponse, maxResponses> responseTypes{};
    uint32_t seed;
    int32_t responsesCount = 0;
    int32_t tauntRoar = -1;
    Framework::Vector2 positionOnResponse;
    bool oldTrigger = false;

private:
    double NextUnit();
    void DrawTaunt(Graphics::BatchManager& batches, Framework::Vector2 position, Framework::Vector2 cam, float radius,
                   Framework::Color color, float p);
    void DrawResponse(Graphics::BatchManager& batches, Framework::Vector2 answer, Framework::Vector2 cam,
                      Framework::Vector2 standing, Framework::Color color, float q);

    std::vector<HiveRoarListener*> hives;
};

} // namespace Zividuz::Gameplay::Objects
