#pragma once
// Named styles and sound styles, several variants per name chosen by the menu context. The
// stylesheet owns every style it hands out, the default made for a failed lookup included,
// so a control's style lives as long as the stylesheet.
#include "engine/ui/style/SoundStyleDescription.h"
#include "engine/ui/style/StyleDescription.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine::UI {

class IUIHost;

class Stylesheet {
public:
    explicit Stylesheet(IUIHost& manager) : manager(manager) {}
    virtual ~Stylesheet() = default;
    Stylesheet(const Stylesheet&) = delete;
    Stylesheet& operator=(const Stylesheet&) = delete;

    // Appends a variant under the name; returns it.
    StyleDescription& AddStyle(std::string_view name, std::unique_ptr<StyleDescription> style);
    SoundStyleDescription& AddSoundStyle(std::string_view name, std::unique_ptr<SoundStyleDescription> style);
    // The first variant that serves the context; otherwise a new default style.
    StyleDescription& GetStyle(std::string_view name, StylesheetContext context);
    // The first variant that serves the context, or null.
    const SoundStyleDescription* GetSoundStyle(std::string_view name, StylesheetContext context) const;
    // Every registered style takes its font in the active language.
    void ReloadLocale();

    // A transparent style covering the whole container, its text centred, font FONT_DEFAULT.
    static std::unique_ptr<StyleDescription> CreateDefaultStyle();

    IUIHost& Manager() const { return manager; }

private:
    IUIHost& manager;
    std::map<std::string, std::vector<std::unique_ptr<StyleDescription>>, std::less<>> styleContent;
    std::map<std::string, std::vector<std::unique_ptr<SoundStyleDescription>>, std::less<>> soundStyleContent;
    std::vector<std::unique_ptr<StyleDescription>> defaultStyles;
};

} // namespace Zividuz::Engine::UI
