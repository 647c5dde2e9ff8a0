/*
 * Declares the menus' service object, which keeps almost no state of its own: a borrowed engine,
 * plus the text, flag, value source and audio given at construction. These do not change
 * afterwards through any method here, while answers about the engine are read from it at each
 * call. MenuWorld owns one of these and shares it by reference with its screens, so it has to
 * outlive them.
 */
#pragma once
// The menus' view of the running engine: its clock, picture, interface manager, saves,
// settings and game-mode requests. The pause menu makes one over the same engine.
#include "menu/IMenuServices.h"
#include "menu/themes/IMenuAudio.h"

#include <memory>

#include <string>

namespace Zividuz::Engine {
// A forward declaration is enough, since this header only keeps a reference; the .cpp includes the
// full type.
class IEngine;
}

namespace Zividuz::Menu {

class EngineMenuServices final : public IMenuServices {
public:
    // `version`: the build's version text ("Unknown" without one).
    using ConfigValuesSource = std::function<const Engine::AllConfigFieldValues*()>;

    // `inGame`: made by the pause menu of a running level. `configValues` reads the host's
    // value lists (none: there are none).
    EngineMenuServices(Engine::IEngine& engine, std::string version, bool inGame = false,
                       ConfigValuesSource configValues = {}, std::unique_ptr<IMenuAudio> audio = {})
        : engine(engine), version(std::move(version)), inGame(inGame), configValues(std::move(configValues)),
          audio(std::move(audio))
    {
    }

    double Time() const override;
    int64_t ScaledDeltaTimeTicks() const override;

    int PixelWidth() const override;
    int PixelHeight() const override;
    bool IsLoading() const override;
    bool IsUserValid() override;
    void SetUILayerVisible(bool value) override;
    void SetFadeLevel(float level) override;
    Engine::IBatches* Batches() override;
    void ClearScreen() override;
    const Framework::SpriteFont* Font(const Engine::LocToken& token) override;
    // The reference points into this object's own string, so it must not be kept beyond the
    // object's life.
    const std::string& Version() const override;
    const Engine::ModConfig& CurrentMod() const override;

    // The caller borrows the pointer; the object stays the owner. Null when none was given to the
    // constructor.
    IMenuAudio* Audio() override { return audio.get(); }
    Engine::ILuaState* Lua() override;
    Framework::Vector2 PointerPosition() const override;

    Engine::UI::IUIHost* UIHost() override;
    void SetStyleContext(Engine::UI::StylesheetContext context) override;
    bool IsShowing(const Engine::UI::UIStates& states) const override;
    void Show(Engine::UI::UIStates* states) override;
    void AskYesNo(const Engine::LocToken& text, QuestionClosed closed) override;
    void AskQuestion(std::string_view text, Engine::UI::Popups::ButtonsType buttons, QuestionClosed closed) override;
    std::string FormatText(const Engine::LocToken& token, std::string_view parameter) override;
    void ConsoleError(std::string_view message) override;

    // The one save query here that can be true without a save manager, because it then looks in
    // the platform's storage.
    bool CheckpointExists() override;
    bool HasLastCheckpoint() const override;
    void ClearLastCheckpoint() override;
    bool LoadCheckpointIfExistsSync() override;
    bool ShowCredits() const override;
    bool CanLoadGame() const override;
    bool CanSaveGame() const override;
    void GetSaveFileList(Saves::SaveStateType type, std::span<Saves::SaveFileInfo> infos, int32_t count) override;
    void LoadFromFileAsync(Saves::SaveStateType type, int32_t number) override;
    bool SaveLastCheckpointAsync(Saves::SaveStateType type, int32_t number) override;
    // Keep the returned token and give it back before anything the handler captured goes away.
    uint64_t SubscribeFinishSaving(std::function<void()> handler) override;
    void UnsubscribeFinishSaving(uint64_t token) override;
    Engine::ConfigurationFile* Settings() override;
    const Engine::AllConfigFieldValues* ConfigValues() const override;
    void SetResolutionFromSettings() override;
    void PlayTestVibration() override;
    void ShowKeyPrompt(const Engine::LocToken& action, Engine::InputType listened, KeyPromptClosed closed) override;
    // -1 when there is no input.
    int32_t GamepadVendor() const override;
    Engine::IGlyphedStringHost* GlyphHost() override;

    void LoadLevel(const std::string& name) override;
    void LoadMenu() override;
    void Exit() override;
    bool CanRestart() override;
    void Restart() override;
    bool AreModsInstalled() const override;
    // Fixed at construction: MenuMode.cpp passes false for the front end.
    bool IsInGame() const override { return inGame; }

private:
    // Borrowed, so the engine must outlive this object.
    Engine::IEngine& engine;
    std::string version;
    bool inGame;
    // May be empty; ConfigValues tests it before the call.
    ConfigValuesSource configValues;
    // Owned here, so the sounds end with this object and a new menu world gets its own.
    std::unique_ptr<IMenuAudio> audio;
};

} // namespace Zividuz::Menu
