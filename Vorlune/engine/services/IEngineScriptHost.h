#pragma once

namespace Zividuz::Engine {

// What the engine script's functions switch in the engine and its services; the switches keep
// their values after the script ends.
class IEngineScriptHost {
public:
    virtual ~IEngineScriptHost() = default;
    // The save manager's payload: binary or text, and whether it is compressed (also for a save
    // manager made later).
    virtual void SetSaveFileBinary(bool isOn) = 0;
    virtual void SetSaveFileCompression(bool isOn) = 0;
    // Prepares recording: the cursor shows, debug information goes off, the mouse keeps its real
    // position, the HUD goes off, saving is disabled and the record flag is set.
    virtual void SetRecordMode() = 0;
};

} // namespace Zividuz::Engine
