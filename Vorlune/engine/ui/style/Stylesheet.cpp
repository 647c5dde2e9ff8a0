/*
 * Keeps lists of style variants by name and picks one by menu context. Variants are tried in the
 * order they were added, and the first that shares a context bit wins. A failed style lookup still
 * yields a usable object, whereas a failed sound lookup yields null. Styles are held through
 * unique_ptr, so references handed out stay valid when a list grows.
 */
#include "engine/ui/style/Stylesheet.h"

#include "engine/errors/ArgumentException.h"
#include "engine/localization/FontLocalization.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/TransparentStyle.h"

namespace Zividuz::Engine::UI {

StyleDescription& Stylesheet::AddStyle(std::string_view name, std::unique_ptr<StyleDescription> style)
{
    // Checked before the map is touched, so a rejected call leaves no empty list under the name.
    if (!style)
        throw ArgumentException("style", "A null style cannot be added under \"" + std::string(name) + "\".");
    auto it = styleContent.find(name);
    if (it == styleContent.end())
        it = styleContent.emplace(std::string(name), std::vector<std::unique_ptr<StyleDescription>>()).first;
    // Order is priority: an ANY variant (255) added before a PAUSE_MENU one (2) also matches the
    // pause menu, since 255 & 2 is 2, and hides it.
    it->second.push_back(std::move(style));
    return *it->second.back();
}

SoundStyleDescription& Stylesheet::AddSoundStyle(std::string_view name, std::unique_ptr<SoundStyleDescription> style)
{
    if (!style)
        throw ArgumentException("style", "A null sound style cannot be added under \"" + std::string(name) + "\".");
    auto it = soundStyleContent.find(name);
    if (it == soundStyleContent.end())
        it = soundStyleContent.emplace(std::string(name), std::vector<std::unique_ptr<SoundStyleDescription>>()).first;
    it->second.push_back(std::move(style));
    return *it->second.back();
}

StyleDescription& Stylesheet::GetStyle(std::string_view name, StylesheetContext context)
{
    if (const auto it = styleContent.find(name); it != styleContent.end())
        for (const auto& style : it->second)
            if (SharesFlag(style->context, context))
                return *style;
    // Reached for an unknown name and for a known one with no matching variant. Every miss stores
    // another object, so two misses on one name return two separate styles.
    defaultStyles.push_back(CreateDefaultStyle());
    return *defaultStyles.back();
}

const SoundStyleDescription* Stylesheet::GetSoundStyle(std::string_view name, StylesheetContext context) const
{
    if (const auto it = soundStyleContent.find(name); it != soundStyleContent.end())
        for (const auto& style : it->second)
            if (SharesFlag(style->context, context))
                return style.get();
    return nullptr;
}

void Stylesheet::ReloadLocale()
{
    const Localization* localization = manager.CurrentLocalization();
    if (!localization)
        return;
    // Walks the registered styles only; those in defaultStyles keep the font they were made with.
    for (auto& [name, styles] : styleContent)
        for (auto& style : styles)
            style->ReloadLocale(*localization);
}

std::unique_ptr<StyleDescription> Stylesheet::CreateDefaultStyle()
{
    auto style = std::make_unique<TransparentStyle>();
    style->context = StylesheetContext::ANY;
    style->rect = StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS);
    style->clientRect = StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS);
    style->textRect = StyleRect::CreateCenter(1, 1);
    style->font = FontLocalization::FONT_DEFAULT();
    return style;
}

} // namespace Zividuz::Engine::UI
