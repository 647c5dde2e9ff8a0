/*
 * Runs saves and loads as jobs, one at a time. A request goes through ProcessAsyncIfReady, which
 * sets the flags, raises the start event and hands the action to the worker; the job leaves its
 * results in the job fields, and Update takes them over on the main thread and raises the closing
 * events. isMainThreadWaiting stays set from the request until Update has taken the results, while
 * isSubThreadProcessing is cleared by the job itself. Update must therefore be called regularly,
 * or no further job can start. LoadCheckpointIfExistsSync alone does its whole load on the calling
 * thread.
 */
#include "saves/SaveManager.h"

#include "saves/DataModelCache.h"
#include "saves/SaveExceptions.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"

#include "graphics/IBatches.h"
#include "engine/output/CrashLog.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include "SpriteFont.h"
#include "engine/output/Out.h"

#include "DataReader.h"
#include "PlatformEnums.h"
#include "Storage.h"
#include "StorageContext.h"

#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

namespace Zividuz::Saves {

namespace {

constexpr std::array<const char*, 4> typeNames{"CHECKPOINT", "SAVE", "QUICK_SAVE", "BACKUP"};
// Indexed by the value of SaveStateType, so the order must follow the enum. The prefixes are part
// of the file names: changing one would leave existing saves unfound.
constexpr std::array<const char*, 4> typeToPrefix{"checkpoint", "save", "quick_save", "backup"};

// The save binding's record cache, built once for every manager.
void OneTimeSetUp()
{
    static std::once_flag once;
    // A call that throws does not count as done for std::call_once, so the next manager runs the
    // set-up again.
    std::call_once(once, [] {
        try {
            SaveRegistrations::RunAll();
            DataModelCache& cache = DataModelCache::Game();
            if (!cache.IsInitialized())
                cache.Initialize(SavedTypes::Types());
        } catch (const std::exception& failure) {
            Engine::Out::Error(failure.what());
            Engine::Out::Log(Engine::CrashLog::StackTraceOf(std::current_exception()));
            try {
                std::rethrow_if_nested(failure);
            } catch (const std::exception& inner) {
                Engine::Out::Error(inner.what());
            }
            // The nested failure is finished with here, so this passes on the outer one.
            throw;
        }
        Engine::Out::Log("Save game modes:");
        for (const char* name : typeNames)
            Engine::Out::Log(std::string("\t") + name);
    });
}

// The failure's message and where it was raised.
std::pair<std::string, std::string> Describe(std::exception_ptr failure)
{
    return {Engine::CrashLog::FailureText(failure), Engine::CrashLog::StackTraceOf(failure)};
}

} // namespace

SaveManager::SaveManager(SaveManagerServices services)
    : services(std::move(services)), loadingText(Engine::LocToken::Create("loading")),
      savingText(Engine::LocToken::Create("saving"))
{
    // The parameter has been moved from, so the check must read the member.
    if (!this->services.storage)
        throw Engine::EngineException("The save manager needs the platform's storage.");
}

// Waits as long as the job takes, so the worker pool must still be running at this point; a queued
// job that never ran would keep this loop going forever.
SaveManager::~SaveManager()
{
    // A job still running holds this manager; let it end first.
    while (isSubThreadProcessing.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void SaveManager::SetUpRecords()
{
    OneTimeSetUp();
}

std::string SaveManager::GetSaveFileName(SaveStateType type, std::int32_t number)
{
    // SAVE with number 3 gives "save_3". A type outside the table makes at() throw.
    return std::string(typeToPrefix.at(static_cast<std::size_t>(type))) + "_" + std::to_string(number);
}

bool SaveManager::SaveExists(SaveStateType type, std::int32_t number)
{
    return services.storage->StorageItemExists(PlatformAPI::StorageCategory::SAVEGAME, GetSaveFileName(type, number));
}

void SaveManager::GetSaveFileList(SaveStateType type, std::span<SaveFileInfo> infos, std::int32_t count)
{
    // With ten infos, a count of 4 fills the first four, while −1 or 20 fills all ten. Entries
    // past `slots` keep what they held.
    const std::size_t slots = count < 0 ? infos.size() : std::min(infos.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < slots; ++i) {
        const auto number = static_cast<std::int32_t>(i);
        SaveFileInfo& info = infos[i];
        // Set to empty first, so a missing file, a bad header or an exception needs no clean-up of
        // the entry.
        info = SaveFileInfo{true, type, number, {}};
        try {
            if (!SaveExists(type, number))
                continue;
            auto context = services.storage->CreateReadContext(PlatformAPI::StorageCategory::SAVEGAME,
                                                               {GetSaveFileName(type, number)});
            // Disposes the context when reading throws as well as on the normal way out.
            struct Closer {
                PlatformAPI::StorageContext& context;
                ~Closer() { context.Dispose(); }
            } closer{*context};
            std::int32_t size = 0;
            const SaveHeader header = SaveHeader::Read(context->GetStorageReader(0, size));
            if (header.error == SaveHeaderError::OK) {
                info.isEmpty = false;
                info.header = header;
            }
        } catch (const std::exception&) {
            // A slot that can't be read shows as empty.
        }
    }
}

SaveEncoding SaveManager::Encoding(VorluneJson::JsonSerializer& json) const
{
    return SaveEncoding{&json, saveInBinary, saveCompressed, encoder};
}

// False means another job is unfinished and `action` was dropped. True means only that the job was
// started; its outcome arrives through Update.
bool SaveManager::ProcessAsyncIfReady(ProcessMode mode, const PlatformAPI::Event<>& startEvent, std::function<void()> action)
{
    if (isMainThreadWaiting)
        return false;
    // Set before the job is handed over, so Update and the destructor can't take a queued job for
    // a finished one.
    isSubThreadProcessing.store(true, std::memory_order_relaxed);
    isMainThreadWaiting = true;
    lastProcessMode = mode;
    jobFailure = nullptr;
    // Handlers run on the caller's thread before the job is queued. As isMainThreadWaiting is
    // already set, another job asked for in a handler is refused.
    startEvent.Invoke();
    services.runAsync([this, action = std::move(action)] {
        try {
            action();
        } catch (...) {
            // Raised on the main thread by Update: the handlers do main-thread work.
            jobFailure = std::current_exception();
            jobStackTrace = Engine::CrashLog::StackTraceOf(jobFailure);
        }
        // The release pairs with the acquire in Update, which makes the job's results visible
        // there. It must stay the job's last use of the manager, as the destructor may go on right
        // after it.
        isSubThreadProcessing.store(false, std::memory_order_release);
    });
    return true;
}

// Writes the same game under each name and commits them together, for example checkpoint_0 and
// backup_0.
void SaveManager::WriteAndCommit(const SavedGame& game, const std::vector<std::string>& names)
{
    auto context = services.storage->CreateWriteContext(PlatformAPI::StorageCategory::SAVEGAME, names);
    // Disposed without Commit on a failure: the items and their backups stay as they were.
    for (std::int32_t item = 0; item < context->ItemsCount(); ++item)
        game.WriteToStorage(*context, item);
    context->Commit();
    context->Dispose();
}

void SaveManager::SaveToFileAsync(SaveStateType type, std::int32_t number, std::unique_ptr<SaveRoot> root,
                                  bool saveBackup)
{
    lastCheckpoint.reset();
    // std::function needs a callable that can be copied, so the move-only root travels inside a
    // shared pointer.
    auto held = std::make_shared<std::unique_ptr<SaveRoot>>(std::move(root));
    ProcessAsyncIfReady(ProcessMode::SAVING, OnStartSaving, [this, type, number, held, saveBackup] {
        std::vector<std::string> names{GetSaveFileName(type, number)};
        if (saveBackup)
            names.push_back(GetSaveFileName(SaveStateType::BACKUP, 0));
        // The snapshot is built before any file is opened: a failure here touches no file.
        auto game = std::make_shared<const SavedGame>(SaveDate::Local(services.localTime()),
                                                      Encoding(jobSerializer.Json()), *held);
        // Kept before the file is written, so Update installs this checkpoint even when the write
        // fails, and it can still be loaded from memory.
        if (type == SaveStateType::CHECKPOINT)
            jobCheckpoint = game;
        WriteAndCommit(*game, names);
        saveTimer.Stop();
        Engine::Out::Log("Game saved in", saveTimer.ElapsedMilliseconds(), "ms");
    });
}

bool SaveManager::StartQuickOrCheckpoint(ISaveRootSource* world, SaveStateType type, bool saveBackup)
{
    if (!world || !CanSaveGame())
        return false;
    // Started here and stopped in the job, so the logged time covers building the record as well
    // as encoding and writing it.
    saveTimer.Restart();
    std::unique_ptr<SaveRoot> root;
    try {
        root = world->BuildSaveData();
        if (!root)
            throw Engine::EngineException("The game world gave no save record.");
    } catch (const std::exception& failure) {
        // Outside the job: the game goes on without this save.
        Engine::Out::Error("Save error:", failure.what());
        Engine::Out::Log(Engine::CrashLog::StackTraceOf(std::current_exception()));
        return false;
    }
    SaveToFileAsync(type, 0, std::move(root), saveBackup);
    return true;
}

bool SaveManager::SaveCheckpoint(ISaveRootSource* world, bool saveBackup)
{
    return StartQuickOrCheckpoint(world, SaveStateType::CHECKPOINT, saveBackup);
}

void SaveManager::DebugQuickSave(ISaveRootSource* world)
{
    StartQuickOrCheckpoint(world, SaveStateType::QUICK_SAVE, false);
}

// Writes the checkpoint held in memory under another name, without asking the world for a new
// record. Returns false when saving is off, a job is unfinished or no checkpoint is held.
bool SaveManager::SaveLastCheckpointAsync(SaveStateType type, std::int32_t number)
{
    if (!isSavingEnabled || isMainThreadWaiting)
        return false;
    if (type == SaveStateType::CHECKPOINT)
        throw Engine::EngineException("Can't save checkpoint using serialized save data. Use game data instead.");
    // The job gets its own reference, so ClearCheckpoint can't free the game while it is being
    // written.
    const std::shared_ptr<const SavedGame> game = lastCheckpoint;
    if (!game)
        return false;
    saveTimer.Restart();
    return ProcessAsyncIfReady(ProcessMode::SAVING, OnStartSaving, [this, type, number, game] {
        WriteAndCommit(*game, {GetSaveFileName(type, number)});
        saveTimer.Stop();
        Engine::Out::Log("Game saved in", saveTimer.ElapsedMilliseconds(), "ms");
    });
}

std::shared_ptr<const SavedGame> SaveManager::LoadFromFile(SaveStateType type, std::int32_t number)
{
    return SavedGame::Read(*services.storage, GetSaveFileName(type, number));
}

SaveManager::Root SaveManager::DecodeRoot(const SavedGame& game, VorluneJson::JsonSerializer& json) const
{
    return Root(game.Decode(Encoding(json)));
}

void SaveManager::LoadFromFileAsync(SaveStateType type, std::int32_t number)
{
    ProcessAsyncIfReady(ProcessMode::LOADING, OnStartLoading, [this, type, number] {
        auto game = LoadFromFile(type, number);
        // Set before decoding, so the game read becomes the last checkpoint whatever its save
        // type, even when DecodeRoot then fails.
        jobCheckpoint = game;
        loadedData = DecodeRoot(*game, jobSerializer.Json());
    });
}

void SaveManager::DebugQuickLoad()
{
    if (!isMainThreadWaiting)
        LoadFromFileAsync(SaveStateType::QUICK_SAVE, 0);
}

bool SaveManager::LoadCheckpointIfExists()
{
    if (isMainThreadWaiting)
        return false;
    // Copied on the main thread, so the job never touches lastCheckpoint itself. The file is read
    // only when no checkpoint is held, and a failure there reaches OnException through Update.
    const std::shared_ptr<const SavedGame> kept = lastCheckpoint;
    return ProcessAsyncIfReady(ProcessMode::LOADING, OnStartLoading, [this, kept] {
        std::shared_ptr<const SavedGame> game = kept;
        if (!game) {
            game = LoadFromFile(SaveStateType::CHECKPOINT, 0);
            jobCheckpoint = game;
        }
        loadedData = DecodeRoot(*game, jobSerializer.Json());
    });
}

// Reads the file even when a checkpoint is held in memory, and raises OnFinishLoading before it
// returns. Failures are logged and give false, also when a handler throws; OnException is not
// raised.
bool SaveManager::LoadCheckpointIfExistsSync()
{
    if (isMainThreadWaiting)
        return false;
    try {
        auto game = LoadFromFile(SaveStateType::CHECKPOINT, 0);
        Root root;
        // Decoding is skipped when nobody listens, but the game read still becomes the last
        // checkpoint.
        if (OnFinishLoading.HasSubscribers())
            root = DecodeRoot(*game, mainSerializer.Json());
        // Replaced only after decoding has worked, so a damaged file leaves the earlier checkpoint
        // in place, and before the handlers run, so they see the new one.
        lastCheckpoint = std::move(game);
        OnFinishLoading.Invoke(root);
        return true;
    } catch (const std::exception& failure) {
        Engine::Out::Error("Checkpoint load failed:", failure.what());
        return false;
    }
}

void SaveManager::RaiseException(std::exception_ptr failure, const std::string& stackTrace)
{
    OnException.Invoke(Engine::CrashLog::FailureText(failure), stackTrace);
}

void SaveManager::Update()
{
    if (!isMainThreadWaiting)
        return;
    // Refreshed on each call up to the one that finishes the job, so the indicator's delay counts
    // from the job's end.
    if (services.runningTicks)
        lastProcessTicks = services.runningTicks();
    if (isSubThreadProcessing.load(std::memory_order_acquire))
        return;
    // The job is over: its results are this thread's now.
    if (jobCheckpoint)
        lastCheckpoint = std::move(jobCheckpoint);
    jobCheckpoint.reset();
    Root loaded = std::move(loadedData);
    loadedData.reset();
    // The results and the mode are moved to locals because a handler may start a job that
    // overwrites the members.
    const std::exception_ptr failure = std::exchange(jobFailure, nullptr);
    const std::string failureStack = std::exchange(jobStackTrace, std::string());
    const ProcessMode mode = lastProcessMode;
    // Cleared first, so a handler may start the next job.
    isMainThreadWaiting = false;
    try {
        // After a failure the finish event still follows OnException; for a failed load it carries
        // a null root.
        if (failure)
            RaiseException(failure, failureStack);
        if (mode == ProcessMode::SAVING)
            OnFinishSaving.Invoke();
        else
            OnFinishLoading.Invoke(loaded);
    } catch (const std::exception& handlerFailure) {
        // A handler that throws ends up here, after a save as well as after a load, and is
        // reported through OnException too.
        const auto [message, stackTrace] = Describe(std::current_exception());
        Engine::Out::Log("Save file couldn't be loaded: " + message);
        Engine::Out::Log(stackTrace);
        OnException.Invoke(message, stackTrace);
    }
}

bool SaveManager::IsIndicatorShown() const
{
    const std::int64_t now = services.runningTicks ? services.runningTicks() : 0;
    // lastProcessTicks starts at −10'000'000, so at time 0 the difference is already beyond the
    // 2'500'000 ticks of the delay and nothing shows before the first job.
    return now - lastProcessTicks < animationDelayTicks;
}

void SaveManager::Draw(Engine::IBatches& batches)
{
    if (!IsIndicatorShown() || !indicator.font || !indicator.saveIcon || !indicator.loadIcon)
        return;
    const bool loading = lastProcessMode == ProcessMode::LOADING;
    // Must come before the drawing below, or it would wipe the text and icon.
    if (loading && indicator.clearScreen)
        indicator.clearScreen();
    const Engine::LocToken& token = loading ? loadingText : savingText;
    const Graphics::SpriteCollection& icon = loading ? *indicator.loadIcon : *indicator.saveIcon;
    // A token with a negative index, or a missing translator, shows the token's own text.
    const std::string_view text =
        token.index < 0 || !indicator.translate ? std::string_view(token.token) : indicator.translate(token);
    const std::int64_t step = indicator.stepCounter ? indicator.stepCounter() : 0;
    // Each frame lasts four game steps: steps 0 to 3 give index 0, step 8 gives 2. The index grows
    // with the counter and is not wrapped here.
    const Graphics::Sprite& frame = icon[step / 4];

    const Framework::Vector2 textSize = indicator.font->MeasureString(text);
    // Text, a gap of 4 and the icon are centred as one block. With a 320-wide screen, text 60 by
    // 10 and a 16-wide frame, the block is 80 wide, the text starts at (120, 43) and the icon is
    // placed at (184, 48).
    const Framework::Vector2 size(textSize.X + frame.Width() + 4, textSize.Y);
    const Framework::Vector2 anchor(std::floor((indicator.screenWidth ? indicator.screenWidth() : 0) / 2.0f), 48);
    const Framework::Vector2 topLeft(std::floor(anchor.X - std::floor(size.X * 0.5f)),
                                     std::floor(anchor.Y - std::floor(size.Y * 0.5f)));
    batches.BeginText();
    batches.DrawText(*indicator.font, text, topLeft, Framework::Color(255, 255, 255, 255));
    batches.EndText();
    batches.BeginSprites();
    batches.DrawSprite(frame,
                       Framework::Vector2(std::floor(topLeft.X + textSize.X + 4), std::floor(topLeft.Y + textSize.Y * 0.5f)),
                       Framework::Color(255, 255, 255, 255));
    batches.EndSprites();
}

} // namespace Zividuz::Saves
