// The interface manager the real host makes: its menu keys, its state set and its screens.
#include "LimeHost.h"

#include "InputEvents.h"
#include "engine/input/UIControlsLayout.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIStates.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace HostTest;
namespace UIns = Zividuz::Engine::UI;

namespace {

// A screen that records the navigation of every step it is updated in.
class Screen final : public UIns::UIContainer {
public:
    using UIContainer::UIContainer;
    void SetStylesheet(UIns::Stylesheet&) override {}
    void Update(UIns::InputState& input) override { seen.push_back(input.Navigation); }
    void UpdateLayout() override {}
    std::vector<UIns::UINavigation> seen;
};

class OneScreen final : public UIns::UIStates {
public:
    explicit OneScreen(UIns::IUIHost& host) : screen(AddState("main_menu", std::make_unique<Screen>(host))) {}
    void OnInitialize() override { Navigate("main_menu"); }
    void OnNavigateBack(UIns::UIContainer*) override {}
    Screen& screen;
};

void Key(SDL_Keycode key, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

class HostInterfaceGL : public LimeHost {
protected:
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }
};

} // namespace

TEST_F(HostInterfaceGL, TheManagerIsMadeWhileLoadingAndOwnsTheMenuKeys)
{
    Load();
    UIns::UIManager* manager = host->Interface();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(host->UIManager(), static_cast<IUIManager*>(manager));
    // The host polls no layout of its own beside the manager's.
    EXPECT_EQ(host->UIControls(), &manager->Layout());
    EXPECT_FALSE(manager->IsActive());
    EXPECT_EQ(manager->PixelWidth(), 0); // nothing shown yet: the size is not taken
}

TEST_F(HostInterfaceGL, AnInstalledSetIsUpdatedWithTheKeysOfEachStepAndLaidOutAtThePictureSize)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    EXPECT_TRUE(manager.IsStateStackOpen());
    EXPECT_EQ(manager.InvalidMouseFrames(), 4);

    Step();
    EXPECT_EQ(manager.PixelWidth(), host->PixelWidth());
    EXPECT_EQ(manager.PixelHeight(), host->PixelHeight());
    ASSERT_FALSE(states.screen.seen.empty());

    states.screen.seen.clear();
    Key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    Step();
    Key(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
    const bool down = std::any_of(states.screen.seen.begin(), states.screen.seen.end(), [](UIns::UINavigation n) {
        return (n & UIns::UINavigation::DOWN) == UIns::UINavigation::DOWN;
    });
    EXPECT_TRUE(down);

    // The cursor stays hidden for the first drawn frames after the set is installed.
    ASSERT_TRUE(manager.IsInputActive());
    for (int frame = 1; frame <= 4; ++frame) {
        host->Draw(Frame(166'666));
        EXPECT_EQ(manager.InvalidMouseFrames(), 4 - frame) << frame;
    }
    host->Draw(Frame(166'666));
    EXPECT_EQ(manager.InvalidMouseFrames(), 0);

    host->UIManager()->RemoveStateStack();
    EXPECT_FALSE(manager.IsActive());
    states.screen.seen.clear();
    Step();
    EXPECT_TRUE(states.screen.seen.empty());
}
