/*
 * Grows the key tree and polls it depth first. BuildBranch gets or creates one node per key
 * position through the scheme, so branches can share nodes; PollNode enters a branch only while
 * its key is held.
 */
#include "KeyCombinationNode.h"

#include "KeyCombinationEntry.h"
#include "KeyCombinationManager.h"
#include "KeyCombinationScheme.h"
#include "KeyCombinationState.h"

#include <algorithm>

namespace Zividuz::Engine {

KeyCombinationNode::KeyCombinationNode(KeyCombinationScheme& scheme, GameKeyCode code)
    : code(code), scheme(scheme), input(scheme.Input()),
      ownInputState(&scheme.Manager().GetInputStateForCode(code))
{
}

void KeyCombinationNode::BuildBranch(KeyCombinationEntry& entry, int depth, KeyCombinationNode*& leaf, int& level)
{
    KeyCombinationNode* current = this;
    for (;;) {
        const GameKeyCode key = entry.combination[depth];
        KeyCombinationNode& node = scheme.GetOrCreateNode(key, level);
        // Only the first attachment's position decides the polling order, so a node already
        // among the children is not attached again.
        if (std::find(current->children.begin(), current->children.end(), &node) == current->children.end())
            current->children.push_back(&node);
        if (depth + 1 == entry.combination.count) {
            leaf = &node;
            return;
        }
        // Level rises with each key after the first: for A+B, A sits at level 0 and B, the leaf,
        // at level 1.
        ++level;
        ++depth;
        current = &node;
    }
}

void KeyCombinationNode::PollNode()
{
    for (KeyCombinationNode* child : children) {
        if (!child->children.empty()) {
            child->ownInputState->Update(input);
            if (child->ownInputState->state)
                child->PollNode();
        }
        // A binding that ends at this key is polled after the longer ones that pass through it.
        if (child->state)
            child->state->Poll();
    }
}

void KeyCombinationNode::Free()
{
    scheme.Manager().Free(code);
    // Must run while the state still exists, because its code is read here.
    if (state)
        scheme.Manager().Free(state->Code());
}

} // namespace Zividuz::Engine
