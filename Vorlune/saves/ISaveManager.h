#pragma once

namespace Zividuz::Engine {

class IBatches;

// What the host calls of the save manager.
class ISaveManager {
public:
    virtual ~ISaveManager() = default;
    virtual void Update() = 0;
    // The saving and loading icons.
    virtual void Draw(IBatches& batches) = 0;
    // The main thread waits for a background load (isMainThreadWaiting and the last process
    // mode LOADING): the step shrinks to Update and the world is not drawn.
    virtual bool IsMainThreadWaitingForLoad() const = 0;
    // Starts the last checkpoint when one exists.
    virtual bool LoadCheckpointIfExistsSync() = 0;
    // The debug keys' save and load of one fixed slot.
    virtual void DebugQuickSave() = 0;
    virtual void DebugQuickLoad() = 0;
};

} // namespace Zividuz::Engine
