#pragma once
#include "engine/host/ILoadingScreen.h"

#include <functional>

namespace Zividuz::Engine {

// Runs the whole start-up sequence in its first update and is finished with the next one (where
// the real screen fades out), so the first game mode is made before loading ends and gets
// OnFinishLoading. It shows nothing. Stands in until the real loading screen exists.
class StandInLoadingScreen : public ILoadingScreen {
public:
    explicit StandInLoadingScreen(std::function<void()> sequence) : sequence(std::move(sequence)) {}

    void Update(const Framework::GameTime&) override
    {
        if (started) {
            finished = true;
            return;
        }
        started = true;
        if (sequence)
            sequence();
    }
    void Draw(const Framework::GameTime&) override {}
    bool IsFinished() const override { return finished; }
    void ReloadLocalizedResources() override {}

private:
    std::function<void()> sequence;
    bool started = false;
    bool finished = false;
};

} // namespace Zividuz::Engine
