#pragma once
// Owns the raw input states, one per key code in use, counted by the nodes and states that
// hold them; each is read at most once per step.
#include "engine/services/IKeyCombinationManager.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "engine/input/RawInputState.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {

class GameInput;

class KeyCombinationManager final : public IKeyCombinationManager {
public:
    struct RefCounter {
        std::unique_ptr<RawInputState> state;
        int refs = 0;
    };

    explicit KeyCombinationManager(GameInput& input);
    KeyCombinationManager(const KeyCombinationManager&) = delete;
    KeyCombinationManager& operator=(const KeyCombinationManager&) = delete;

    // The shared state of a code, taking one reference on it.
    RawInputState& GetInputStateForCode(GameKeyCode code);
    // Drops one reference; the state goes with the last.
    void Free(GameKeyCode code);
    // Forgets every state; only once no scheme holds one.
    void Clear();
    // Once per game step, right after the input's step update.
    void Update() override;

    GameInput& Input() { return input; }
    std::size_t RawStateCount() const { return rawInputStates.size(); }
    // The references held on a code (0 when it has no state).
    int RefCount(GameKeyCode code) const;

private:
    std::unordered_map<GameKeyCode, RefCounter> codeToRawInputState;
    std::vector<RawInputState*> rawInputStates;
    GameInput& input;
};

} // namespace Zividuz::Engine
