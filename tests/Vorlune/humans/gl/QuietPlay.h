// Humans that stand still in a played level, for the play tests of what they look like, carry
// or sense: the behaviours would walk them off their marks.
#pragma once

#include "../QuietMind.h"

#include "engine/services/GameSystem.h"
#include "host/EngineSystem.h"
#include "scene/Level.h"

namespace HumanTesting {

inline void QuietLevelHumans(Zividuz::Engine::EngineSystem& host, uint64_t = 0)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    if (auto* humans = level ? dynamic_cast<Zividuz::Gameplay::Objects::HumanManager*>(level->Humans()) : nullptr)
        QuietAll(*humans);
}

} // namespace HumanTesting
