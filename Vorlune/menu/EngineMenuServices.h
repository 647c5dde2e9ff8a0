#pragma once
// The menus' view of the running engine: its clock, picture, interface manager, saves,
// settings and game-mode requests. The pause menu makes one over the same engine.
#include "menu/IMenuServices.h"

#include <string>

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Menu {

class EngineMenuServices final : public IMenuServices {
public:
    // `version`: the build's version text ("Unknown" without one).
    EngineMenuServices(Engine::IEngine& engine, std::string version) : engine(engine), version(std::move(version)) {}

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
    const std::string& Version() const override;
    const Engine::ModConfig& CurrentMod() const override;

    Engine::UI::IUIHost* UIHost() override;
    void SetStyleContext(Engine::UI::StylesheetContext context) override;
    bool IsShowing(const Engine::UI::UIStates& states) const override;
    void Show(Engine::UI::UIStates* states) override;
    void AskYesNo(const Engine::LocToken& text, QuestionClosed closed) override;

    bool CheckpointExists() override;
    bool HasLastCheckpoint() const override;
    void ClearLastCheckpoint() override;
    bool LoadCheckpointIfExistsSync() override;
    bool ShowCredits() const override;

    void LoadLevel(const std::string& name) override;
    void LoadMenu() override;
    void Exit() override;
    bool CanRestart() override;
    void Restart() override;
    bool AreModsInstalled() const override;

private:
    Engine::IEngine& engine;
    std::string version;
};

} // namespace Zividuz::Menu
