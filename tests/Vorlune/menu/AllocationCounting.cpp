// This program counts allocations: the counting operator new is linked into it alone.
#include "alloc/AllocationCounter.cpp"
