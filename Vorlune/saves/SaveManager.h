#pragma once
// The one service through which the game saves and loads: names files by save type and slot,
// keeps the last checkpoint in memory, runs each save or load as one job on the worker pool
// and finishes it on the main thread.
#include "saves/SaveSerializer.h"
#include "saves/SavedGame.h"

#include "saves/ISaveManager.h"
#include "engine/localization/LocToken.h"
#include "engine/threads/Stopwatch.h"

#include "DateTime.h"
#include "Event.h"

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace PlatformAPI {
class Storage;
}
namespace Framework {
class SpriteFont;
}
namespace Zividuz::Graphics {
class SpriteCollection;
}

namespace Zividuz::Saves {

enum class SaveStateType : std::int32_t { CHECKPOINT = 0, SAVE = 1, QUICK_SAVE = 2, BACKUP = 3 };
enum class ProcessMode : std::int32_t { SAVING = 0, LOADING = 1 };

struct SaveFileInfo {
    bool isEmpty = true;
    SaveStateType type = SaveStateType::CHECKPOINT;
    std::int32_t number = 0;
    SaveHeader header;
};

// What can be saved: the running game world builds its root record on the main thread.
class ISaveRootSource {
public:
    virtual ~ISaveRootSource() = default;
    virtual std::unique_ptr<SaveRoot> BuildSaveData() = 0;
};

// What the manager needs of the engine.
struct SaveManagerServices {
    PlatformAPI::Storage* storage = nullptr;
    // Runs a job on the worker pool.
    std::function<void(std::function<void()>)> runAsync;
    // The platform's local time, for the time stamp.
    std::function<PlatformAPI::DateTime()> localTime;
    // The engine's running time in 100-ns ticks (advances with the scaled frame time).
    std::function<std::int64_t()> runningTicks;
};

// What the indicator draws with; without a font or the icons it draws nothing.
struct SaveIndicatorArt {
    const Framework::SpriteFont* font = nullptr;
    // The token's text in the active language.
    std::function<std::string_view(const Engine::LocToken&)> translate;
    const Graphics::SpriteCollection* saveIcon = nullptr;
    const Graphics::SpriteCollection* loadIcon = nullptr;
    // The low-resolution screen's width in pixels.
    std::function<int()> screenWidth;
    // Clears the whole screen to black (behind a load).
    std::function<void()> clearScreen;
    // The engine's game-step counter.
    std::function<std::int64_t()> stepCounter;
};

class SaveManager final : public Engine::ISaveManager {
public:
    using Root = std::shared_ptr<const SaveRoot>;
    static constexpr std::int64_t animationDelayTicks = 2'500'000;

    // Runs the one-time set-up on first use (the subsystems' save registrations, the record
    // cache, "Save game modes:").
    explicit SaveManager(SaveManagerServices services);
    ~SaveManager() override;

    // The save registrations, the record cache and the save modes' lines, once per program;
    // every save serializer needs it (a manager's construction runs it).
    static void SetUpRecords();

    static std::string GetSaveFileName(SaveStateType type, std::int32_t number);
    bool SaveExists(SaveStateType type, std::int32_t number);
    // Slots 0 to count − 1 (all of `infos` when count is negative); any slot that can't be
    // read is an empty entry.
    void GetSaveFileList(SaveStateType type, std::span<SaveFileInfo> infos, std::int32_t count);

    // Builds the root on this (main) thread; false when refused or when building fails.
    bool SaveCheckpoint(ISaveRootSource* world, bool saveBackup);
    void DebugQuickSave(ISaveRootSource* world);
    // The debug key's quick save of the running world (none: nothing is saved).
    void DebugQuickSave() override { DebugQuickSave(rootSource); }
    void SetRootSource(ISaveRootSource* world) { rootSource = world; }
    void SaveToFileAsync(SaveStateType type, std::int32_t number, std::unique_ptr<SaveRoot> root,
                         bool saveBackup);
    bool SaveLastCheckpointAsync(SaveStateType type, std::int32_t number);
    void LoadFromFileAsync(SaveStateType type, std::int32_t number);
    void DebugQuickLoad() override;
    bool LoadCheckpointIfExists();
    bool LoadCheckpointIfExistsSync() override;
    std::shared_ptr<const SavedGame> LoadFromFile(SaveStateType type, std::int32_t number);
    void ClearCheckpoint() { lastCheckpoint.reset(); }
    std::shared_ptr<const SavedGame> LastCheckpoint() const { return lastCheckpoint; }

    void Update() override;
    void Draw(Engine::IBatches& batches) override;
    bool IsMainThreadWaitingForLoad() const override
    {
        return isMainThreadWaiting && lastProcessMode == ProcessMode::LOADING;
    }

    bool IsProcessing() const { return isSubThreadProcessing.load(std::memory_order_acquire); }
    bool CanSaveGame() const { return !isMainThreadWaiting && isSavingEnabled; }
    bool CanLoadGame() const { return !isMainThreadWaiting; }
    bool CanProcessGame() const { return !isMainThreadWaiting || lastProcessMode == ProcessMode::SAVING; }
    ProcessMode LastProcessMode() const { return lastProcessMode; }
    // Whether the indicator shows now.
    bool IsIndicatorShown() const;

    // The engine script switches.
    void SetSaveInBinary(bool value) { saveInBinary = value; }
    void SetSaveCompressed(bool value) { saveCompressed = value; }
    void SetSavingEnabled(bool value) { isSavingEnabled = value; }
    bool SaveInBinary() const { return saveInBinary; }
    bool SaveCompressed() const { return saveCompressed; }
    bool IsSavingEnabled() const { return isSavingEnabled; }
    void SetIndicatorArt(SaveIndicatorArt art) { indicator = std::move(art); }
    // The block encoder of the wrap (empty: LZ4's).
    void SetEncoder(SaveWrap::Encoder encoder) { this->encoder = std::move(encoder); }

    PlatformAPI::Event<> OnStartSaving;
    PlatformAPI::Event<> OnStartLoading;
    PlatformAPI::Event<> OnFinishSaving;
    PlatformAPI::Event<Root> OnFinishLoading;
    // The failure's message and stack trace; raised on the main thread.
    PlatformAPI::Event<const std::string&, const std::string&> OnException;

private:
    bool ProcessAsyncIfReady(ProcessMode mode, const PlatformAPI::Event<>& startEvent, std::function<void()> action);
    SaveEncoding Encoding(VorluneJson::JsonSerializer& json) const;
    void WriteAndCommit(const SavedGame& game, const std::vector<std::string>& names);
    Root DecodeRoot(const SavedGame& game, VorluneJson::JsonSerializer& json) const;
    void RaiseException(std::exception_ptr failure, const std::string& stackTrace);
    bool StartQuickOrCheckpoint(ISaveRootSource* world, SaveStateType type, bool saveBackup);

    // Before the serializers: their allow-lists copy the record cache when they are made.
    struct RecordsSetUp {
        RecordsSetUp() { SetUpRecords(); }
    } recordsSetUp;
    // One for the job, one for the main thread: a serializer is never shared by two threads.
    SaveSerializer jobSerializer;
    SaveSerializer mainSerializer;
    SaveManagerServices services;
    SaveIndicatorArt indicator;
    ISaveRootSource* rootSource = nullptr;
    Engine::LocToken loadingText;
    Engine::LocToken savingText;
    bool saveInBinary = true;
    bool saveCompressed = false;
    SaveWrap::Encoder encoder;
    std::shared_ptr<const SavedGame> lastCheckpoint;
    std::int64_t lastProcessTicks = -10'000'000;
    bool isSavingEnabled = true;
    Engine::Stopwatch saveTimer;
    std::atomic<bool> isSubThreadProcessing{false};
    ProcessMode lastProcessMode = ProcessMode::SAVING;
    bool isMainThreadWaiting = false;
    // Written by the job, read by the main thread once isSubThreadProcessing is clear.
    Root loadedData;
    std::shared_ptr<const SavedGame> jobCheckpoint;
    std::exception_ptr jobFailure;
    // Taken on the job's thread: the main thread's stack says nothing of where the job failed.
    std::string jobStackTrace;
};

} // namespace Zividuz::Saves
