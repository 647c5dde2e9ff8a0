#pragma once
// How much an enemy in the camera's chamber raises the music: what its brain says of it.
namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Gameplay {

// The hostility and threat of `obj` for the music state; false for an object without a brain.
// Vehicles answer for themselves once they exist; until then only brains count.
bool EnemyHostilityAndThreat(Engine::GameObject& obj, int& hostility, int& threat);

} // namespace Zividuz::Gameplay
