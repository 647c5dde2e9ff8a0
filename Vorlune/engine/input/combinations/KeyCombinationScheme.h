#pragma once
// The key-combination tree of one controls layout, polled once per step. Longer
// combinations claim their last key, so a shorter binding ending in it stays silent.
#include "CombinationNodePath.h"
#include "KeyCombinationNode.h"
#include "KeyCombinationState.h"

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {

class GameInput;
class KeyCombinationEntryVariants;
class KeyCombinationManager;

class KeyCombinationScheme {
public:
    // The manager outlives the scheme.
    explicit KeyCombinationScheme(KeyCombinationManager& manager);
    ~KeyCombinationScheme();
    KeyCombinationScheme(const KeyCombinationScheme&) = delete;
    KeyCombinationScheme& operator=(const KeyCombinationScheme&) = delete;

    // Rebuilds the tree from the actions; the actions must outlive the scheme or the next build.
    void Build(std::span<KeyCombinationEntryVariants* const> actions);
    void Poll();
    // Clears every triggered flag and every action's reading.
    void Reset();
    void Clear();

    KeyCombinationManager& Manager() { return manager; }
    GameInput& Input() { return input; }
    KeyCombinationNode& Root() { return root; }
    std::size_t NodeCount() const { return allNodesMap.size(); }
    std::size_t StateCount() const { return allStates.size(); }

private:
    friend class KeyCombinationNode;
    KeyCombinationNode& GetOrCreateNode(GameKeyCode code, int level);
    void ReleaseTree();

    GameInput& input;
    KeyCombinationManager& manager;
    std::vector<KeyCombinationEntryVariants*> variants;
    KeyCombinationNode root;
    std::unordered_map<CombinationNodePath, std::unique_ptr<KeyCombinationNode>> allNodesMap;
    std::vector<std::unique_ptr<KeyCombinationState>> allStates;
    std::vector<KeyCombinationEntry*> buildEntries;
};

} // namespace Zividuz::Engine
