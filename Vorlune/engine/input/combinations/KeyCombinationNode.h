#pragma once
// A key at one position of the combinations of a scheme; shared by every combination with
// that key at that position, so one node can have several parents.
#include "graphics/glyphs/GameKeyCode.h"

#include <vector>

namespace Zividuz::Engine {

class GameInput;
class KeyCombinationScheme;
class KeyCombinationState;
class RawInputState;
struct KeyCombinationEntry;

class KeyCombinationNode {
public:
    // Takes a reference on the code.
    KeyCombinationNode(KeyCombinationScheme& scheme, GameKeyCode code);
    KeyCombinationNode(const KeyCombinationNode&) = delete;
    KeyCombinationNode& operator=(const KeyCombinationNode&) = delete;

    bool IsLeaf() const { return children.empty(); }
    bool IsRoot() const { return code == GameKeyCode::None; }

    // Walks (and grows) the branch of the entry's keys from here; leaf is the node of its
    // last key.
    void BuildBranch(KeyCombinationEntry& entry, int depth, KeyCombinationNode*& leaf, int& level);
    void PollNode();
    // Releases the node's code and its state's.
    void Free();

    GameKeyCode code;
    KeyCombinationState* state = nullptr; // owned by the scheme
    std::vector<KeyCombinationNode*> children;

private:
    KeyCombinationScheme& scheme;
    GameInput& input;
    RawInputState* ownInputState;
};

} // namespace Zividuz::Engine
