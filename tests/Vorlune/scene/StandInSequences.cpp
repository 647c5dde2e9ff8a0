// The demo loads here without a running game: its sequence-code object is a stand-in.
#include "StandInSequence.h"

#include <gtest/gtest.h>

namespace {

struct SequencesWithoutAGame : ::testing::Environment {
    // After every creator registered at start-up, before any level is made.
    void SetUp() override { TestSupport::PlaceStandInSequences(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SequencesWithoutAGame);

} // namespace
