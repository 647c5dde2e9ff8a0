/*
 * Steps nested stages with an explicit stack: Update goes down into a stage that a step yields and
 * returns to the parent once it ends.
 */
#include "Coroutines/CoroutineProcessor.h"

namespace Oskvell::Coroutines {

void CoroutineProcessor::Run(std::unique_ptr<CoroutineStage> newStage)
{
    if (stage || !newStage)
        return;
    coroutine.clear();
    root = std::move(newStage);
    stage = root.get();
}

void CoroutineProcessor::Clear()
{
    coroutine.clear();
    // Both pointers lead to stages that root owns, directly or through parents, so they are
    // dropped before it.
    stage = nullptr;
    root.reset();
}

bool CoroutineProcessor::Update()
{
    if (!stage)
        return false;
    if (stage->MoveNext()) {
        if (CoroutineStage* next = stage->Current()) {
            coroutine.push_back(stage);
            stage = next;
        }
        return true;
    }
    if (!coroutine.empty()) {
        stage = coroutine.back();
        coroutine.pop_back();
        return true;
    }
    stage = nullptr;
    root.reset();
    return false;
}

} // namespace Oskvell::Coroutines
