/*
 * Turns a layout's bindings into a tree of shared nodes and polls it. Build collects and sorts the
 * entries, replaces the old tree and points each entry with keys at the state of its last key.
 * Poll clears the old triggers, walks the tree and only then lets the actions read their entries'
 * states.
 */
#include "KeyCombinationScheme.h"

#include "KeyCombinationEntry.h"
#include "KeyCombinationEntryVariants.h"
#include "KeyCombinationManager.h"

#include <algorithm>

namespace Zividuz::Engine {

KeyCombinationScheme::KeyCombinationScheme(KeyCombinationManager& manager)
    : input(manager.Input()), manager(manager), root(*this, GameKeyCode::None)
{
}

KeyCombinationScheme::~KeyCombinationScheme()
{
    ReleaseTree();
    // The root is not in the node map, so ReleaseTree leaves its reference to be dropped here.
    manager.Free(root.code);
}

KeyCombinationNode& KeyCombinationScheme::GetOrCreateNode(GameKeyCode code, int level)
{
    auto& slot = allNodesMap[CombinationNodePath::Get(code, level)];
    if (!slot)
        slot = std::make_unique<KeyCombinationNode>(*this, code);
    return *slot;
}

void KeyCombinationScheme::ReleaseTree()
{
    // Nodes give back their references while nodes and states both exist; clearing the containers
    // first would leave the manager's counts too high.
    for (auto& [path, node] : allNodesMap)
        node->Free();
    root.children.clear();
    allNodesMap.clear();
    allStates.clear();
}

void KeyCombinationScheme::Build(std::span<KeyCombinationEntryVariants* const> actions)
{
    // Gathered as a stack: the last action's entries come first.
    buildEntries.clear();
    variants.clear();
    for (KeyCombinationEntryVariants* action : actions) {
        if (std::find(variants.begin(), variants.end(), action) != variants.end())
            continue;
        variants.push_back(action);
        action->AddTo(buildEntries);
    }
    std::reverse(buildEntries.begin(), buildEntries.end());

    // A code that nothing else holds loses its raw state here, so the new tree starts with a fresh
    // one, its previous press forgotten.
    ReleaseTree();

    // Two-key combinations first, so their branches claim the last key before a one-key
    // binding of it is polled.
    std::stable_sort(buildEntries.begin(), buildEntries.end(),
                     [](const KeyCombinationEntry* a, const KeyCombinationEntry* b) {
                         return KeyCombinationEntry::comparison(*a, *b) < 0;
                     });

    for (KeyCombinationEntry* entry : buildEntries) {
        if (entry->combination.count == 0) {
            // A binding without keys reads nothing (its old state went with the old tree).
            entry->state = nullptr;
            continue;
        }
        int level = 0;
        KeyCombinationNode* leaf = nullptr;
        root.BuildBranch(*entry, 0, leaf, level);
        if (leaf->state) {
            // The binding that reached this leaf first keeps its poll mode; later ones only add
            // their device family.
            leaf->state->AddInputType(entry->inputType);
        } else {
            allStates.push_back(std::make_unique<KeyCombinationState>(
                manager, entry->pollMode, leaf->code, static_cast<uint8_t>(level), entry->inputType));
            leaf->state = allStates.back().get();
        }
        entry->state = leaf->state;
    }
    buildEntries.clear();
}

void KeyCombinationScheme::Poll()
{
    Clear();
    root.PollNode();
    for (KeyCombinationEntryVariants* action : variants)
        action->UpdateState(input);
}

void KeyCombinationScheme::Reset()
{
    Clear();
    for (KeyCombinationEntryVariants* action : variants)
        action->Reset();
}

void KeyCombinationScheme::Clear()
{
    for (auto& state : allStates)
        state->Reset();
}

} // namespace Zividuz::Engine
