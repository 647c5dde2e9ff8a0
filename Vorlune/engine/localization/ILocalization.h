#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace Framework {
class ContentManager;
class SpriteFont;
} // namespace Framework

namespace Zividuz::Engine {

class GarbageFreeString;
struct LocToken;

// The active language as the host uses it. `Localization` implements it; tests use doubles.
class ILocalization {
public:
    virtual ~ILocalization() = default;
    // Makes `code` active (its fonts from `content`); false when English stands in for it.
    virtual bool SelectLocale(Framework::ContentManager& content, std::string_view code) = 0;
    virtual int32_t AddOnLocaleChange(std::function<void()> handler) = 0;
    virtual void RemoveOnLocaleChange(int32_t subscription) = 0;
    // Null before any locale is active.
    virtual const Framework::SpriteFont* DefaultFont() const = 0;
    // The token's text in the active language (its own key when the table lacks it).
    virtual std::string_view Translate(const LocToken& token) const = 0;
    // The token's text with its one parameter filled, appended to `target`.
    virtual void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0) = 0;
};

} // namespace Zividuz::Engine
