#pragma once
// Counts the calling thread's global operator new calls. This test program replaces the
// global allocation functions (AllocationCounter.cpp) with counting pass-throughs to malloc;
// other tests in it are unaffected. Do not define another replacement in this folder.
#include <cstdint>

namespace TestSupport {

class AllocationCounter {
public:
    AllocationCounter() : start(Current()) {}
    int64_t Allocations() const { return Current() - start; }
    static int64_t Current();

private:
    int64_t start;
};

} // namespace TestSupport
