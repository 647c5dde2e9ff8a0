/*
 * Fills the stylesheet with the game's named styles. The constructor first makes the palette, then
 * registers the sound styles, then adds the visual styles, largely through local helpers: a row
 * holds shared geometry and font, one helper turns a row and colours into a registered `BoxStyle`,
 * and another repeats that for the states of a control. Controls find the results by name, so
 * suffixes such as `_selected` and `_disabled` must match what code like `PopupButton::LoadStyles`
 * asks for.
 */
#include "engine/ui/style/GameUIStyle.h"

#include "engine/localization/FontLocalization.h"
#include "engine/ui/style/BoxStyle.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/TransparentStyle.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include <initializer_list>
#include <string>

namespace Zividuz::Engine::UI {

namespace {

using Framework::Color;
constexpr auto PIXELS = StyleUnit::PIXELS;

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. Nothing clamps the input, so
// components must stay within 0 to 1; 1.1 would give 280, which wraps to 24.
Color FromComponents(const std::array<float, 4>& c)
{
    const auto channel = [](float v) { return static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f)); };
    return {channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3])};
}

StyleRect Centred() { return StyleRect::CreateCenter(); }

} // namespace

GameUIStyle::Palette GameUIStyle::MakePalette(const std::optional<MenuColours>& modColours)
{
    Palette p{};
    if (modColours) {
        p.normal = FromComponents(modColours->normal);
        p.active = FromComponents(modColours->active);
        p.selected = FromComponents(modColours->selected);
    } else {
        p.normal = Color(251, 81, 81, 255);
        p.active = Color::White();
        p.selected = Color::White();
    }
    // The remaining colours derive from `normal`, so a mod that sets its three colours shifts
    // these too. With the default red of 251, `label` gets about 138 and `disabled` about 100;
    // `hover` moves 30 percent towards white, taking the green of 81 to about 133.
    p.label = p.normal * 0.55f;
    p.disabled = p.normal * 0.4f;
    p.arrowDisabled = p.normal * 0.55f;
    p.hover = Color::Lerp(p.normal, Color::White(), 0.3f);
    return p;
}

GameUIStyle::GameUIStyle(IUIHost& manager, const Graphics::SpritesheetContainer& sprites,
                         const std::optional<MenuColours>& modColours)
    : Stylesheet(manager), palette(MakePalette(modColours))
{
    const Palette& c = palette;

    ISoundSystem* sound = manager.SoundSystem();
    // Without a sound system each lookup gives an empty description, so the sound styles still
    // exist under their names and merely stay silent.
    const auto find = [sound](std::string_view path) { return sound ? sound->FindSoundDescription(path) : SoundDescription{}; };
    SoundStyleDescription buttonSounds;
    buttonSounds.onActivate = find("interface_sounds/menu_activate_item");
    buttonSounds.onSelect = find("interface_sounds/menu_select_item");
    SoundStyleDescription settingsSounds;
    settingsSounds.onSelect = find("interface_sounds/menu_select_item");
    settingsSounds.onAction = find("interface_sounds/menu_settings_up");
    settingsSounds.onAltAction = find("interface_sounds/menu_settings_down");
    for (const char* name :
         {"popup_button_sounds", "menu_item_sounds", "sub_menu_item_sounds", "main_menu_item_sounds", "save_item_sounds"})
        AddSoundStyle(name, std::make_unique<SoundStyleDescription>(buttonSounds));
    AddSoundStyle("settings_item_sounds", std::make_unique<SoundStyleDescription>(settingsSounds));
    AddSoundStyle("key_binding_item_sounds", std::make_unique<SoundStyleDescription>(buttonSounds));

    const Graphics::Sprite* menuBackground = sprites["Menu/menu_background"].LastSprite();
    const Graphics::Sprite* leftArrow = sprites["Menu/settings_item_left_arrow"].LastSprite();
    const Graphics::Sprite* rightArrow = sprites["Menu/settings_item_right_arrow"].LastSprite();

    // A rule left empty keeps the default of the style. The font is dereferenced unchecked, so it
    // must be set, and the pointer need only last through this constructor.
    struct Row {
        std::optional<StyleRect> rect, client, text;
        const LocToken* font;
    };
    // The four corner colours stay transparent, so these styles draw sprites and text only. With
    // the default background the sprite is stored but not drawn. The returned reference lets the
    // caller adjust the style after it is registered, as the overlay does with its client colour.
    const auto add = [this](std::string_view name, const Row& row, const Graphics::Sprite* sprite,
                            Color text, Color background = Color::Transparent(),
                            StylesheetContext context = StylesheetContext::ANY) -> BoxStyle& {
        auto style = std::make_unique<BoxStyle>(sprite);
        if (row.rect)
            style->rect = *row.rect;
        if (row.client)
            style->clientRect = *row.client;
        if (row.text)
            style->textRect = *row.text;
        style->font = *row.font;
        style->textColor = text;
        style->backgroundColor = background;
        style->context = context;
        return static_cast<BoxStyle&>(AddStyle(name, std::move(style)));
    };
    const LocToken& fontDefault = FontLocalization::FONT_DEFAULT();
    const LocToken& menuSmall = FontLocalization::FONT_MENU_SMALL();
    const LocToken& menuLarge = FontLocalization::FONT_MENU_LARGE();
    const Color white = Color::White();

    const Row overlay{StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS), StyleRect::CreateCenterVertical(0, 0, 80),
                      StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS), &fontDefault};
    // Alpha 204 is 80 percent of 255, a see-through tint for the whole box; the client band then
    // gets an opaque tint on top.
    add("popup_overlay", overlay, menuBackground, white, Color(0, 0, 0, 204)).clientColor = Color(0, 0, 0, 255);

    const Row popupLabel{StyleRect::CreateHorizSpan(0, 0, 18, PIXELS), StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS),
                         Centred(), &fontDefault};
    for (const char* name : {"key_popup_main_label", "key_popup_action_label", "key_popup_key_label", "info_popup_label",
                             "error_popup_label", "question_popup_label"})
        add(name, popupLabel, menuBackground, c.normal);

    const Row popupButton{StyleRect::CreateHorizSpan(160, 160, 20, PIXELS),
                          StyleRect::CreateFullClient(4, 4, 4, 4, PIXELS), Centred(), &fontDefault};
    add("popup_button", popupButton, menuBackground, c.normal);
    add("popup_button_selected", popupButton, menuBackground, c.selected);
    add("popup_button_disabled", popupButton, menuBackground, c.disabled);
    add("popup_button_active", popupButton, menuBackground, c.active);

    // This style is anchored to the left, right and bottom edges and takes half the container's
    // height: 300 pixels of 600. Its font is left at the default token.
    auto stats = std::make_unique<TransparentStyle>();
    stats->rect.align = AlignMode::LEFT | AlignMode::RIGHT | AlignMode::BOTTOM;
    stats->rect.left = StyleValue::Create(0, PIXELS);
    stats->rect.right = StyleValue::Create(0, PIXELS);
    stats->rect.bottom = StyleValue::Create(0, PIXELS);
    stats->rect.height = StyleValue::Create(0.5f, StyleUnit::RATIO);
    stats->clientRect = StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS);
    stats->textRect = StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS);
    AddStyle("monster_stats", std::move(stats));

    const Row panel{StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS), StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS),
                    StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS), &fontDefault};
    // One name is registered for two contexts: in the main menu the panel is dimmed, while in the
    // pause menu an alpha of 0 means that no sprite is drawn.
    add("menu_panel", panel, menuBackground, white, Color(0, 0, 0, 204), StylesheetContext::MAIN_MENU);
    add("menu_panel", panel, menuBackground, white, Color(0, 0, 0, 0), StylesheetContext::PAUSE_MENU);
    add("main_menu_panel", panel, menuBackground, white);

    add("menu_label",
        {StyleRect::CreateHorizSpan(0, 0, 18, PIXELS), StyleRect::CreateFullClient(0, 0, 0, 2, PIXELS), Centred(),
         &menuSmall},
        menuBackground, c.label);

    // A family of four states; `order` gives their suffixes in the row's order.
    const auto family = [&](const std::string& prefix, const Row& row, std::initializer_list<const char*> order,
                            const Graphics::Sprite* sprite = nullptr) {
        for (const char* state : order) {
            const std::string s = state;
            // The colour follows from the suffix, not from its place in `order`, so the differing
            // orders below give the same colours. An unrecognised suffix would end up with the
            // disabled colour.
            const Color colour = s.empty()        ? c.normal
                                 : s == "_selected" ? c.selected
                                 : s == "_active"   ? c.active
                                                    : c.disabled;
            add(prefix + s, row, sprite ? sprite : menuBackground, colour);
        }
    };
    const Row menuItem{StyleRect::CreateHorizSpan(120, 120, 18, PIXELS),
                       StyleRect::CreateFullClient(4, 4, 4, 4, PIXELS), Centred(), &menuSmall};
    family("menu_item", menuItem, {"", "_selected", "_active", "_disabled"});
    Row subMenuItem = menuItem;
    subMenuItem.font = &fontDefault;
    family("sub_menu_item", subMenuItem, {"", "_selected", "_active", "_disabled"});
    family("main_menu_item",
           {StyleRect::CreateHorizSpan(120, 120, 18, PIXELS), StyleRect::CreateFullClient(4, 0, 4, 2, PIXELS),
            Centred(), &menuLarge},
           {"", "_selected", "_disabled", "_active"});
    // Two texts share this row: this one ends at 0.6 of the width and the date below starts there,
    // so both numbers must change together.
    family("save_item",
           {StyleRect::CreateHorizSpan(120, 120, 18, PIXELS), StyleRect::CreateFullClient(4, 0, 4, 0, PIXELS),
            StyleRect::CreateHorizTable(0, 0.6f, 26, AlignMode::LEFT), &menuSmall},
           {"", "_selected", "_disabled", "_active"});
    family("save_item_date", {std::nullopt, std::nullopt, StyleRect::CreateHorizTable(0.6f, 1, 26, AlignMode::RIGHT), &menuSmall},
           {"", "_active", "_disabled", "_selected"});
    // The 25 pixels kept free on each side correspond to the offset of -25 in the arrow rules
    // below.
    family("settings_item",
           {StyleRect::CreateHorizSpan(120, 120, 16, PIXELS), StyleRect::CreateFullClient(25, 0, 25, 0, PIXELS),
            StyleRect::CreateHorizTable(0, 0.6f, 26, AlignMode::LEFT), &fontDefault},
           {"", "_selected", "_disabled", "_active"});
    family("settings_item_value",
           {std::nullopt, std::nullopt, StyleRect::CreateHorizTable(0.6f, 1, 16, AlignMode::RIGHT), &fontDefault},
           {"", "_active", "_disabled", "_selected"});
    // Has to follow the `family` call that registers the style, since `family` passes no
    // background. The opaque colour is what makes the sprite behind the value show.
    static_cast<BoxStyle&>(GetStyle("settings_item_value_selected", StylesheetContext::ANY)).backgroundColor =
        Color::Blue();

    const struct {
        const char* prefix;
        StyleRect rect;
        const Graphics::Sprite* sprite;
    } arrows[] = {{"settings_item_left_arrow", StyleRect::CreateLeft(-25, 16, 16), leftArrow},
                  {"settings_item_right_arrow", StyleRect::CreateRight(-25, 16, 16), rightArrow}};
    for (const auto& arrow : arrows) {
        const Row row{arrow.rect, StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS), std::nullopt, &fontDefault};
        // An arrow is seen through its sprite, so the state colour goes into the background tint
        // and the text colour stays white. There is a `_hover` state here and no `_selected` one,
        // and a disabled arrow keeps more of the normal colour than disabled text, 0.55 against
        // 0.4.
        const std::pair<const char*, Color> states[] = {
            {"", c.normal}, {"_hover", c.hover}, {"_active", c.active}, {"_disabled", c.arrowDisabled}};
        for (const auto& [suffix, colour] : states)
            add(std::string(arrow.prefix) + suffix, row, arrow.sprite, white, colour);
    }

    family("key_binding_item",
           {StyleRect::CreateHorizSpan(120, 120, 20, PIXELS), StyleRect::CreateFullClient(0, 0, 0, 0, PIXELS),
            StyleRect::CreateHorizTable(0, 0.6f, 26, AlignMode::LEFT), &fontDefault},
           {"", "_selected", "_disabled", "_active"});
    family("key_binding_item_value",
           {std::nullopt, std::nullopt, StyleRect::CreateHorizTable(0.6f, 1, 20, AlignMode::RIGHT), &fontDefault},
           {"", "_active", "_disabled", "_selected"});
    // The same late change as for the settings value, and again it must come after `family`.
    static_cast<BoxStyle&>(GetStyle("key_binding_item_value_selected", StylesheetContext::ANY)).backgroundColor =
        Color::Blue();
}

} // namespace Zividuz::Engine::UI
