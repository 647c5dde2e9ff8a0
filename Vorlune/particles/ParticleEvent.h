#pragma once
#include "engine/objects/CallbackList.h"

namespace Zividuz::Particles {

// The pool's birth, ray-cast and death callbacks: raised per particle, so they allocate nothing.
template <class... Args>
using ParticleEvent = Engine::CallbackList<Args...>;

} // namespace Zividuz::Particles
