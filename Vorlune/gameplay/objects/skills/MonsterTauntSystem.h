#pragma once
// The roar through the level's pipes: a roar enters the pipe tiles around the creature and
// travels along them tile by tile; where a pipe ends inside the camera's chamber a sound-wave
// mark shows and the pipe roar plays. A roar can also be raised as a single mark at the creature.
// Not saved: a roar in progress is lost on loading.
#include "engine/math/AABB.h"

#include "Vector2.h"
#include "Vector3.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics
namespace Zividuz::Scene {
class Layer;
}
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class PlayerManager;
class Zividuz;

enum class TauntType : uint8_t { LIGHT_BIOMASS_ROAR = 0, DARK_BIOMASS_ROAR = 1 };

// What a hive place answers to the creature's roar.
enum class EcholocationResponse : int32_t { NONE = 0, HIVE_PLACE = 1, CORRUPTED_HIVE_PLACE = 2, CORPSE = 3 };

// A hive place as the roar reaches it.
class HiveRoarListener {
public:
    virtual ~HiveRoarListener() = default;
    // Plays the hive's answer at its position: the clear description for a corrupted hive, the
    // muffled one otherwise; NONE when it does not answer.
    virtual EcholocationResponse Roar(Sounds::SoundDescription* muffled, Sounds::SoundDescription* clear) = 0;
    virtual Framework::Vector2 RoarPosition() const = 0;
    // The box of the hive's own chamber.
    virtual Engine::AABB RoarChamberBox() const = 0;
};

class MonsterTauntSystem {
public:
    struct TauntCell {
        TauntType roar;
        Framework::Vector2 position;
        Framework::Vector2 propagationDirection;
        uint8_t frameOffset;
        uint8_t life;
    };
    struct TauntSource {
        TauntType roar;
        Framework::Vector2 position;
        uint8_t life;
    };
    struct PositionHash {
        std::size_t operator()(Framework::Vector2 v) const noexcept
        {
            return std::hash<float>()(v.X) * 31u ^ std::hash<float>()(v.Y);
        }
    };

    static constexpr uint8_t cellLife = 48;
    static constexpr uint8_t sourceLife = 100;

    // A missing sprite fails with the sprite container's key-not-found error.
    MonsterTauntSystem(IMonsterWorld& game, PlayerManager& manager);

    void Originate(Zividuz& monster, TauntType roar);
    void OriginateNoSpread(Zividuz& monster, TauntType roar);
    void Update();
    void Draw(Graphics::BatchManager& batches);

    void SeedCells(Framework::Vector2 position, TauntType roar);
    void SpawnCell(Framework::Vector2 position, Framework::Vector2 propagationDirection, TauntType roar, uint64_t offset,
                   uint8_t life);
    static bool GetPipe(Framework::Vector2 position, Framework::Vector2 direction, Scene::Layer* layer,
                        Framework::Vector3& pipeDir);
    static bool GetFittingDirectionPipe(Framework::Vector2 position, Scene::Layer* layer, int32_t x, int32_t y,
                                        Framework::Vector3& pipeDir);

    const std::vector<TauntCell>& Cells() const { return tauntCells; }
    const std::vector<TauntSource>& Sources() const { return tauntSources; }

    Graphics::Sprite* visualSprite;
    Graphics::Sprite* traversingSprite;
    Sounds::SoundDescription* soundDescriptions[2];
    Sounds::SoundDescription* pipeSoundDescriptions[2];

private:
    uint64_t Frame() const;
    void EndCell(const TauntCell& cell);

    IMonsterWorld* game;
    PlayerManager* manager;
    std::unordered_set<Framework::Vector2, PositionHash> occupiedPositions;
    std::unordered_set<Framework::Vector2, PositionHash> occupiedTauntSources;
    std::vector<TauntCell> tauntCells;
    std::vector<TauntSource> tauntSources;
};

} // namespace Zividuz::Gameplay::Objects
