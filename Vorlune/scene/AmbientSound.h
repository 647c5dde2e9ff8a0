#pragma once
#include "sound/Sound.h"
#include "sound/SoundPath.h"
#include "saves/DataModel.h"

#include "Reflection.h"
#include "Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds

namespace Zividuz::Scene {

// A looping positional emitter of a chamber: silent until the chamber is activated, stopped at
// once when it is deactivated. An event that does not exist leaves it silent.
class AmbientSound {
public:
    static constexpr std::string_view folder = "ambient_sounds/";
    static const Sounds::SoundPath occlusionParameter;

    AmbientSound() = default;

    AmbientSound& Initialize(Engine::GameSystem* game, std::string soundPath, Framework::Vector3 position, float volume,
                             float radius, float minDistanceRatio, float occlusion, int32_t timeline);
    // The game's sound front end; none without a game.
    void InitializeForLoad(Engine::GameSystem* game);
    void InitializeForLoad(Sounds::SoundSystem* sounds);
    // Fades out what still plays and creates a fresh, unstarted event.
    void PrepareEvents();
    // Prepares every sound before starting any, so a chamber's sounds start in one frame.
    static void PlayAll(Sounds::SoundSystem* soundSystem, std::vector<AmbientSound>& sounds);
    void OnChamberDeactivate();

    Engine::GameSystem* game = nullptr;
    Sounds::SoundSystem* soundSystem = nullptr;
    Sounds::SoundDescription* soundDescription = nullptr;
    Sounds::SoundHandle playingSound;
    std::string soundPath;
    Framework::Vector3 position{0, 0, 0};
    float volume = 0, occlusion = 0, radius = 0, minDistanceRatio = 0;
    int32_t timeline = 0;

    // The saved emitter; the event is looked up again when it loads.
    struct Data : Saves::DataModel<AmbientSound> {
        Framework::Vector3 position{0, 0, 0};
        float volume = 0;
        int32_t timeline = 0;
        float radius = 0;
        float minDistanceRatio = 0;
        std::string soundPath;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<AmbientSound>& type);
};

} // namespace Zividuz::Scene
