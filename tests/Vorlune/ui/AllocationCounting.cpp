// This program counts allocations the way the engine's tests do.
#include "../engine/AllocationCounter.cpp"
