/*
 * Builds the game's stylesheet on a test host with a made-up menu sheet and checks what comes out
 * of it: colours, box sprites, computed rectangles and sound sets. The fixture supplies the
 * sprites and a sound system that answers with the path it was asked for, so both must be ready
 * before a test constructs a style. Lookups go by name and context, and box styles are reached
 * through a checked cast.
 */
#include "UITestSupport.h"

#include "engine/errors/KeyNotFoundException.h"
#include "engine/ui/style/BoxStyle.h"
#include "engine/ui/style/GameUIStyle.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include <gtest/gtest.h>

#include <deque>

using namespace UITesting;
using Framework::Color;
using BoxStyleClass = Zividuz::Engine::UI::BoxStyle;
using Framework::Rectangle;
using Zividuz::Graphics::Spritesheet;
using Zividuz::Graphics::SpritesheetContainer;

namespace {

// Answers every sound path with a description naming it.
struct NamingSound final : ISoundSystem {
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    SoundDescription FindSoundDescription(std::string_view path) override
    {
        // The description holds the address of the stored string, so earlier strings must not move
        // when more are added. A deque keeps its elements in place on appending, where a vector
        // could move them.
        names.emplace_back(path);
        return SoundDescription{&names.back()};
    }
    void PlayOneShot(Framework::Vector2, float, SoundDescription) override {}
    std::deque<std::string> names;
    // An empty description gives an empty string, so a missing sound fails the comparison instead
    // of reading through null.
    static std::string NameOf(const SoundDescription& d) { return d ? *static_cast<const std::string*>(d.handle) : ""; }
};

struct StyleFixture : testing::Test {
    TestHost host;
    SpritesheetContainer sprites;
    NamingSound sound;
    StyleFixture()
    {
        // Set before the test body runs, because the styles built there get their sounds through
        // the host.
        host.sound = &sound;
        sprites.AddSpritesheet("Menu", MenuSheet({"menu_background", "settings_item_left_arrow",
                                                  "settings_item_right_arrow"}));
    }
    static BoxStyleClass& Box(Stylesheet& sheet, std::string_view name,
                         StylesheetContext context = StylesheetContext::ANY)
    {
        // Casting the address gives null for a style of another type, and the throw then fails the
        // test with the style's name in the message. The reference returned belongs to the sheet
        // and must not outlive it.
        auto* box = dynamic_cast<BoxStyleClass*>(&sheet.GetStyle(name, context));
        if (!box)
            throw std::runtime_error("not a box style: " + std::string(name));
        return *box;
    }
};

} // namespace

TEST_F(StyleFixture, ThePaletteWithoutAndWithTheModsColours)
{
    GameUIStyle plain(host, sprites);
    EXPECT_EQ(Box(plain, "menu_item").textColor, Color(251, 81, 81, 255));
    EXPECT_EQ(Box(plain, "menu_item_selected").textColor, Color::White());
    EXPECT_EQ(Box(plain, "menu_item_active").textColor, Color::White());
    // The normal colour times 0.4 with fractions dropped: 251 gives 100, 81 gives 32 and alpha 255
    // gives 102. The label below uses 0.55, so 251 gives 138, 81 gives 44 and 255 gives 140.
    EXPECT_EQ(Box(plain, "menu_item_disabled").textColor, Color(100, 32, 32, 102));
    // Alpha is scaled too.
    EXPECT_EQ(Box(plain, "menu_label").textColor, Color(138, 44, 44, 140));
    EXPECT_EQ(Box(plain, "settings_item_left_arrow_hover").backgroundColor,
              Color::Lerp(Color(251, 81, 81, 255), Color::White(), 0.3f));
    // The same colour in plain numbers, which pins the blend itself: 251 + 4 * 0.3 = 252.2 gives
    // 252, and 81 + 174 * 0.3 = 133.2 gives 133.
    EXPECT_EQ(Box(plain, "settings_item_left_arrow_hover").backgroundColor, Color(252, 133, 133, 255));
    EXPECT_EQ(Box(plain, "settings_item_right_arrow_disabled").backgroundColor, Color(138, 44, 44, 140));

    // The three colours land on the normal, active and selected items in that order. Half of 255
    // is 127.5 and is cut to 127, and the disabled item is again 0.4 of the normal one: 255 gives
    // 102, alpha included.
    GameUIStyle modded(host, sprites, MenuColours{{1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}});
    EXPECT_EQ(Box(modded, "popup_button").textColor, Color::White());
    EXPECT_EQ(Box(modded, "popup_button_active").textColor, Color(0, 0, 0, 255));
    EXPECT_EQ(Box(modded, "popup_button_selected").textColor, Color(127, 127, 127, 255));
    EXPECT_EQ(Box(modded, "popup_button_disabled").textColor, Color(102, 102, 102, 102));
}

TEST_F(StyleFixture, TheMenuPanelHasAVariantPerMenu)
{
    GameUIStyle style(host, sprites);
    // The same name gives a different style per context: black at 0.8 opacity, 204 of 255, for the
    // main menu and a fully clear panel for the pause menu.
    EXPECT_EQ(Box(style, "menu_panel", StylesheetContext::MAIN_MENU).backgroundColor, Color(0, 0, 0, 204));
    EXPECT_EQ(Box(style, "menu_panel", StylesheetContext::PAUSE_MENU).backgroundColor, Color(0, 0, 0, 0));
    EXPECT_EQ(Box(style, "main_menu_panel").backgroundColor, Color::Transparent());

    BoxStyleClass& overlay = Box(style, "popup_overlay");
    EXPECT_EQ(overlay.backgroundColor, Color(0, 0, 0, 204));
    EXPECT_EQ(overlay.clientColor, Color(0, 0, 0, 255));
    // The box sprite is the collection's last frame.
    EXPECT_EQ(overlay.background, sprites["Menu/menu_background"].LastSprite());
    EXPECT_EQ(Box(style, "settings_item_right_arrow").background, sprites["Menu/settings_item_right_arrow"].LastSprite());
    EXPECT_EQ(Box(style, "settings_item_value_selected").backgroundColor, Color::Blue());
    EXPECT_EQ(Box(style, "key_binding_item_value_selected").backgroundColor, Color::Blue());
    EXPECT_EQ(Box(style, "settings_item_value").backgroundColor, Color::Transparent());
    EXPECT_EQ(Box(style, "save_item_date_selected").textColor, Color::White());
    EXPECT_NE(dynamic_cast<TransparentStyle*>(&style.GetStyle("monster_stats", StylesheetContext::ANY)), nullptr);
}

TEST_F(StyleFixture, PopupBandAndButtonsOnThePicture)
{
    GameUIStyle style(host, sprites);
    host.pixelWidth = 640;
    host.pixelHeight = 360;
    Rectangle box, client;
    // The band is 80 high and centred in the picture: (360 - 80) / 2 = 140. Its client rectangle
    // then serves as the parent for the button.
    style.GetStyle("popup_overlay", StylesheetContext::ANY).ComputeStyle(box, client, {0, 0, 640, 360});
    EXPECT_EQ(client, Rectangle(0, 140, 640, 80));
    Rectangle button, buttonClient;
    style.GetStyle("popup_button", StylesheetContext::ANY).ComputeStyle(button, buttonClient, client);
    // Half of the 640 wide band, centred: (640 - 320) / 2 = 160.
    EXPECT_EQ(button.X, 160);
    EXPECT_EQ(button.Width, 320);
    EXPECT_EQ(button.Height, 20);
}

TEST_F(StyleFixture, TheSoundStylesUnderTheirNames)
{
    GameUIStyle style(host, sprites);
    for (const char* name : {"popup_button_sounds", "menu_item_sounds", "sub_menu_item_sounds", "main_menu_item_sounds",
                             "save_item_sounds", "key_binding_item_sounds"}) {
        const SoundStyleDescription* sounds = style.GetSoundStyle(name, StylesheetContext::ANY);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(sounds, nullptr) << name;
        EXPECT_EQ(sound.NameOf(sounds->onActivate), "interface_sounds/menu_activate_item") << name;
        EXPECT_EQ(sound.NameOf(sounds->onSelect), "interface_sounds/menu_select_item") << name;
        EXPECT_FALSE(sounds->onAction) << name;
    }
    // Settings items differ from the others: changing the value up or down has a sound each, and
    // there is none for activating.
    const SoundStyleDescription* settings = style.GetSoundStyle("settings_item_sounds", StylesheetContext::ANY);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(sound.NameOf(settings->onSelect), "interface_sounds/menu_select_item");
    EXPECT_EQ(sound.NameOf(settings->onAction), "interface_sounds/menu_settings_up");
    EXPECT_EQ(sound.NameOf(settings->onAltAction), "interface_sounds/menu_settings_down");
    EXPECT_FALSE(settings->onActivate);
}

TEST_F(StyleFixture, AMissingBoxPictureFailsWithTheRegistrysError)
{
    SpritesheetContainer partial;
    // The right arrow is left out on purpose. The sprites are looked up while the style is being
    // constructed, so the constructor itself must throw.
    partial.AddSpritesheet("Menu", MenuSheet({"menu_background", "settings_item_left_arrow"}));
    EXPECT_THROW(GameUIStyle(host, partial), KeyNotFoundException);
}
