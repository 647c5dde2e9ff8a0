// The pause menu of a running level through the real host and its interface manager: what
// opening and closing hand the interface, the sounds and the game's volume, and the two ways
// back to the game.
#include "../../host/gl/GameWorldHost.h"

#include "engine/localization/Localization.h"
#include "engine/ui/Selectable.h"
#include "graphics/IBatches.h"
#include "engine/ui/UIManager.h"
#include "gameplay/objects/ingamemenu/HudMessage.h"
#include "gameplay/objects/ingamemenu/InGameMenuManager.h"
#include "gameplay/objects/ingamemenu/InGameMenuStates.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "menu/MenuStates.h"
#include "menu/panels/InGameMenu.h"
#include "menu/panels/StandInPanel.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "SpriteFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace HostTest;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::Objects::SkillUpgradeType;
using Zividuz::Gameplay::Objects::InGameMenu::InGameMenuManager;
using Zividuz::Gameplay::Objects::InGameMenu::InGameMenuStates;
using Zividuz::Menu::MenuStates;

namespace {

// Drives the menu through key events and whole frames of the host, as a player would. The helpers
// report failure by a null pointer or an inactive menu instead of asserting, so each test checks
// their outcome itself.
class InGameMenuGL : public GameWorldHost {
protected:
    void PressExit()
    {
        // The press gets a frame of its own before the release is sent. The release is handled
        // only in the next frame, so on return the game has seen the key down but not yet up.
        Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
        Frame();
        Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    }
    // The demo past its first chamber fade, with the menu manager.
    InGameMenuManager* Playing()
    {
        // The host has to be loaded before the demo can start; a failed start gives null.
        Load(true);
        world = StartDemo();
        if (!world)
            return nullptr;
        // The first chamber's fade freezes the picture for a while.
        for (int i = 0; i < 5; ++i)
            Frame();
        // Waits at most 240 frames. The five frames before it let the fade begin, since the world
        // could otherwise look ready before the picture has frozen.
        for (int i = 0; i < 240 && !world->CanDrawAndSimulate(); ++i)
            Frame();
        // The exit key waits out the pause after a camera transition.
        for (int i = 0; i < 30; ++i)
            Frame();
        // Gives null if the world has no menu or one of another type, which the tests assert on
        // before using it.
        return dynamic_cast<InGameMenuManager*>(world->InGameMenu());
    }
    void Open(InGameMenuManager& menu)
    {
        PressExit();
        // The menu may need some frames after the press, so up to four more are run. Nothing is
        // asserted here; callers check `IsActive`.
        for (int i = 0; i < 4 && !menu.IsActive(); ++i)
            Frame();
    }
    Zividuz::Gameplay::Objects::PlayerManager& Players()
    {
        // Casts to a reference, so another kind of player set throws instead of giving null. Needs
        // `world`, which `Playing` sets.
        return dynamic_cast<Zividuz::Gameplay::CreaturePlayers&>(*world->Players()).Manager();
    }

    GameWorld* world = nullptr;
};

} // namespace

TEST_F(InGameMenuGL, EscapeHandsTheInterfaceTheFirstScreenWithReturnSelectedAndSilencesTheGame)
{
    InGameMenuManager* menu = Playing();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(world->CanDrawAndSimulate());
    ASSERT_NE(host->GameSounds(), nullptr);
    // Nothing is handed over before the key is pressed, so the states found later come from
    // opening the menu.
    EXPECT_EQ(host->Interface()->States(), nullptr);

    Open(*menu);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_TRUE(menu->IsEnabled());
    InGameMenuStates* states = menu->States();
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(host->Interface()->States(), states);
    EXPECT_TRUE(host->IsInterfaceOpen());
    EXPECT_EQ(states->State(), &states->MainMenu());
    ASSERT_FALSE(states->MainMenu().SelectableChildren().empty());
    EXPECT_TRUE(states->MainMenu().SelectableChildren().front()->IsSelected());
    EXPECT_EQ(host->GameSounds()->GameSoundVolume(), 0.0f);
    ASSERT_NE(menu->MenuSoundSource(), nullptr);
    // The menu's own sound goes on although the game's volume is 0, so the two must not share that
    // volume.
    EXPECT_TRUE(menu->MenuSoundSource()->IsPlaying());
    EXPECT_EQ(Log().find("Could not find sound event"), std::string::npos) << Log();
    // The level stands still while the menu is shown.
    const uint64_t hash = *world->StateHash();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(*world->StateHash(), hash);
    EXPECT_EQ(host->GameSounds()->GameSoundVolume(), 0.0f);
}

TEST_F(InGameMenuGL, ItHoldsEveryPauseScreenNameOnceAndANameTwiceIsRefused)
{
    InGameMenuManager* menu = Playing();
    ASSERT_NE(menu, nullptr);
    InGameMenuStates* states = menu->States();
    ASSERT_NE(states, nullptr);
    const std::string_view names[] = {
        MenuStates::inGameMenu,           MenuStates::loadGame,
        MenuStates::saveGame,             MenuStates::options,
        MenuStates::optionsControls,      MenuStates::optionsControlsGeneral,
        MenuStates::optionsControlsMonsterKb, MenuStates::optionsControlsHumanKb,
        MenuStates::optionsControlsMonsterPad, MenuStates::optionsControlsHumanPad,
        MenuStates::optionsAudio,         MenuStates::optionsVideo,
        MenuStates::optionsGameplay};
    for (std::string_view name : names)
        EXPECT_NE(states->FindState(name), nullptr) << name;
    // The title screen belongs to another set of states and must not be reachable from a pause.
    EXPECT_EQ(states->FindState(MenuStates::mainMenu), nullptr);
    // The loop above has found this name, so adding it again is a true duplicate: AddState throws
    // instead of replacing the screen.
    EXPECT_THROW(states->AddState(MenuStates::options,
                                  std::make_unique<Zividuz::Menu::Panels::StandInPanel>(*states, states->Manager())),
                 std::exception);
}

TEST_F(InGameMenuGL, BackOnTheFirstScreenClosesItDropsTwoFramesAndForgetsTheUpgradeShown)
{
    InGameMenuManager* menu = Playing();
    ASSERT_NE(menu, nullptr);
    Open(*menu);
    ASSERT_TRUE(menu->IsActive());
    // Gives closing something to clear; likewise the frame count is set to 0, so that the 2 found
    // below comes from the closing alone.
    Players().lastUpgradedSkill = SkillUpgradeType::GRAB;
    host->Clock().lowFPSFrames = 0;

    // A single frame is enough here: the exit key acts as "back" on the first screen and closes
    // the menu within it.
    PressExit();
    EXPECT_FALSE(menu->IsActive());
    EXPECT_EQ(host->Interface()->States(), nullptr);
    EXPECT_EQ(Players().lastUpgradedSkill, SkillUpgradeType::NONE);
    EXPECT_EQ(host->Clock().lowFPSFrames, 2);
    // The closing press does not open it again, and play goes on.
    for (int i = 0; i < 5; ++i) {
        Frame();
        // Looked at after each frame, because a wrongly repeated press could raise the request and
        // have it gone again by the end. The key's release arrives in the first of these frames.
        EXPECT_FALSE(world->IsInGameMenuPending()) << "step " << i;
    }
    EXPECT_FALSE(menu->IsActive());
    EXPECT_TRUE(world->CanDrawAndSimulate());
}

TEST_F(InGameMenuGL, ReturnToGameClosesItAndAsksForTheCleanUpWithoutDroppingFrames)
{
    InGameMenuManager* menu = Playing();
    ASSERT_NE(menu, nullptr);
    Open(*menu);
    ASSERT_TRUE(menu->IsActive());
    host->Clock().lowFPSFrames = 0;

    // Calls the screen's action directly, so the menu has to be closed when the call returns, with
    // no frame in between.
    menu->States()->MainMenu().Return();
    EXPECT_FALSE(menu->IsActive());
    EXPECT_EQ(host->Interface()->States(), nullptr);
    EXPECT_TRUE(host->IsGCCollectScheduled());
    // The difference from leaving by the exit key, which counts two frames.
    EXPECT_EQ(host->Clock().lowFPSFrames, 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(world->CanDrawAndSimulate());
    // Opening again starts at the first screen.
    Open(*menu);
    // The states are kept from one opening to the next, so the screen has to be set back to the
    // first.
    ASSERT_TRUE(menu->IsActive());
    EXPECT_EQ(menu->States()->State(), &menu->States()->MainMenu());
}

namespace {

// Keeps each text drawn, with its place and colour, and ignores all other drawing, so a test can
// read the message without looking at pixels.
class TextBatches : public Zividuz::Engine::IBatches {
public:
    struct Text {
        std::string text;
        Framework::Vector2 at;
        Framework::Color colour;
    };
    std::vector<Text> texts;
    void CleanUp() override {}
    void UpdateRenderData(Framework::Point, float, double, Framework::TimeSpan) override {}
    void SetViewport(const Framework::Rectangle&) override {}
    void UpdateRenderTargetMatrix() override {}
    void BeginLayer(int) override {}
    void EndLayer() override {}
    void BeginText() override {}
    void EndText() override {}
    void ValidateFrameEnd() override {}
    void BeginPixel() override {}
    void PutLine(Framework::Vector2, Framework::Vector2, Framework::Color) override {}
    void EndPixel() override {}
    void DrawText(const Framework::SpriteFont&, std::string_view text, Framework::Vector2 at,
                  Framework::Color colour) override
    {
        // Copies the characters, because the view is only sure to be valid during the call.
        texts.push_back({std::string(text), at, colour});
    }
};

} // namespace

TEST_F(InGameMenuGL, AHudMessageShowsCentredForTwoAndAHalfSecondsThenFadesOutOverTheNextTwoAndAHalf)
{
    ASSERT_NE(Playing(), nullptr);
    Zividuz::Gameplay::Objects::InGameMenu::HudMessage hud(*world);
    TextBatches never;
    hud.Draw(never);
    EXPECT_TRUE(never.texts.empty());

    hud.DisplayMessage("first");
    // Replaces the first message at once; there is no queue, which is why a single text is
    // expected below.
    hud.DisplayMessage("The lift is powered");
    const Framework::SpriteFont* font = host->Localization()->DefaultFont();
    ASSERT_NE(font, nullptr);
    const float width = font->MeasureString("The lift is powered").X;
    // Alpha by seconds of the display: 1 up to 2.5 s, then falling to 0 at 5 s, and nothing after.
    const double start = host->Time();
    for (const double at : {0.0, 1.0, 3.75, 4.5, 5.05}) {
        // Advances the host in fixed steps without drawing until the wanted time is reached. The
        // limit of 400 ends the loop if the clock stands still.
        for (int i = 0; i < 400 && host->Time() - start < at; ++i)
            host->Update(HostTest::Frame(EngineSystem::stepTicks));
        // The steps rarely land on the wanted time exactly, so the expected alpha is worked out
        // from the time really reached.
        const double elapsed = host->Time() - start;
        TextBatches batches;
        hud.Draw(batches);
        if (elapsed >= 5.0) {
            EXPECT_TRUE(batches.texts.empty()) << elapsed << " s";
            continue;
        }
        ASSERT_EQ(batches.texts.size(), 1u) << elapsed << " s";
        EXPECT_EQ(batches.texts[0].text, "The lift is powered");
        // The middle of the screen is a whole pixel, as the width is halved in integers, while
        // half the text's width keeps its fraction.
        EXPECT_FLOAT_EQ(batches.texts[0].at.X, static_cast<float>(host->PixelWidth() / 2) - width * 0.5f);
        EXPECT_FLOAT_EQ(batches.texts[0].at.Y, 40.0f);
        // At 1 s this gives 1.6, held at 1; at 3.75 s it is 0.25 x 2 = 0.5 and at 4.5 s 0.1 x 2 =
        // 0.2, or an alpha of 51.
        const double alpha = std::min(1.0, (1.0 - elapsed / 5.0) * 2.0);
        // While fading, the alpha falls by 102 a second, so the tolerance of 4 allows for about
        // 0.04 s.
        EXPECT_NEAR(batches.texts[0].colour.A, 255 * alpha, 4) << elapsed << " s";
    }
    // A new message starts the 5 s again.
    hud.DisplayMessage("again");
    TextBatches batches;
    hud.Draw(batches);
    ASSERT_EQ(batches.texts.size(), 1u);
    // The old message had run out, and no time passes before this draw, so the new one has to
    // start at full alpha.
    EXPECT_EQ(batches.texts[0].colour.A, 255);
}
