#pragma once
// Stands in for the animated backgrounds until they exist: complete one second after Start,
// it draws nothing and plays nothing.
#include "menu/themes/MenuTheme.h"

namespace Zividuz::Engine {
class IEngineTime;
}

namespace Zividuz::Menu {

class StandInTheme final : public MenuTheme {
public:
    static constexpr double introSeconds = 1.0;

    explicit StandInTheme(const Engine::IEngineTime& clock) : clock(clock) {}

    bool IsAnimationCompleted() const override;
    void Start() override;
    void Update() override {}
    void Draw(Engine::IBatches&) override {}

private:
    const Engine::IEngineTime& clock;
    double startTime = 0;
};

} // namespace Zividuz::Menu
