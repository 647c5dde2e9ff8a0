#pragma once
// The texts of every language, the active one, its fonts, and the turning of tokens into
// text: plain, with up to four parameters (texts, tokens or callbacks that write their own
// text), or piece by piece into a TranslationContext.
#include "engine/text/GarbageFreeString.h"
#include "engine/localization/ILocalization.h"
#include "engine/localization/LocToken.h"
#include "engine/localization/LocaleEntry.h"
#include "engine/localization/TranslationContext.h"

#include "PlatformEnums.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class ContentManager;
class ContentReader;
class ContentReaderRegistry;
class ContentWriter;
class SpriteFont;
} // namespace Framework

namespace Zividuz::Engine {

class Localization : public ILocalization {
public:
    static constexpr int maxFormatParams = 4;
    // The locale data's asset and the extension of its file under Content/.
    static constexpr const char* assetName = "General/Localization";
    static constexpr const char* extension = "loc";

    // Appends parameter `index`'s text to the string being written.
    using ParamEvaluator = std::function<void(GarbageFreeString& target, int32_t index)>;

    Localization() = default;
    // Keyed by name; a repeated name fails.
    explicit Localization(std::vector<LocaleEntry> entries);
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Makes `code` active and returns true when it exists; otherwise keeps "EN" when it is
    // active, else makes "EN" active (failing without one), and returns false.
    bool SelectLocale(Framework::ContentManager& content, std::string_view code) override;
    const LocaleEntry* CurrentLocale() const { return currentLocale; }

    // A literal gives its own text; a token the active locale's text, "??" for parameters.
    std::string_view Translate(const LocToken& token) const override;

    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0) override;
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0, std::string_view p1);
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0, std::string_view p1,
                         std::string_view p2);
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0, std::string_view p1,
                         std::string_view p2, std::string_view p3);
    // Parameters given as tokens show their own translations.
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::span<const LocToken> parameters);
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::span<const ParamEvaluator> evaluators);
    // With the parameter texts already in tmpParams.
    void Format(GarbageFreeString& target, const LocToken& token, int32_t count) const;
    // With the callbacks already in tmpParamEvaluators; empties the four slots afterwards.
    void FormatEvaluators(GarbageFreeString& target, const LocToken& token, int32_t count) const;
    void FeedTranslationToContext(const LocToken& token, TranslationContext& context) const;

    // The font of a font token of the active locale; a literal, or any token before the font
    // block, gives the default font. Null before any locale is active.
    const Framework::SpriteFont* GetFont(const LocToken& token) const;
    const Framework::SpriteFont* DefaultFont() const override { return defaultFont; }

    // The language codes, in the order the entries were read.
    std::vector<std::string> LanguageCodes() const;
    const std::vector<LocaleEntry>& Locales() const { return locales; }

    using LocaleChangeHandler = std::function<void()>;
    int32_t AddOnLocaleChange(LocaleChangeHandler handler) override;
    void RemoveOnLocaleChange(int32_t subscription) override;

    static std::string_view PlatformLanguageToString(PlatformAPI::PlatformLanguage language);

    // With the token file's count of texts per locale.
    static std::unique_ptr<Localization> FromBinary(Framework::ContentReader& input);
    static std::unique_ptr<Localization> FromBinary(Framework::ContentReader& input, int32_t tokenCount);
    void ToBinary(Framework::ContentWriter& output) const;
    // Registers the locale data's reader: Load<Localization>("General/Localization").
    static void Register(Framework::ContentReaderRegistry& registry);

    static inline std::array<std::string, maxFormatParams> tmpParams;
    static inline std::array<ParamEvaluator, maxFormatParams> tmpParamEvaluators;

private:
    const LocaleEntry* Find(std::string_view code) const;
    void SetLocale(Framework::ContentManager& content, const LocaleEntry& entry);
    bool CurrentParts(const LocToken& token, const std::vector<std::string>*& pieces,
                      const std::vector<uint8_t>*& gaps) const;

    std::vector<std::pair<int32_t, LocaleChangeHandler>> onLocaleChange;
    int32_t nextSubscription = 1;
    int32_t firstFontIndex = 0;
    const Framework::SpriteFont* defaultFont = nullptr;
    std::vector<const Framework::SpriteFont*> allSpriteFonts;
    std::vector<LocaleEntry> locales;
    const LocaleEntry* currentLocale = nullptr;
};

} // namespace Zividuz::Engine
